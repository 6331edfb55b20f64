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

    // A clipboard share sheet whose clipboard is `clipboard`, or fails with `clipboardFailure`.
    ClipboardShareService& installClipboardSheet() {
        auto sheet = std::make_unique<ClipboardShareService>(
            [this](const std::string& text) -> std::optional<std::string> {
                if (clipboardFailure) {
                    return clipboardFailure;
                }
                clipboard = text;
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

TEST_F(ShareSheet, ASharedFileIsNamedOnTheClipboardAndItsFolderOpens) {
    std::filesystem::create_directories(folder);
    const std::filesystem::path video = folder / "clip 1.mp4";
    std::ofstream(video) << "x";
    installClipboardSheet();

    Services::shareSheet().share({.text = "Look", .file = video});
    EXPECT_EQ(clipboard, "Look\n" + video.string());
    EXPECT_EQ(opened(),
              std::vector<std::string>{UrlOpener::folderUrl(std::filesystem::canonical(folder))});
    EXPECT_EQ(toasts(), std::vector<std::string>{ClipboardShareService::kCopiedText});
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
