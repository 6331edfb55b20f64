// The preview frame of a playing photo template at 720 x 1280 on one core (run under taskset -c 0),
// built from the engine's own components: six 12-megapixel photos (Image) moved, turned and
// scaled every frame the way beat motions move them, one fading to grey by an ImageEffect factor
// that changes on every beat, one tinted by its colour, one colour-multiplied by an effect; a
// ParticleSystem of about 300 textured particles; a full-screen colour overlay whose colour
// changes every frame. Heap allocations per frame are a counter (the benchmarks' operator new
// replacement); between beats there should be none. The ratio to the plain full-screen paint is
// printed by the program's main.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/home/AllocationCounter.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/ImageEffect.h"

namespace {

using namespace eng;

constexpr int kWidth = 720;
constexpr int kHeight = 1280;
// 3000 x 4000: a phone camera's 12 megapixels.
constexpr int kPhotoWidth = 3000;
constexpr int kPhotoHeight = 4000;
// A beat every half second at 30 frames per second.
constexpr int kFramesPerBeat = 15;

// A smooth picture with detail in both directions (written row by row: 12 MP through setPixel
// would take longer than the benchmark).
std::shared_ptr<render::Texture> cameraPhoto(int index) {
    auto t = render::Texture::create(kPhotoWidth, kPhotoHeight);
    const auto hue = static_cast<float>(index);
    for (int y = 0; y < kPhotoHeight; ++y) {
        std::uint32_t* row = t->row(y).data();
        const float fy = static_cast<float>(y) / kPhotoHeight;
        for (int x = 0; x < kPhotoWidth; ++x) {
            const float fx = static_cast<float>(x) / kPhotoWidth;
            const auto r = static_cast<std::uint32_t>(127.5f + 127.5f * std::sin(hue + fx * 9));
            const auto g = static_cast<std::uint32_t>(255.0f * fy);
            const auto b = static_cast<std::uint32_t>(127.5f + 127.5f * std::cos(hue + fy * 7));
            row[x] = 0xFF000000u | r << 16 | g << 8 | b;
        }
    }
    t->apply();
    return t;
}

std::shared_ptr<render::Sprite> confettiSprite() {
    auto t = render::Texture::create(32, 32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const float d = std::hypot(x - 15.5f, y - 15.5f) / 16.0f;
            t->setPixel(x, y, Color{1, 0.95f, 0.8f, std::clamp((1.0f - d) * 3.0f, 0.0f, 1.0f)});
        }
    }
    t->apply();
    return render::Sprite::create(t);
}

struct PreviewScene {
    PreviewScene() : scene("bench"), clock(1.0 / 30.0) {
        render::Screen::reset();
        Time::reset();
        Object& canvasObject = Object::create("Canvas", &scene.root());
        canvasObject.addComponent<ui::Canvas>();
        camera = &Object::create("Camera", &scene.root()).addComponent<render::Camera>();
        camera->root.reset(&canvasObject);
        for (int i = 0; i < 6; ++i) {
            Object& o = Object::create("Photo", &canvasObject);
            o.rectTransform().setSizeDelta({330, 440});
            ui::Image& image = o.addComponent<ui::Image>();
            image.setTexture(cameraPhoto(i));
            photos.push_back(&image);
        }
        gray = &photos[1]->gameObject().addComponent<ui::ImageEffect>();
        gray->effectMode = render::EffectMode::Grayscale;
        photos[2]->color = Color{1.0f, 0.8f, 0.6f};
        tint = &photos[4]->gameObject().addComponent<ui::ImageEffect>();
        tint->colorMode = render::ColorMode::Multiply;
        tint->effectColor = Color{0.6f, 0.8f, 1.0f};

        Object& confetti = Object::create("Confetti", &canvasObject);
        confetti.setActive(false);
        confetti.rectTransform().setAnchoredPosition({0, 600});
        auto& particles = confetti.addComponent<render::ParticleSystem>();
        particles.sprite = confettiSprite();
        particles.setMaxParticles(400);
        particles.rateOverTime = 300;
        particles.startLifetime = {1.0f, 1.0f};
        particles.startSpeed = {300, 900};
        particles.startSize = {12, 40};
        particles.startRotation = {0, 360};
        particles.rotationSpeed = {-180, 180};
        particles.startColor = {Color{1, 0.3f, 0.3f}, Color{0.3f, 0.5f, 1}};
        particles.emitAngle = 270;
        particles.spreadAngle = 35;
        particles.gravity = 400;
        particles.shapeSize = {700, 20};
        particles.randomSeed = 5;
        confetti.setActive(true);

        Object& overlayObject = Object::create("Overlay", &canvasObject);
        overlayObject.rectTransform().setAnchors({0, 0}, {1, 1});
        overlayObject.rectTransform().setSizeDelta({});
        overlay = &overlayObject.addComponent<ui::Image>();

        target = render::Texture::create(kWidth, kHeight);
        // A second of playback: particles reach their steady count, halvings and effects exist.
        for (int i = 0; i < 30; ++i) {
            frame();
        }
    }

    // One preview frame: the beat motions' step, the scene's update, the camera's render.
    void frame() {
        move();
        clock.advanceFrame();
        Time::beginFrame(clock);
        scene.update();
        scene.lateUpdate();
        camera->render(*target);
        scene.endFrame();
    }

    bool nextFrameIsBeat() const { return (frameIndex + 1) % kFramesPerBeat == 0; }

    // Photos in a 2 x 3 grid that pulse in scale, shake in place and sway in rotation; the grey
    // and colour factors change on every beat; the overlay's colour changes every frame.
    void move() {
        ++frameIndex;
        const auto t = static_cast<float>(frameIndex);
        for (std::size_t i = 0; i < photos.size(); ++i) {
            const auto fi = static_cast<float>(i);
            RectTransform& rt = photos[i]->rectTransform();
            const float column = i % 2 == 0 ? -180.0f : 180.0f;
            const float row = 440.0f - 440.0f * static_cast<float>(i / 2);
            rt.setAnchoredPosition(
                {column + 8.0f * std::sin(t * 0.9f + fi), row + 8.0f * std::cos(t * 1.1f + fi)});
            rt.setLocalEulerAngles({0, 0, 6.0f * std::sin(t * 0.05f + fi)});
            const float pulse = 1.0f + 0.08f * std::sin(t * 0.2f + fi);
            rt.setLocalScale({pulse, pulse, 1.0f});
        }
        if (frameIndex % kFramesPerBeat == 0) {
            const int beat = frameIndex / kFramesPerBeat;
            gray->effectFactor = 0.25f + 0.25f * static_cast<float>(beat % 4);
            tint->colorFactor = 0.3f + 0.2f * static_cast<float>(beat % 3);
        }
        overlay->color =
            Color{0.5f + 0.5f * std::sin(t * 0.3f), 0.5f + 0.5f * std::cos(t * 0.2f), 0.6f, 0.18f};
    }

    Scene scene;
    FixedStepClock clock;
    int frameIndex = 0;
    render::Camera* camera = nullptr;
    std::vector<ui::Image*> photos;
    ui::ImageEffect* gray = nullptr;
    ui::ImageEffect* tint = nullptr;
    ui::Image* overlay = nullptr;
    std::shared_ptr<render::Texture> target;
};

// Time per frame over beats and the frames between them; allocations counted only between beats
// (a beat may start a routine, the motions' one allowance).
void BM_SixPhotoPreviewFrame(benchmark::State& state) {
    PreviewScene preview;
    long long allocations = 0;
    long long framesBetweenBeats = 0;
    for (auto _ : state) {
        const bool beat = preview.nextFrameIsBeat();
        const long long before = zorvik::bench::AllocationCounter::count();
        preview.frame();
        if (!beat) {
            allocations += zorvik::bench::AllocationCounter::count() - before;
            ++framesBetweenBeats;
        }
        benchmark::DoNotOptimize(preview.target->data());
    }
    state.counters["allocs_between_beats"] =
        framesBetweenBeats > 0 ? static_cast<double>(allocations) / framesBetweenBeats : 0.0;
}

BENCHMARK(BM_SixPhotoPreviewFrame)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace
