#include "engine/host/OverlayLinkNotice.h"

#include "engine/core/Log.h"

namespace eng::host {

void OverlayLinkNotice::show(const std::string& url, const Clipboard& clipboard,
                             platform::ToastService& toasts) {
    const std::optional<std::string> notCopied =
        clipboard ? clipboard(url) : std::optional<std::string>("no clipboard");
    if (notCopied) {
        Log::error("cannot copy \"" + url + "\" to the clipboard: " + *notCopied);
        toasts.show("The link could not be opened: " + url, platform::ToastService::Length::Long);
        return;
    }
    toasts.show("The link could not be opened. Its address is copied to the clipboard: " + url,
                platform::ToastService::Length::Long);
}

}  // namespace eng::host
