#pragma once

#include <cairo.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "engine/platform/ToastService.h"

namespace eng::host {

// The window's toasts: a dark pill near the bottom of the screen that fades in, stays for 2 s
// (Short) or 3.5 s (Long) and fades out. Toasts that arrive while one shows wait their turn. One
// message at a time: while a dialog is open it speaks for itself, so toasts that come meanwhile
// are dropped (the log keeps them) and one that was showing ends.
class OverlayToastService : public platform::ToastService {
  public:
    static constexpr double kShortSeconds = 2.0;
    static constexpr double kLongSeconds = 3.5;
    static constexpr double kFadeInSeconds = 0.2;
    static constexpr double kFadeOutSeconds = 0.3;

    // now: seconds on the clock the toasts time themselves by (real time in the window).
    explicit OverlayToastService(std::function<double()> now);

    void show(const std::string& text, Length length = Length::Short) override;

    // dialogShows: whether a dialog is open now.
    void holdWhile(std::function<bool()> dialogShows) { dialogShows_ = std::move(dialogShows); }

    // The toast showing now (advancing the queue as toasts expire) and its opacity 0..1.
    std::optional<std::string> currentText();
    double opacity();
    void draw(cairo_t* cr, int width, int height);

  private:
    struct Toast {
        std::string text;
        double seconds = kShortSeconds;
        double start = 0.0;
    };
    void advance();
    bool dialogShows() const { return dialogShows_ && dialogShows_(); }

    std::function<double()> now_;
    std::function<bool()> dialogShows_;
    std::optional<Toast> current_;
    std::deque<Toast> waiting_;
};

}  // namespace eng::host
