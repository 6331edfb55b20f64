#include "app/catalogue/FeaturedTemplates.h"

#include <cmath>
#include <limits>
#include <string>

#include "app/catalogue/HomeVideo_Data.h"
#include "app/catalogue/ScrollContent.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"

namespace zorvik {
namespace {

// Closer than this (units) the row is at rest.
constexpr float kRestTolerance = 0.5f;
// Slower than this (units per second) a row left to its inertia is picked up by the snap.
constexpr float kSettleSpeed = 600.0f;

}  // namespace

void FeaturedTemplates::show(const HomeContent_ScrollData& templates) {
    std::size_t shown = 0;
    for (; shown < templates.size() && shown < items.size(); ++shown) {
        const HomeContentRecord record = templates.at(shown);
        if (items[shown]) {
            items[shown]->gameObject().setActive(true);
            items[shown]->setData(record.image, record.name, record.android_asset, record.audio,
                                  record.android_crc);
        }
    }
    gameObject().setActive(shown > 0);
    eng::setActive(pageDots, shown > 1);
    // A short catalogue leaves the spare banners out of the carousel rather than empty.
    for (std::size_t i = shown; i < items.size(); ++i) {
        if (items[i]) {
            items[i]->gameObject().setActive(false);
        }
    }
    showDots();
}

void FeaturedTemplates::Start() {
    if (!scrollRect) {
        scrollRect = getComponent<eng::ui::ScrollRect>();
    }
    if (!layout && scrollRect && scrollRect->content) {
        layout = scrollRect->content->getComponent<ScrollContent>();
    }
}

float FeaturedTemplates::restingX() const {
    // The first banner's place in the layout, as the row starts: flush with the left margin.
    return -layout->Width() * 0.5f + layout->ChildWidth() * 0.5f;
}

float FeaturedTemplates::contentX() const {
    return scrollRect->content->rectTransform().localPosition().x;
}

eng::Object* FeaturedTemplates::bannerNearest(float contentOffset) const {
    eng::Object& content = *scrollRect->content;
    eng::Object* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (int i = 0; i < content.childCount(); ++i) {
        eng::Object& banner = content.child(i);
        if (!banner.activeSelf()) {
            continue;
        }
        const float distance =
            std::abs(contentOffset + banner.rectTransform().localPosition().x - restingX());
        if (distance < best) {
            best = distance;
            nearest = &banner;
        }
    }
    return nearest;
}

void FeaturedTemplates::moveContentTo(float x) {
    eng::RectTransform& rect = scrollRect->content->rectTransform();
    eng::Vector3 p = rect.localPosition();
    p.x = x;
    rect.setLocalPosition(p);
}

int FeaturedTemplates::currentPage() const {
    if (!scrollRect || !scrollRect->content || !layout) {
        return -1;
    }
    const eng::Object* banner = bannerNearest(contentX());
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (banner != nullptr && items[i] && &items[i]->gameObject() == banner) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void FeaturedTemplates::LateUpdate() {
    if (!scrollRect || !scrollRect->content || !layout) {
        return;
    }
    if (scrollRect->isDragging()) {
        snapTarget_ = nullptr;
    } else if (!snapTarget_ && std::abs(scrollRect->velocity().x) < kSettleSpeed) {
        // A flick carries on to the banner its speed was heading for.
        const float projected = contentX() + scrollRect->velocity().x * flickSeconds;
        snapTarget_ = bannerNearest(projected);
    }
    if (const eng::Object* target = snapTarget_.get()) {
        scrollRect->stopMovement();
        // Re-read each frame: the carousel may have moved the target round to the other end.
        const float goal = restingX() - target->rectTransform().localPosition().x;
        const float x = contentX();
        if (std::abs(goal - x) <= kRestTolerance) {
            moveContentTo(goal);
        } else {
            const float frames = eng::Time::unscaledDeltaTime() * 60.0f;
            const float step = 1.0f - std::pow(1.0f - snapSharpness, frames);
            moveContentTo(x + (goal - x) * step);
        }
        if (std::abs(goal - contentX()) <= kRestTolerance) {
            snapTarget_ = nullptr;
        }
    }
    showDots();
}

void FeaturedTemplates::showDots() {
    if (!pageDots) {
        return;
    }
    const int current = currentPage();
    const int count = pageDots->childCount();
    for (int i = 0; i < count; ++i) {
        eng::Object& dot = pageDots->child(i);
        const bool used = static_cast<std::size_t>(i) < items.size() && items[i] &&
                          items[i]->gameObject().activeSelf();
        dot.setActive(used);
        const bool isCurrent = i == current;
        dot.rectTransform().setSizeDelta({isCurrent ? currentDotWidth : dotSize, dotSize});
        if (auto* image = dot.getComponent<eng::ui::Image>()) {
            image->color = isCurrent ? currentDotColor : dotColor;
        }
    }
}

void FeaturedTemplates::registerType() {
    eng::Registry::instance()
        .add<FeaturedTemplates>("FeaturedTemplates")
        .field("items", &FeaturedTemplates::items)
        .field("scrollRect", &FeaturedTemplates::scrollRect)
        .field("layout", &FeaturedTemplates::layout)
        .field("pageDots", &FeaturedTemplates::pageDots)
        .field("dotColor", &FeaturedTemplates::dotColor)
        .field("currentDotColor", &FeaturedTemplates::currentDotColor)
        .field("dotSize", &FeaturedTemplates::dotSize)
        .field("currentDotWidth", &FeaturedTemplates::currentDotWidth)
        .field("snapSharpness", &FeaturedTemplates::snapSharpness)
        .field("flickSeconds", &FeaturedTemplates::flickSeconds);
}

}  // namespace zorvik
