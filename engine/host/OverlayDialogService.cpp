#include "engine/host/OverlayDialogService.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/host/OverlayText.h"

namespace eng::host {
namespace {

// Sizes in reference units of a 720 x 1280 screen.
constexpr float kReferenceHeight = 1280.0f;
constexpr float kCardWidth = 600.0f;
constexpr float kScreenMargin = 40.0f;
constexpr float kPadding = 40.0f;
constexpr float kTitleSize = 36.0f;
constexpr float kMessageSize = 29.0f;
constexpr float kTextGap = 18.0f;
constexpr float kButtonsGap = 40.0f;
constexpr float kButtonHeight = 88.0f;
constexpr float kButtonSpacing = 16.0f;
constexpr float kButtonTextSize = 30.0f;
constexpr float kCornerRadius = 32.0f;

constexpr Color kBackdrop{0.0f, 0.0f, 0.0f, 0.5f};
constexpr Color kCard{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color kTitle{0.114f, 0.106f, 0.125f, 1.0f};
constexpr Color kMessage{0.286f, 0.271f, 0.310f, 1.0f};
constexpr Color kPrimary{0.404f, 0.314f, 0.643f, 1.0f};
constexpr Color kOnPrimary{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color kSecondary{0.933f, 0.910f, 0.957f, 1.0f};
constexpr Color kOnSecondary{0.310f, 0.216f, 0.545f, 1.0f};

Color darker(Color c) {
    return {c.r * 0.85f, c.g * 0.85f, c.b * 0.85f, c.a};
}

struct Texts {
    render::GObjectPtr<PangoLayout> title;
    render::GObjectPtr<PangoLayout> message;
    float titleHeight = 0.0f;
    float messageHeight = 0.0f;
};

Texts layOutTexts(const platform::DialogService::Dialog& dialog, float textWidth, float scale) {
    Texts t;
    float ignored = 0.0f;
    if (!dialog.title.empty()) {
        t.title = OverlayText::layout(dialog.title, kTitleSize * scale, true, textWidth, false);
        OverlayText::size(t.title.get(), ignored, t.titleHeight);
    }
    if (!dialog.message.empty()) {
        t.message =
            OverlayText::layout(dialog.message, kMessageSize * scale, false, textWidth, false);
        OverlayText::size(t.message.get(), ignored, t.messageHeight);
    }
    return t;
}

}  // namespace

void OverlayDialogService::show(Dialog dialog) {
    Log::log("dialog: " + dialog.title + " - " + dialog.message);
    current_ = std::move(dialog);
    pressed_.reset();
}

bool OverlayDialogService::press(const std::string& buttonLabel) {
    if (!current_) {
        return false;
    }
    const auto& buttons = current_->buttons;
    const auto it = std::find(buttons.begin(), buttons.end(), buttonLabel);
    if (it == buttons.end()) {
        return false;
    }
    pressIndex(static_cast<std::size_t>(it - buttons.begin()));
    return true;
}

void OverlayDialogService::pressIndex(std::size_t index) {
    // The callback may show the next dialog, so this one is gone before it runs.
    Dialog pressed = std::move(*current_);
    current_.reset();
    pressed_.reset();
    if (pressed.onButton) {
        pressed.onButton(static_cast<int>(index));
    }
}

OverlayDialogService::Layout OverlayDialogService::layout(int width, int height) const {
    Layout l;
    if (!current_) {
        return l;
    }
    const float scale = static_cast<float>(height) / kReferenceHeight;
    l.scale = scale;
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    const float cardWidth = std::min(kCardWidth * scale, w - 2.0f * kScreenMargin * scale);
    const float inner = cardWidth - 2.0f * kPadding * scale;
    const Texts texts = layOutTexts(*current_, inner, scale);

    const std::size_t count = current_->buttons.size();
    const bool sideBySide = count <= 2;
    const std::size_t rows = sideBySide ? std::min<std::size_t>(count, 1) : count;
    const float buttonsHeight =
        static_cast<float>(rows) * kButtonHeight * scale +
        static_cast<float>(rows > 0 ? rows - 1 : 0) * kButtonSpacing * scale;

    float contentHeight = texts.titleHeight + texts.messageHeight;
    if (texts.title && texts.message) {
        contentHeight += kTextGap * scale;
    }
    if (count > 0) {
        contentHeight += kButtonsGap * scale + buttonsHeight;
    }
    const float cardHeight = contentHeight + 2.0f * kPadding * scale;
    const Vector2 topLeft{(w - cardWidth) / 2.0f, (h - cardHeight) / 2.0f};
    l.card = {topLeft, topLeft + Vector2{cardWidth, cardHeight}};

    float y = l.card.max.y - kPadding * scale - buttonsHeight;
    const float x = topLeft.x + kPadding * scale;
    const float spacing = kButtonSpacing * scale;
    const float buttonHeight = kButtonHeight * scale;
    if (sideBySide) {
        const float buttonWidth = count == 2 ? (inner - spacing) / 2.0f : inner;
        for (std::size_t i = 0; i < count; ++i) {
            const float bx = x + static_cast<float>(i) * (buttonWidth + spacing);
            l.buttons.push_back({{bx, y}, {bx + buttonWidth, y + buttonHeight}});
        }
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            l.buttons.push_back({{x, y}, {x + inner, y + buttonHeight}});
            y += buttonHeight + spacing;
        }
    }
    return l;
}

void OverlayDialogService::draw(cairo_t* cr, int width, int height) const {
    if (!current_) {
        return;
    }
    const Layout l = layout(width, height);
    const float s = l.scale;
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, width, height);
    OverlayText::fill(cr, kBackdrop);

    OverlayText::roundedRect(cr, l.card.min.x, l.card.min.y, l.card.width(), l.card.height(),
                             kCornerRadius * s);
    OverlayText::fill(cr, kCard);

    const float inner = l.card.width() - 2.0f * kPadding * s;
    const Texts texts = layOutTexts(*current_, inner, s);
    const float x = l.card.min.x + kPadding * s;
    float y = l.card.min.y + kPadding * s;
    if (texts.title) {
        OverlayText::draw(cr, texts.title.get(), x, y, kTitle);
        y += texts.titleHeight + kTextGap * s;
    }
    if (texts.message) {
        OverlayText::draw(cr, texts.message.get(), x, y, kMessage);
    }

    for (std::size_t i = 0; i < l.buttons.size(); ++i) {
        const Rect& b = l.buttons[i];
        const bool primary = i + 1 == l.buttons.size();
        const bool down = pressed_ && *pressed_ == i;
        const Color fill = primary ? kPrimary : kSecondary;
        OverlayText::roundedRect(cr, b.min.x, b.min.y, b.width(), b.height(), b.height() / 2.0f);
        OverlayText::fill(cr, down ? darker(fill) : fill);
        auto label =
            OverlayText::layout(current_->buttons[i], kButtonTextSize * s, true, b.width(), true);
        float lw = 0.0f;
        float lh = 0.0f;
        OverlayText::size(label.get(), lw, lh);
        OverlayText::draw(cr, label.get(), b.min.x, b.min.y + (b.height() - lh) / 2.0f,
                          primary ? kOnPrimary : kOnSecondary);
    }
    cairo_restore(cr);
}

std::optional<std::size_t> OverlayDialogService::buttonAt(Vector2 point, int width,
                                                          int height) const {
    const Layout l = layout(width, height);
    for (std::size_t i = 0; i < l.buttons.size(); ++i) {
        if (l.buttons[i].contains(point)) {
            return i;
        }
    }
    return std::nullopt;
}

bool OverlayDialogService::pointerDown(Vector2 point, int width, int height) {
    if (!current_) {
        return false;
    }
    pressed_ = buttonAt(point, width, height);
    return true;
}

bool OverlayDialogService::pointerUp(Vector2 point, int width, int height) {
    if (!current_) {
        return false;
    }
    const auto released = buttonAt(point, width, height);
    if (pressed_ && released == pressed_) {
        pressIndex(*pressed_);
    } else {
        pressed_.reset();
    }
    return true;
}

bool OverlayDialogService::pressDefault() {
    if (!current_ || current_->buttons.empty()) {
        return false;
    }
    pressIndex(current_->buttons.size() - 1);
    return true;
}

bool OverlayDialogService::pressCancel() {
    if (!current_ || current_->buttons.size() < 2) {
        return false;
    }
    pressIndex(0);
    return true;
}

}  // namespace eng::host
