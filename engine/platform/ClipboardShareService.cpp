#include "engine/platform/ClipboardShareService.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/core/Log.h"
#include "engine/platform/Services.h"

namespace eng::platform {
namespace {

std::filesystem::path absoluteFile(const std::filesystem::path& file) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(file, error);
    return error ? file : absolute;
}

}  // namespace

ClipboardShareService::ClipboardShareService(CopyToClipboard copy) : copy_(std::move(copy)) {}

std::string ClipboardShareService::clipboardText(const Request& request) {
    if (!request.file) {
        return request.text;
    }
    const std::string path = absoluteFile(*request.file).string();
    return request.text.empty() ? path : request.text + "\n" + path;
}

void ClipboardShareService::share(Request request) {
    Log::log("share: " + request.text + (request.file ? " [" + request.file->string() + "]" : ""));
    if (request.file) {
        // The file manager shows the folder; the file itself is named on the clipboard.
        Services::urlOpener().openFolder(absoluteFile(*request.file).parent_path());
    }
    if (const std::optional<std::string> failure = copy_(clipboardText(request))) {
        Log::error("cannot copy the shared text to the clipboard: " + *failure);
        Services::toast().show(kNotCopiedText);
        return;
    }
    Services::toast().show(kCopiedText);
}

}  // namespace eng::platform
