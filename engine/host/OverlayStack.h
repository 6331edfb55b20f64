#pragma once

#include <cairo.h>

namespace eng::host {

class OverlayDialogService;
class OverlayToastService;

// What the window draws over the app's frame, in order: the dialog (with its dimmed backdrop),
// then the toast, so a toast stays readable over every overlay.
class OverlayStack {
  public:
    // Either service may be absent (another kind is installed).
    static bool showsAnything(const OverlayDialogService* dialogs, OverlayToastService* toasts);
    static void draw(cairo_t* cr, const OverlayDialogService* dialogs, OverlayToastService* toasts,
                     int width, int height);
};

}  // namespace eng::host
