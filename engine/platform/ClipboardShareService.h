#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/ShareService.h"

namespace eng::platform {

// The desktop share sheet. A text goes to the clipboard, ready to paste into any app. A file is
// shared the way a desktop shares files: the file itself goes on the clipboard (to paste into a
// chat, a mail or a folder) and the file manager shows it selected (or, failing that, opens its
// folder), and a toast says what of that happened.
class ClipboardShareService : public ShareService {
  public:
    // Each returns the reason when it could not do its part.
    using CopyToClipboard = std::function<std::optional<std::string>(const std::string& text)>;
    using CopyFiles =
        std::function<std::optional<std::string>(const std::vector<std::filesystem::path>& files)>;
    using RevealFile = std::function<std::optional<std::string>(const std::filesystem::path&)>;

    static constexpr const char* kCopiedText = "Copied to clipboard";
    static constexpr const char* kNotCopiedText = "Could not copy to clipboard";

    // Without copyFiles or reveal, the desktop's own (UriListClipboard, FileManagerReveal).
    explicit ClipboardShareService(CopyToClipboard copyText, CopyFiles copyFiles = {},
                                   RevealFile reveal = {});

    void share(Request request) override;

    // The toast for a shared file, by how far the clipboard and the file manager got.
    enum class Clipboard { File, Path, Nothing };
    enum class Shown { Selected, Folder, Nothing };
    static std::string fileToast(const std::filesystem::path& file, Clipboard clipboard,
                                 Shown shown);

  private:
    void shareFile(const std::filesystem::path& file);

    CopyToClipboard copyText_;
    CopyFiles copyFiles_;
    RevealFile reveal_;
};

}  // namespace eng::platform
