#include "engine/host/OverlayToastService.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/host/OverlayText.h"

namespace eng::host {
namespace {

constexpr float kReferenceHeight = 1280.0f;
constexpr float kMaxWidth = 600.0f;
constexpr float kTextSize = 28.0f;
constexpr float kPaddingX = 36.0f;
constexpr float kPaddingY = 20.0f;
constexpr float kBottomGap = 170.0f;
constexpr Color kPill{0.125f, 0.129f, 0.141f, 0.92f};
constexpr Color kText{1.0f, 1.0f, 1.0f, 1.0f};

}  // namespace

OverlayToastService::OverlayToastService(std::function<double()> now) : now_(std::move(now)) {}

void OverlayToastService::show(const std::string& text, Length length) {
    if (dialogShows()) {
        Log::log("toast: " + text + " (not shown over the open dialog)");
        return;
    }
    Log::log("toast: " + text);
    waiting_.push_back({text, length == Length::Long ? kLongSeconds : kShortSeconds, 0.0});
    advance();
}

void OverlayToastService::advance() {
    if (dialogShows()) {
        current_.reset();
        waiting_.clear();
        return;
    }
    const double t = now_();
    if (current_ && t >= current_->start + current_->seconds) {
        current_.reset();
    }
    if (!current_ && !waiting_.empty()) {
        current_ = std::move(waiting_.front());
        waiting_.pop_front();
        current_->start = t;
    }
}

std::optional<std::string> OverlayToastService::currentText() {
    advance();
    return current_ ? std::optional<std::string>(current_->text) : std::nullopt;
}

double OverlayToastService::opacity() {
    advance();
    if (!current_) {
        return 0.0;
    }
    const double age = now_() - current_->start;
    const double left = current_->seconds - age;
    return std::clamp(std::min(age / kFadeInSeconds, left / kFadeOutSeconds), 0.0, 1.0);
}

void OverlayToastService::draw(cairo_t* cr, int width, int height) {
    const double alpha = opacity();
    if (!current_ || alpha <= 0.0) {
        return;
    }
    const float s = static_cast<float>(height) / kReferenceHeight;
    const auto w = static_cast<float>(width);
    const float maxText = std::min(kMaxWidth * s, w - 80.0f * s) - 2.0f * kPaddingX * s;
    auto layout = OverlayText::layout(current_->text, kTextSize * s, false, 0.0f, true);
    float tw = 0.0f;
    float th = 0.0f;
    OverlayText::size(layout.get(), tw, th);
    if (tw > maxText) {
        layout = OverlayText::layout(current_->text, kTextSize * s, false, maxText, true);
        OverlayText::size(layout.get(), tw, th);
        tw = maxText;
    }
    const float pillW = tw + 2.0f * kPaddingX * s;
    const float pillH = th + 2.0f * kPaddingY * s;
    const float x = (w - pillW) / 2.0f;
    const float y = static_cast<float>(height) - kBottomGap * s - pillH;

    cairo_save(cr);
    cairo_push_group(cr);
    OverlayText::roundedRect(cr, x, y, pillW, pillH, std::min(pillH / 2.0f, 40.0f * s));
    OverlayText::fill(cr, kPill);
    OverlayText::draw(cr, layout.get(), x + kPaddingX * s, y + kPaddingY * s, kText);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}

}  // namespace eng::host
