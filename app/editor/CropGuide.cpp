#include "app/editor/CropGuide.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "app/editor/FetchServerData.h"
#include "engine/core/Registry.h"
#include "engine/core/RenderInvalidation.h"
#include "engine/render/Painter.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFieldCodecs.h"

namespace zorvik {
namespace {

// Shapes closer than this (a fraction of the frame) are one shape on screen.
constexpr float kSameShape = 0.004f;

bool sameShape(const eng::Rect& a, const eng::Rect& b) {
    return std::abs(a.min.x - b.min.x) < kSameShape && std::abs(a.min.y - b.min.y) < kSameShape &&
           std::abs(a.max.x - b.max.x) < kSameShape && std::abs(a.max.y - b.max.y) < kSameShape;
}

bool wholeFrame(const eng::Rect& area) {
    return sameShape(area, eng::Rect{{0.0f, 0.0f}, {1.0f, 1.0f}});
}

eng::Rect intersection(const std::vector<eng::Rect>& areas) {
    eng::Rect common{{0.0f, 0.0f}, {1.0f, 1.0f}};
    for (const eng::Rect& area : areas) {
        common.min.x = std::max(common.min.x, area.min.x);
        common.min.y = std::max(common.min.y, area.min.y);
        common.max.x = std::min(common.max.x, area.max.x);
        common.max.y = std::min(common.max.y, area.max.y);
    }
    common.max.x = std::max(common.max.x, common.min.x);
    common.max.y = std::max(common.max.y, common.min.y);
    return common;
}

eng::Rect inFrame(const eng::Rect& frame, const eng::Rect& unit) {
    return {frame.min + unit.min.scaled(frame.size()), frame.min + unit.max.scaled(frame.size())};
}

}  // namespace

eng::Rect CropGuide::shownArea(float frameAspect, float placeAspect) {
    if (!(frameAspect > 0.0f) || !(placeAspect > 0.0f)) {
        return {{0.0f, 0.0f}, {1.0f, 1.0f}};
    }
    if (placeAspect > frameAspect) {
        // A wider place: the whole width, a band of the height.
        const float height = frameAspect / placeAspect;
        return {{0.0f, (1.0f - height) * 0.5f}, {1.0f, (1.0f + height) * 0.5f}};
    }
    const float width = placeAspect / frameAspect;
    return {{(1.0f - width) * 0.5f, 0.0f}, {(1.0f + width) * 0.5f, 1.0f}};
}

std::vector<eng::Rect> CropGuide::placeAreas() const {
    std::vector<eng::Rect> found;
    const FetchServerData* editor = FetchServerData::_instance.get();
    const eng::Vector2 frame = rectTransform().rect().size();
    if (editor == nullptr || frame.y <= 0.0f) {
        return found;
    }
    for (const selectedImages& group : editor->selectImgsList) {
        for (const eng::Ref<eng::ui::Image>& place : group.selectedImgs) {
            if (!place || !place->cropToFill) {
                continue;  // a stretched or letterboxed place shows the whole crop
            }
            const eng::Vector2 size = place->rectTransform().rect().size();
            if (size.x <= 0.0f || size.y <= 0.0f) {
                continue;
            }
            const eng::Rect area = shownArea(frame.x / frame.y, size.x / size.y);
            const bool known = std::any_of(found.begin(), found.end(), [&](const eng::Rect& other) {
                return sameShape(other, area);
            });
            if (!known && !wholeFrame(area)) {
                found.push_back(area);
            }
        }
    }
    return found;
}

void CropGuide::refresh() {
    std::vector<eng::Rect> now = placeAreas();
    const bool changed = now.size() != areas_.size() ||
                         !std::equal(now.begin(), now.end(), areas_.begin(), sameShape);
    if (!changed) {
        return;
    }
    areas_ = std::move(now);
    eng::RenderInvalidation::raise();
    if (!hint || hintWithGuide.empty()) {
        return;
    }
    if (!plainHintKept_) {
        plainHint_ = hint->text;
        plainHintKept_ = true;
    }
    hint->setText(areas_.empty() ? plainHint_ : hintWithGuide);
}

void CropGuide::OnEnable() {
    refresh();
}

void CropGuide::Update() {
    refresh();
}

void CropGuide::render(eng::render::Painter& painter) {
    if (areas_.empty()) {
        return;
    }
    const eng::Rect frame = rectTransform().rect();
    const eng::Rect common = inFrame(frame, intersection(areas_));
    // The frame less the part every place shows, as four bands around it.
    const std::array<eng::Rect, 4> bands{
        eng::Rect{{frame.min.x, common.max.y}, {frame.max.x, frame.max.y}},
        eng::Rect{{frame.min.x, frame.min.y}, {frame.max.x, common.min.y}},
        eng::Rect{{frame.min.x, common.min.y}, {common.min.x, common.max.y}},
        eng::Rect{{common.max.x, common.min.y}, {frame.max.x, common.max.y}},
    };
    for (const eng::Rect& band : bands) {
        if (band.width() > 0.0f && band.height() > 0.0f) {
            painter.fillRect(band, shade);
        }
    }
    for (const eng::Rect& unit : areas_) {
        const eng::Rect area = inFrame(frame, unit);
        const std::array<eng::Vector2, 4> corners{area.min, eng::Vector2{area.max.x, area.min.y},
                                                  area.max, eng::Vector2{area.min.x, area.max.y}};
        painter.drawPolyline(corners, lineWidth, drawColor(), true);
    }
}

void CropGuide::registerType() {
    eng::Registry::instance()
        .add<CropGuide>("CropGuide")
        .inherits<eng::render::Graphic>()
        .field("shade", &CropGuide::shade)
        .field("lineWidth", &CropGuide::lineWidth)
        .field("hint", &CropGuide::hint)
        .field("hintWithGuide", &CropGuide::hintWithGuide);
}

}  // namespace zorvik
