#include "engine/platform/ClipboardShareService.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/core/Log.h"
#include "engine/platform/FileManagerReveal.h"
#include "engine/platform/Services.h"
#include "engine/platform/UriListClipboard.h"

namespace eng::platform {
namespace {

std::filesystem::path absoluteFile(const std::filesystem::path& file) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(file, error);
    return error ? file : absolute;
}

// "Video", "Photo" or "File", by the file's kind as its name tells.
std::string kindOf(const std::filesystem::path& file) {
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), [](char c) {
        return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    });
    for (const char* video : {".mp4", ".m4v", ".mov", ".webm", ".mkv"}) {
        if (extension == video) {
            return "Video";
        }
    }
    for (const char* photo : {".jpg", ".jpeg", ".png", ".webp"}) {
        if (extension == photo) {
            return "Photo";
        }
    }
    return "File";
}

std::string lowerFirst(std::string text) {
    if (!text.empty()) {
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    }
    return text;
}

}  // namespace

ClipboardShareService::ClipboardShareService(CopyToClipboard copyText, CopyFiles copyFiles,
                                             RevealFile reveal)
    : copyText_(std::move(copyText)),
      copyFiles_(copyFiles ? std::move(copyFiles)
                           : CopyFiles([](const std::vector<std::filesystem::path>& files) {
                                 return UriListClipboard().copy(files);
                             })),
      reveal_(reveal ? std::move(reveal) : RevealFile([](const std::filesystem::path& file) {
          return FileManagerReveal::showItem(file);
      })) {}

std::string ClipboardShareService::fileToast(const std::filesystem::path& file, Clipboard clipboard,
                                             Shown shown) {
    const std::string kind = kindOf(file);
    std::string first;
    switch (clipboard) {
        case Clipboard::File:
            first = kind + " copied: paste it into a chat, a mail or a folder.";
            break;
        case Clipboard::Path:
            first = "The " + lowerFirst(kind) + "'s location is copied.";
            break;
        case Clipboard::Nothing:
            first = "The " + lowerFirst(kind) + " could not be copied.";
            break;
    }
    switch (shown) {
        case Shown::Selected:
            return first + " It is selected in the file manager.";
        case Shown::Folder:
            return first + " Its folder is open.";
        case Shown::Nothing:
            break;
    }
    return clipboard == Clipboard::Nothing ? "The " + lowerFirst(kind) +
                                                 " could not be shared: no clipboard or file "
                                                 "manager could take it."
                                           : first;
}

void ClipboardShareService::share(Request request) {
    Log::log("share: " + request.text + (request.file ? " [" + request.file->string() + "]" : ""));
    if (request.file) {
        shareFile(absoluteFile(*request.file));
        return;
    }
    if (const std::optional<std::string> failure = copyText_(request.text)) {
        Log::error("cannot copy the shared text to the clipboard: " + *failure);
        Services::toast().show(kNotCopiedText);
        return;
    }
    Services::toast().show(kCopiedText);
}

void ClipboardShareService::shareFile(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        Log::error("cannot share " + file.string() + ": it is not there any more");
        Services::toast().show("The " + lowerFirst(kindOf(file)) + " is not there any more.");
        return;
    }
    Clipboard clipboard = Clipboard::File;
    if (const std::optional<std::string> failure = copyFiles_({file})) {
        Log::warning("cannot put " + file.string() + " on the clipboard: " + *failure);
        // Its location as text is the next best thing to paste.
        clipboard = Clipboard::Path;
        if (const std::optional<std::string> textFailure = copyText_(file.string())) {
            Log::error("cannot copy the path of " + file.string() + ": " + *textFailure);
            clipboard = Clipboard::Nothing;
        }
    }
    Shown shown = Shown::Selected;
    if (const std::optional<std::string> failure = reveal_(file)) {
        Log::warning("the file manager cannot show " + file.string() + ": " + *failure +
                     "; opening its folder instead");
        shown =
            Services::urlOpener().openFolder(file.parent_path()) ? Shown::Folder : Shown::Nothing;
    }
    Services::toast().show(fileToast(file, clipboard, shown), ToastService::Length::Long);
}

}  // namespace eng::platform
