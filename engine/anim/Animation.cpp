#include "engine/anim/Animation.h"

#include <algorithm>

#include "engine/anim/AnimationBindings.h"
#include "engine/anim/ClipTiming.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"

namespace eng {

AnimationState::AnimationState(std::string name, std::shared_ptr<AnimationClip> clip)
    : name_(std::move(name)), clip_(std::move(clip)) {
    if (clip_) {
        wrapMode = clip_->wrapMode();
    }
}

Animation::Animation() = default;

Animation::~Animation() {
    AnimationSystem::leave(*this);
}

void Animation::AddClip(std::shared_ptr<AnimationClip> newClip, std::string name) {
    if (!newClip) {
        return;
    }
    if (name.empty()) {
        name = newClip->name();
    }
    AnimationBindings::check(gameObject(), *newClip);
    for (auto& state : states_) {
        if (state->name() == name) {
            state = std::make_unique<AnimationState>(name, std::move(newClip));
            bound_ = false;
            return;
        }
    }
    states_.push_back(std::make_unique<AnimationState>(std::move(name), std::move(newClip)));
    bound_ = false;
}

void Animation::bind() {
    bound_ = true;
    std::vector<const AnimationClip*> clipList;
    for (const auto& state : states_) {
        clipList.push_back(state->clip().get());
    }
    try {
        bindings_ = std::make_unique<AnimationBindings>(gameObject(), clipList);
    } catch (const std::exception& e) {
        bindings_.reset();
        Log::error("Animation on \"" + gameObject().name() + "\": " + e.what());
    }
}

AnimationState* Animation::state(std::string_view name) {
    for (auto& s : states_) {
        if (s->name() == name) {
            return s.get();
        }
    }
    return nullptr;
}

const AnimationState* Animation::state(std::string_view name) const {
    for (const auto& s : states_) {
        if (s->name() == name) {
            return s.get();
        }
    }
    return nullptr;
}

bool Animation::Play() {
    if (!clip) {
        return false;
    }
    return Play(clip->name());
}

bool Animation::Play(std::string_view name) {
    AnimationState* target = state(name);
    if (target == nullptr) {
        Log::warning("Animation on \"" + gameObject().name() + "\": no clip \"" +
                     std::string(name) + "\"");
        return false;
    }
    for (auto& s : states_) {
        if (s.get() != target && s->enabled) {
            s->enabled = false;
            s->time = 0.0f;
        }
    }
    if (!target->enabled) {
        target->enabled = true;
        target->sampledTime_ = target->time;
    }
    return true;
}

void Animation::Stop() {
    for (auto& s : states_) {
        s->enabled = false;
        s->time = 0.0f;
        s->sampledTime_ = 0.0f;
    }
}

void Animation::Stop(std::string_view name) {
    if (AnimationState* s = state(name)) {
        s->enabled = false;
        s->time = 0.0f;
        s->sampledTime_ = 0.0f;
    }
}

void Animation::Rewind(std::string_view name) {
    if (AnimationState* s = state(name)) {
        s->time = 0.0f;
        s->sampledTime_ = 0.0f;
    }
}

bool Animation::IsPlaying(std::string_view name) const {
    const AnimationState* s = state(name);
    return s != nullptr && s->enabled;
}

bool Animation::isPlaying() const {
    return std::any_of(states_.begin(), states_.end(), [](const auto& s) { return s->enabled; });
}

void Animation::advance(float deltaTime) {
    if (!bound_) {
        bind();
    }
    if (!bindings_) {
        return;
    }
    bindings_->beginPose();
    bindings_->beginLayer();
    bool any = false;
    for (std::size_t i = 0; i < states_.size(); ++i) {
        AnimationState& s = *states_[i];
        if (!s.enabled) {
            continue;
        }
        // A time set from outside since the last frame moves the playback without events.
        const float from = s.time;
        s.time += deltaTime * s.speed;
        s.sampledTime_ = from;
        const float local = ClipTiming::localTime(s.time, s.length(), s.wrapMode);
        bindings_->add(static_cast<int>(i), local, s.weight);
        any = true;
    }
    if (!any) {
        return;
    }
    bindings_->mergeLayer(nullptr, 1.0f, false);
    bindings_->write();
    // Events, then the end of clips that do not repeat; handlers may stop or play clips.
    Object& target = gameObject();
    for (std::size_t i = 0; i < states_.size(); ++i) {
        AnimationState& s = *states_[i];
        if (!s.enabled || !s.clip()) {
            continue;
        }
        const float from = s.sampledTime_;
        const float to = s.time;
        s.sampledTime_ = to;
        ClipTiming::fireEvents(target, *s.clip(), from, to, s.wrapMode);
        if (!target.isAlive() || !isAlive()) {
            return;
        }
        if (s.wrapMode == WrapMode::Once && s.speed > 0.0f && s.time >= s.length() &&
            i < states_.size() && s.enabled) {
            s.enabled = false;
            s.time = 0.0f;
            s.sampledTime_ = 0.0f;
        }
    }
}

void Animation::Awake() {
    for (const auto& c : clips) {
        if (c && state(c->name()) == nullptr) {
            AddClip(c);
        }
    }
    if (clip && state(clip->name()) == nullptr) {
        AddClip(clip);
    }
}

void Animation::OnEnable() {
    AnimationSystem::join(*this);
    if (playAutomatically && !autoPlayed_) {
        autoPlayed_ = true;
        Play();
    }
}

void Animation::OnDisable() {
    AnimationSystem::leave(*this);
}

void Animation::OnDestroy() {
    AnimationSystem::leave(*this);
}

}  // namespace eng
