#include "app/audio/SongStartStrip.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/editor/FetchServerData.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/platform/Services.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace zorvik {
namespace {

constexpr int kHeight = 96;
const eng::Color kBar{0.40f, 0.31f, 0.64f, 1.0f};
const eng::Color kClear{0.0f, 0.0f, 0.0f, 0.0f};

}  // namespace

void SongStartStrip::show(LocalSong::Imported song) {
    song_ = std::move(song);
    const double latest = std::max(0.0, song_.length - LocalSong::kExcerptSeconds);
    if (slider) {
        slider->setMinValue(0.0f);
        slider->setMaxValue(static_cast<float>(latest));
        slider->setValueWithoutNotify(static_cast<float>(std::clamp(song_.start, 0.0, latest)));
        slider->updateVisuals();
    }
    drawOutline();
    gameObject().setActive(true);
    onStartChanged();
}

double SongStartStrip::start() const {
    return slider ? static_cast<double>(slider->value()) : std::max(0.0, song_.start);
}

std::string SongStartStrip::startText(double seconds) {
    const int whole = static_cast<int>(std::lround(seconds));
    char text[32];
    std::snprintf(text, sizeof text, "Starts at %d:%02d", whole / 60, whole % 60);
    return text;
}

void SongStartStrip::onStartChanged() {
    if (startLabel) {
        startLabel->setText(startText(start()));
    }
    placeWindow();
}

void SongStartStrip::placeWindow() {
    if (!window || song_.length <= 0.0) {
        return;
    }
    const auto from = static_cast<float>(start() / song_.length);
    const auto to =
        static_cast<float>(std::min(1.0, (start() + LocalSong::kExcerptSeconds) / song_.length));
    eng::RectTransform& rect = window->rectTransform();
    rect.setAnchors({from, 0.0f}, {to, 1.0f});
    rect.setOffsetMin({0.0f, 0.0f});
    rect.setOffsetMax({0.0f, 0.0f});
}

void SongStartStrip::drawOutline() {
    if (!waveform || song_.outline.empty()) {
        return;
    }
    const int width = static_cast<int>(song_.outline.size());
    picture_ = eng::render::Texture::create(width, kHeight);
    picture_->fill(kClear);
    for (int x = 0; x < width; ++x) {
        const float peak = song_.outline[static_cast<std::size_t>(x)];
        const int half = std::max(1, static_cast<int>(std::lround(peak * (kHeight / 2 - 2))));
        for (int y = kHeight / 2 - half; y < kHeight / 2 + half; ++y) {
            picture_->setPixel(x, y, kBar);
        }
    }
    picture_->apply();
    waveform->setTexture(picture_);
    waveform->color = eng::Color::white();
}

void SongStartStrip::useFromHere() {
    FetchServerData* controller = FetchServerData::_instance.get();
    gameObject().setActive(false);
    if (controller == nullptr) {
        return;
    }
    const double from = start();
    if (!LocalSong::writeLyrics(song_, from)) {
        eng::Log::error("song " + song_.songPath + ": lyrics not written: " + song_.error);
    }
    eng::Log::log("song " + song_.title + " used from " + std::to_string(from) + " s");
    controller->setNewAudioLyrics(song_.lyricsPath, song_.songPath, from);
}

void SongStartStrip::cancel() {
    gameObject().setActive(false);
}

void SongStartStrip::registerType() {
    eng::Registry::instance()
        .add<SongStartStrip>("SongStartStrip")
        .field("waveform", &SongStartStrip::waveform)
        .field("window", &SongStartStrip::window)
        .field("slider", &SongStartStrip::slider)
        .field("startLabel", &SongStartStrip::startLabel)
        .method("onStartChanged", &SongStartStrip::onStartChanged)
        .method("useFromHere", &SongStartStrip::useFromHere)
        .method("cancel", &SongStartStrip::cancel);
}

}  // namespace zorvik
