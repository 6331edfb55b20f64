#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/BrowserStoreReviewService.h"
#include "engine/platform/ClipboardShareService.h"
#include "engine/platform/RecordingShareService.h"
#include "engine/platform/RecordingStoreReviewService.h"
#include "engine/platform/RecordingToastService.h"
#include "engine/platform/RecordingUrlOpener.h"
#include "engine/platform/Services.h"

namespace eng::platform {
namespace {

class ShareSheet : public ::testing::Test {
  protected:
    void SetUp() override { Services::reset(); }
    void TearDown() override {
        Services::reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // A clipboard share sheet whose clipboard is `clipboard` (text) and `clipboardFiles` (files),
    // each failing with its failure when one is set; the file manager fails with
    // `revealFailure` or records what it was asked to show.
    ClipboardShareService& installClipboardSheet() {
        auto sheet = std::make_unique<ClipboardShareService>(
            [this](const std::string& text) -> std::optional<std::string> {
                if (clipboardFailure) {
                    return clipboardFailure;
                }
                clipboard = text;
                return std::nullopt;
            },
            [this](const std::vector<std::filesystem::path>& files) -> std::optional<std::string> {
                if (filesFailure) {
                    return filesFailure;
                }
                clipboardFiles = files;
                return std::nullopt;
            },
            [this](const std::filesystem::path& file) -> std::optional<std::string> {
                if (revealFailure) {
                    return revealFailure;
                }
                revealed.push_back(file);
                return std::nullopt;
            });
        ClipboardShareService& installed = *sheet;
        Services::setShareSheet(std::move(sheet));
        return installed;
    }

    static const std::vector<std::string>& toasts() {
        return dynamic_cast<RecordingToastService&>(Services::toast()).history();
    }
    static const std::vector<std::string>& opened() {
        return dynamic_cast<RecordingUrlOpener&>(Services::urlOpener()).history();
    }

    std::string clipboard;
    std::optional<std::string> clipboardFailure;
    std::vector<std::filesystem::path> clipboardFiles;
    std::optional<std::string> filesFailure;
    std::vector<std::filesystem::path> revealed;
    std::optional<std::string> revealFailure;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("zorvik-share-" + std::to_string(::getpid()) + "-" +
                                          std::to_string(reinterpret_cast<std::uintptr_t>(this)));
};

TEST_F(ShareSheet, HeadlessServicesKeepEveryRequestInOrder) {
    Services::shareSheet().share({.text = "Get free Zorvik App: https://x", .subject = "Share"});
    Services::shareSheet().share({.text = "My video", .file = "/videos/a.mp4"});
    Services::storeReview().requestReview("https://store/app");

    const auto& shares = dynamic_cast<RecordingShareService&>(Services::shareSheet()).history();
    ASSERT_EQ(shares.size(), 2u);
    EXPECT_EQ(shares[0].text, "Get free Zorvik App: https://x");
    EXPECT_EQ(shares[0].subject, "Share");
    EXPECT_FALSE(shares[0].file);
    EXPECT_EQ(shares[1].file, std::filesystem::path("/videos/a.mp4"));
    EXPECT_FALSE(shares[1].subject);
    EXPECT_EQ(dynamic_cast<RecordingStoreReviewService&>(Services::storeReview()).history(),
              std::vector<std::string>{"https://store/app"});

    Services::reset();
    EXPECT_TRUE(dynamic_cast<RecordingShareService&>(Services::shareSheet()).history().empty());
}

TEST_F(ShareSheet, ClipboardSheetCopiesTheTextAndSaysSo) {
    installClipboardSheet();
    Services::shareSheet().share({.text = "Get free Zorvik App: https://x", .subject = "Share"});
    EXPECT_EQ(clipboard, "Get free Zorvik App: https://x");
    EXPECT_EQ(toasts(), std::vector<std::string>{ClipboardShareService::kCopiedText});
    EXPECT_TRUE(opened().empty()) << "no file, no folder";
}

TEST_F(ShareSheet, ASharedFileGoesOnTheClipboardAsItselfAndIsShownSelected) {
    std::filesystem::create_directories(folder);
    const std::filesystem::path video = folder / "clip 1.mp4";
    std::ofstream(video) << "x";
    installClipboardSheet();

    Services::shareSheet().share({.text = "Look", .file = video});
    EXPECT_EQ(clipboardFiles, std::vector<std::filesystem::path>{video});
    EXPECT_EQ(clipboard, "") << "the file, not a text";
    EXPECT_EQ(revealed, std::vector<std::filesystem::path>{video});
    EXPECT_TRUE(opened().empty()) << "the file manager showed it: no folder besides";
    EXPECT_EQ(toasts(), std::vector<std::string>{
                            "Video copied: paste it into a chat, a mail or a folder. It is "
                            "selected in the file manager."});
}

// An opener whose launcher never starts.
class FailingOpener : public UrlOpener {
  protected:
    bool launch(const std::string&) override { return false; }
};

// Each part that fails falls back to the next best thing, and the toast says what happened.
TEST_F(ShareSheet, WhatCouldNotBeDoneIsSaidAndTheNextBestIsDone) {
    struct Case {
        const char* name;
        bool filesFail, textFails, revealFails, folderFails;
        bool pathOnClipboard;
        const char* toast;
    };
    const Case cases[] = {
        {"no file manager", false, false, true, false, false,
         "Video copied: paste it into a chat, a mail or a folder. Its folder is open."},
        {"no clipboard tool", true, false, false, false, true,
         "The video's location is copied. It is selected in the file manager."},
        {"no clipboard at all", true, true, false, false, false,
         "The video could not be copied. It is selected in the file manager."},
        {"nothing works", true, true, true, true, false,
         "The video could not be shared: no clipboard or file manager could take it."},
    };
    std::filesystem::create_directories(folder);
    const std::filesystem::path video = folder / "Zorvik_1.mp4";
    std::ofstream(video) << "x";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Services::reset();
        if (c.folderFails) {
            Services::setUrlOpener(std::make_unique<FailingOpener>());
        }
        clipboard.clear();
        filesFailure = c.filesFail ? std::optional<std::string>("xclip did not run") : std::nullopt;
        clipboardFailure = c.textFails ? std::optional<std::string>("no owner") : std::nullopt;
        revealFailure =
            c.revealFails ? std::optional<std::string>("no FileManager1") : std::nullopt;
        installClipboardSheet();
        Log::Capture log;
        Services::shareSheet().share({.text = "", .file = video});
        EXPECT_EQ(clipboard, c.pathOnClipboard ? video.string() : std::string());
        EXPECT_EQ(toasts(), std::vector<std::string>{c.toast});
        for (const auto& reason : {filesFailure, clipboardFailure, revealFailure}) {
            if (reason) {
                EXPECT_TRUE(log.contains(*reason)) << "the log has the reason: " << *reason;
            }
        }
    }
}

TEST_F(ShareSheet, AFileThatIsGoneIsSaidSoAndNothingIsShared) {
    installClipboardSheet();
    Services::shareSheet().share({.text = "", .file = folder / "Zorvik_gone.mp4"});
    EXPECT_TRUE(clipboardFiles.empty());
    EXPECT_TRUE(revealed.empty());
    EXPECT_TRUE(opened().empty());
    EXPECT_EQ(toasts(), std::vector<std::string>{"The video is not there any more."});
}

TEST_F(ShareSheet, AClipboardFailureIsToldNotHidden) {
    installClipboardSheet();
    clipboardFailure = "no clipboard owner";
    Log::Capture log;
    Services::shareSheet().share({.text = "Get free Zorvik App"});
    EXPECT_EQ(toasts(), std::vector<std::string>{ClipboardShareService::kNotCopiedText});
    EXPECT_TRUE(log.contains(Log::Level::Error, "no clipboard owner"));
}

TEST_F(ShareSheet, BrowserReviewOpensTheStorePageThroughTheCheckedOpener) {
    Services::setStoreReview(std::make_unique<BrowserStoreReviewService>());
    Services::storeReview().requestReview("https://zorvik.app/get");
    Services::storeReview().requestReview("file:///etc/passwd");
    EXPECT_EQ(opened(), std::vector<std::string>{"https://zorvik.app/get"});
}

}  // namespace
}  // namespace eng::platform
