#pragma once

#include <cairo.h>

#include <functional>
#include <optional>
#include <vector>

#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"
#include "engine/platform/DialogService.h"

namespace eng::host {

// The window's modal dialog: a rounded card over a dimmed screen with the title, the message and
// one pill button per choice (the last one, the usual "OK", filled in the accent colour). While it
// shows it takes every pointer; a button is pressed when the finger goes down and comes up on it.
// Return presses the last button, Escape the first when there are two or more. Geometry is in frame
// pixels, y down.
class OverlayDialogService : public platform::DialogService {
  public:
    // Card and buttons in frame pixels (y down: min is the top-left corner).
    struct Layout {
        Rect card;
        float scale = 1.0f;  // pixels per reference unit
        std::vector<Rect> buttons;
    };

    void show(Dialog dialog) override;
    const Dialog* current() const override { return current_ ? &*current_ : nullptr; }
    bool press(const std::string& buttonLabel) override;

    Layout layout(int width, int height) const;
    void draw(cairo_t* cr, int width, int height) const;

    // Pointer happenings in frame pixels; true when the dialog took them (always while shown).
    bool pointerDown(Vector2 point, int width, int height);
    bool pointerUp(Vector2 point, int width, int height);
    bool pressDefault();
    // The first of two or more buttons (the usual "No" or "Cancel"); a dialog of one button has
    // none, and stays.
    bool pressCancel();

  private:
    void pressIndex(std::size_t index);
    std::optional<std::size_t> buttonAt(Vector2 point, int width, int height) const;

    std::optional<Dialog> current_;
    std::optional<std::size_t> pressed_;
};

}  // namespace eng::host
