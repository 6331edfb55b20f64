#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/platform/ShareService.h"

namespace eng::platform {

// The desktop share sheet: the text (and the file's path, if any) goes to the clipboard, ready to
// paste into any app; a shared file's folder opens in the file manager so it can be dragged
// anywhere; a short toast says what happened.
class ClipboardShareService : public ShareService {
  public:
    // Puts text on the system clipboard; returns the reason when it could not.
    using CopyToClipboard = std::function<std::optional<std::string>(const std::string& text)>;

    static constexpr const char* kCopiedText = "Copied to clipboard";
    static constexpr const char* kNotCopiedText = "Could not copy to clipboard";

    explicit ClipboardShareService(CopyToClipboard copy);

    void share(Request request) override;

    // What goes on the clipboard for a request: the text, then the file's path on its own line.
    static std::string clipboardText(const Request& request);

  private:
    CopyToClipboard copy_;
};

}  // namespace eng::platform
