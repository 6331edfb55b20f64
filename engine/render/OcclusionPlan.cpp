#include "engine/render/OcclusionPlan.h"

#include <algorithm>
#include <cmath>

namespace eng::render {
namespace {

OcclusionPlan::Box intersect(const OcclusionPlan::Box& a, const OcclusionPlan::Box& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

double area(const OcclusionPlan::Box& b) {
    return b.empty() ? 0.0 : (b.x1 - b.x0) * (b.y1 - b.y0);
}

}  // namespace

void OcclusionPlan::begin(int width, int height) {
    clip_ = {{0, 0, static_cast<double>(width), static_cast<double>(height)}, true};
    saved_.clear();
    layers_ = 0;
    steps_.clear();
}

void OcclusionPlan::save() {
    saved_.push_back(clip_);
}

void OcclusionPlan::restore() {
    if (!saved_.empty()) {
        clip_ = saved_.back();
        saved_.pop_back();
    }
}

void OcclusionPlan::clip(Box bounds, bool exact) {
    // Antialiased edges of a fractional box are partly covered: only whole pixels count as
    // exact, and the reach keeps the partial ones.
    const Box whole{std::ceil(bounds.x0), std::ceil(bounds.y0), std::floor(bounds.x1),
                    std::floor(bounds.y1)};
    const Box reach{std::floor(bounds.x0), std::floor(bounds.y0), std::ceil(bounds.x1),
                    std::ceil(bounds.y1)};
    clip_.exact = clip_.exact && exact && whole.x0 == reach.x0 && whole.y0 == reach.y0 &&
                  whole.x1 == reach.x1 && whole.y1 == reach.y1;
    clip_.box = intersect(clip_.box, reach);
}

void OcclusionPlan::enterLayer() {
    ++layers_;
}

void OcclusionPlan::leaveLayer() {
    layers_ = std::max(0, layers_ - 1);
}

void OcclusionPlan::draw(std::uint64_t signature, Box bounds, Box opaque) {
    Step step;
    step.signature = signature;
    // A pixel further for bilinear taps and antialiasing.
    step.reach = intersect(clip_.box, {std::floor(bounds.x0) - 1, std::floor(bounds.y0) - 1,
                                       std::ceil(bounds.x1) + 1, std::ceil(bounds.y1) + 1});
    if (layers_ == 0 && clip_.exact && !opaque.empty()) {
        step.opaque = intersect(clip_.box, {std::ceil(opaque.x0), std::ceil(opaque.y0),
                                            std::floor(opaque.x1), std::floor(opaque.y1)});
    }
    steps_.push_back(step);
}

void OcclusionPlan::keep(std::uint64_t signature) {
    Step step;
    step.signature = signature;
    step.kind = Kind::Keep;
    steps_.push_back(step);
}

void OcclusionPlan::fence(std::uint64_t signature) {
    Step step;
    step.signature = signature;
    step.kind = Kind::Fence;
    steps_.push_back(step);
}

void OcclusionPlan::finish() {
    // From the last step back: the opaque boxes drawn later than the current step (the largest
    // few; more rarely pay for their tests).
    constexpr std::size_t kCovers = 4;
    std::vector<Box> covers;
    for (std::size_t i = steps_.size(); i-- > 0;) {
        Step& step = steps_[i];
        if (step.kind == Kind::Fence) {
            covers.clear();
            continue;
        }
        if (step.kind != Kind::Draw) {
            continue;
        }
        step.visible = step.reach;
        // A cover across the whole width (or height) of what is left hides a band of it; what
        // stays is still a box. Twice over, for a band that another one made whole.
        for (int pass = 0; pass < 2 && !step.visible.empty(); ++pass) {
            for (const Box& cover : covers) {
                Box& v = step.visible;
                if (cover.x0 <= v.x0 && cover.x1 >= v.x1 && cover.y1 > v.y0 && cover.y0 < v.y1) {
                    if (cover.y0 <= v.y0) {
                        v.y0 = cover.y1;
                    } else if (cover.y1 >= v.y1) {
                        v.y1 = cover.y0;
                    }
                }
                if (cover.y0 <= v.y0 && cover.y1 >= v.y1 && cover.x1 > v.x0 && cover.x0 < v.x1) {
                    if (cover.x0 <= v.x0) {
                        v.x0 = cover.x1;
                    } else if (cover.x1 >= v.x1) {
                        v.x1 = cover.x0;
                    }
                }
            }
        }
        if (step.visible.empty()) {
            step.visible = {};
        }
        step.narrowed = step.visible.x0 != step.reach.x0 || step.visible.y0 != step.reach.y0 ||
                        step.visible.x1 != step.reach.x1 || step.visible.y1 != step.reach.y1;
        if (!step.visible.empty() && !step.opaque.empty()) {
            covers.push_back(step.opaque);
            std::sort(covers.begin(), covers.end(),
                      [](const Box& a, const Box& b) { return area(a) > area(b); });
            if (covers.size() > kCovers) {
                covers.pop_back();
            }
        }
    }
}

const OcclusionPlan::Box* OcclusionPlan::visible(std::size_t index, std::uint64_t signature) const {
    if (index >= steps_.size() || steps_[index].signature != signature ||
        steps_[index].kind != Kind::Draw || !steps_[index].narrowed) {
        return nullptr;
    }
    return &steps_[index].visible;
}

}  // namespace eng::render
