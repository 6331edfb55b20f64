#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/host/FrameImageFile.h"
#include "engine/host/Letterbox.h"
#include "engine/host/OverlayDialogService.h"
#include "engine/host/OverlayLinkNotice.h"
#include "engine/host/OverlayStack.h"
#include "engine/host/OverlayText.h"
#include "engine/host/OverlayToastService.h"
#include "engine/platform/RecordingToastService.h"
#include "engine/render/CairoHandles.h"
#include "engine/render/Texture.h"

namespace eng::host {
namespace {

TEST(Letterbox, KeepsNineBySixteenCentredInAnyWindow) {
    struct Case {
        int w, h;
        Letterbox want;
    };
    const Case cases[] = {
        {405, 720, {0, 0, 405, 720}},     // exactly the aspect: no bars
        {1000, 720, {297, 0, 405, 720}},  // wide: bars left and right
        {405, 1000, {0, 140, 405, 720}},  // tall: bars above and below
        {0, 0, {0, 0, 1, 1}},             // minimised
    };
    for (const Case& c : cases) {
        const Letterbox box = Letterbox::fit(c.w, c.h);
        EXPECT_EQ(box.x, c.want.x) << c.w << "x" << c.h;
        EXPECT_EQ(box.y, c.want.y) << c.w << "x" << c.h;
        EXPECT_EQ(box.width, c.want.width) << c.w << "x" << c.h;
        EXPECT_EQ(box.height, c.want.height) << c.w << "x" << c.h;
    }
    const Letterbox wide = Letterbox::fit(1000, 720);
    EXPECT_FALSE(wide.contains({100, 300}));
    // The top-left of the app's part is the screen's top (y up from the bottom).
    EXPECT_FLOAT_EQ(wide.toScreen({297, 0}).x, 0.0f);
    EXPECT_FLOAT_EQ(wide.toScreen({297, 0}).y, 720.0f);
}

class OverlayDialogTest : public ::testing::Test {
  protected:
    void show(std::vector<std::string> buttons) {
        dialogs.show({"Discard this draft?", "Your photos stay in the gallery.", std::move(buttons),
                      [this](int i) { answer = i; }});
    }
    Vector2 centreOf(std::size_t button) const {
        return dialogs.layout(kW, kH).buttons.at(button).center();
    }

    static constexpr int kW = 405;
    static constexpr int kH = 720;
    OverlayDialogService dialogs;
    int answer = -1;
};

TEST_F(OverlayDialogTest, ButtonIsPressedWhenTheFingerGoesDownAndUpOnIt) {
    show({"Keep", "Discard"});
    // Down on one button, up on the other: nothing.
    EXPECT_TRUE(dialogs.pointerDown(centreOf(0), kW, kH));
    EXPECT_TRUE(dialogs.pointerUp(centreOf(1), kW, kH));
    EXPECT_EQ(answer, -1);
    ASSERT_NE(dialogs.current(), nullptr);
    // Outside the card the dialog still takes the pointer (it is modal) but answers nothing.
    EXPECT_TRUE(dialogs.pointerDown({5, 5}, kW, kH));
    EXPECT_TRUE(dialogs.pointerUp({5, 5}, kW, kH));
    EXPECT_EQ(answer, -1);
    const Vector2 discard = centreOf(1);
    dialogs.pointerDown(discard, kW, kH);
    dialogs.pointerUp(discard, kW, kH);
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(dialogs.current(), nullptr);
    // With the dialog gone, pointers belong to the app again.
    EXPECT_FALSE(dialogs.pointerDown(discard, kW, kH));
}

TEST_F(OverlayDialogTest, ButtonsSitInsideTheCardWithoutOverlapping) {
    for (std::size_t count : {1u, 2u, 3u}) {
        std::vector<std::string> labels;
        for (std::size_t i = 0; i < count; ++i) {
            labels.push_back("Choice " + std::to_string(i));
        }
        show(labels);
        const auto l = dialogs.layout(kW, kH);
        ASSERT_EQ(l.buttons.size(), count);
        for (std::size_t i = 0; i < count; ++i) {
            const Rect& b = l.buttons[i];
            EXPECT_TRUE(l.card.contains(b.min) && l.card.contains(b.max)) << count << "/" << i;
            for (std::size_t j = i + 1; j < count; ++j) {
                const Rect& o = l.buttons[j];
                const bool apart = b.max.x <= o.min.x || o.max.x <= b.min.x || b.max.y <= o.min.y ||
                                   o.max.y <= b.min.y;
                EXPECT_TRUE(apart) << count << ": " << i << " and " << j;
            }
        }
        dialogs.pressDefault();
        EXPECT_EQ(answer, static_cast<int>(count) - 1);  // Return answers with the last button
    }
}

TEST_F(OverlayDialogTest, DrawsADimmedBackdropAWhiteCardAndTheToastOverThem) {
    show({"Keep editing", "Discard"});
    render::Texture frame(kW, kH);
    frame.fill(Color::white());
    frame.apply();
    render::CairoContextPtr cr(cairo_create(frame.surface()));
    double now = 0.0;
    OverlayToastService toasts([&] { return now; });
    toasts.show("Video saved to your gallery");
    now = 1.0;  // past its fade-in
    OverlayStack::draw(cr.get(), &dialogs, &toasts, kW, kH);
    cr.reset();
    frame.apply();
    const auto card = dialogs.layout(kW, kH).card;
    const Color backdrop = frame.getPixel(4, 4);
    EXPECT_NEAR(backdrop.r, 0.5f, 0.02f);  // white under black at half alpha
    const Color inside =
        frame.getPixel(static_cast<int>(card.min.x) + 20, static_cast<int>(card.min.y) + 6);
    EXPECT_NEAR(inside.r, 1.0f, 0.02f);
    // The toast's pill goes over the dimmed backdrop, not under it: its darkest pixels are the
    // pill (0.125 at 92 %) on the backdrop's 0.5, never dimmed once more.
    float darkest = 1.0f;
    for (int y = kH / 2; y < kH; ++y) {
        darkest = std::min(darkest, frame.getPixel(kW / 2 - 60, y).r);
    }
    EXPECT_NEAR(darkest, 0.125f * 0.92f + 0.5f * 0.08f, 0.02f);
    if (const char* keep = std::getenv("ZORVIK_KEEP_OVERLAY_PNG")) {
        FrameImageFile::savePng(frame, keep);  // for looking at the design
    }
}

TEST(OverlayToast, FadesInStaysFadesOutAndQueues) {
    double now = 10.0;
    OverlayToastService toasts([&] { return now; });
    EXPECT_EQ(toasts.currentText(), std::nullopt);
    toasts.show("first");
    toasts.show("second", platform::ToastService::Length::Long);
    EXPECT_EQ(toasts.currentText(), "first");
    EXPECT_DOUBLE_EQ(toasts.opacity(), 0.0);
    now += OverlayToastService::kFadeInSeconds / 2;
    EXPECT_NEAR(toasts.opacity(), 0.5, 1e-9);
    now = 11.0;
    EXPECT_DOUBLE_EQ(toasts.opacity(), 1.0);
    now = 10.0 + OverlayToastService::kShortSeconds - OverlayToastService::kFadeOutSeconds / 2;
    EXPECT_NEAR(toasts.opacity(), 0.5, 1e-9);
    now = 10.0 + OverlayToastService::kShortSeconds;
    EXPECT_EQ(toasts.currentText(), "second");  // the next one starts when the first is gone
    now += OverlayToastService::kLongSeconds - 0.01;
    EXPECT_EQ(toasts.currentText(), "second");
    now += 0.02;
    EXPECT_EQ(toasts.currentText(), std::nullopt);
}

TEST(OverlayToast, OneMessageAtATimeADialogEndsAToastAndDropsThoseThatComeWhileItShows) {
    double now = 0.0;
    OverlayDialogService dialogs;
    OverlayToastService toasts([&] { return now; });
    toasts.holdWhile([&] { return dialogs.current() != nullptr; });
    toasts.show("Something went wrong");
    EXPECT_EQ(toasts.currentText(), "Something went wrong");

    dialogs.show({"No Internet Connection", "Check the connection.", {"Retry"}, [](int) {}});
    EXPECT_EQ(toasts.currentText(), std::nullopt) << "the dialog speaks alone";
    toasts.show("Download failed");
    EXPECT_EQ(toasts.currentText(), std::nullopt);

    dialogs.press("Retry");
    EXPECT_EQ(toasts.currentText(), std::nullopt) << "nothing left over from before";
    toasts.show("Video saved");
    EXPECT_EQ(toasts.currentText(), "Video saved");
}

TEST(OverlayText, HyphenatedWordsStayOnOneLine) {
    const std::string text = "Make sure Wi-Fi or cellular data is on";
    // Narrow enough that "Wi-" would end a line if breaking after the hyphen were allowed.
    for (float width = 60.0f; width <= 400.0f; width += 4.0f) {
        auto layout = OverlayText::layout(text, 20.0f, false, width, false);
        PangoLayoutIter* iter = pango_layout_get_iter(layout.get());
        do {
            PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
            const std::string piece = text.substr(static_cast<std::size_t>(line->start_index),
                                                  static_cast<std::size_t>(line->length));
            EXPECT_FALSE(piece.ends_with("Wi-") || piece.ends_with("Wi- "))
                << "width " << width << ": \"" << piece << "\"";
        } while (pango_layout_iter_next_line(iter));
        pango_layout_iter_free(iter);
    }
}

TEST(OverlayLinkNotice, SaysTheLinkCouldNotBeOpenedAndCopiesTheAddress) {
    const std::string url = "https://zorvik.app/privacy";
    struct Case {
        const char* title;
        std::optional<std::string> clipboardError;
        std::string toast;
    };
    const Case cases[] = {
        {"copied", std::nullopt,
         "The link could not be opened. Its address is copied to the clipboard: " + url},
        {"no clipboard", std::string("no owner"), "The link could not be opened: " + url},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        platform::RecordingToastService toasts;
        std::vector<std::string> copied;
        OverlayLinkNotice::show(
            url,
            [&](const std::string& text) {
                copied.push_back(text);
                return c.clipboardError;
            },
            toasts);
        EXPECT_EQ(copied, std::vector<std::string>{url});
        EXPECT_EQ(toasts.history(), std::vector<std::string>{c.toast});
    }
}

}  // namespace
}  // namespace eng::host
