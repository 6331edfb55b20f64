#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/platform/ToastService.h"

namespace eng::host {

// What the window tells the user when a link could not be opened (no browser, say): a toast
// saying so with the address, which is put on the clipboard so it can be pasted elsewhere.
class OverlayLinkNotice {
  public:
    // Puts text on the clipboard; returns the reason when it could not.
    using Clipboard = std::function<std::optional<std::string>(const std::string& text)>;

    static void show(const std::string& url, const Clipboard& clipboard,
                     platform::ToastService& toasts);
};

}  // namespace eng::host
