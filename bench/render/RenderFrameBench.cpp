// Frame rendering at 720 x 1280 on one core (run under taskset -c 0): a template-like frame
// standing still and the same frame moving (photos zooming, the lyric line changing, particles
// flying; the photos either scale in and out the way entrances and exits do, or all six stay full
// screen and zoom slowly, the worst case), against a plain full-screen paint of one image in the
// same run; the program ends with every case's median as a ratio of the plain paint's.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bench/support/MedianRatioReporter.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/render/CairoHandles.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphic.h"
#include "engine/render/Painter.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Text.h"

namespace {

using namespace eng;
using namespace eng::ui;

constexpr int kWidth = 720;
constexpr int kHeight = 1280;

std::shared_ptr<render::Texture> photo(int w, int h, float hue) {
    auto t = render::Texture::create(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float fx = static_cast<float>(x) / static_cast<float>(w);
            const float fy = static_cast<float>(y) / static_cast<float>(h);
            t->setPixel(x, y,
                        {0.5f + 0.5f * std::sin(hue + fx * 6), fy,
                         0.5f + 0.5f * std::cos(hue + fy * 4), 1});
        }
    }
    t->apply();
    return t;
}

// A soft-edged shape like a transition mask: a wide ellipse.
std::shared_ptr<render::Texture> maskShape(int w, int h) {
    auto t = render::Texture::create(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float dx = (static_cast<float>(x) - w / 2.0f) / (w / 2.0f);
            const float dy = (static_cast<float>(y) - h / 2.0f) / (h / 2.0f);
            const float d = std::sqrt(dx * dx + dy * dy);
            t->setPixel(x, y, Color::white().withAlpha(std::clamp((1.05f - d) * 8.0f, 0.0f, 1.0f)));
        }
    }
    t->apply();
    return t;
}

// A frame overlay: opaque border, transparent inside.
std::shared_ptr<render::Texture> frameOverlay() {
    auto t = render::Texture::create(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const bool border = x < 40 || y < 40 || x >= kWidth - 40 || y >= kHeight - 40;
            t->setPixel(x, y, border ? Color{0.9f, 0.8f, 0.3f, 1} : Color::clear());
        }
    }
    t->apply();
    return t;
}

class Particles : public render::Graphic {
  public:
    std::shared_ptr<render::Texture> texture;
    std::vector<render::TexturedQuad> quads;

  protected:
    void render(render::Painter& painter) override { painter.drawQuads(texture.get(), quads); }
};

struct TemplateScene {
    enum Parts { kPhotos = 1, kTexts = 2, kParticles = 4, kAll = 7 };
    enum class Motion { Still, ScaleInOut, KenBurns };

    explicit TemplateScene(int parts, Motion how = Motion::Still) : scene("bench"), motion(how) {
        render::Screen::reset();
        Object& canvasObject = Object::create("Canvas", &scene.root());
        canvasObject.addComponent<Canvas>();
        camera = &Object::create("Camera", &scene.root()).addComponent<render::Camera>();
        camera->root.reset(&canvasObject);
        auto stretch = [](Object& o) {
            o.rectTransform().setAnchors({0, 0}, {1, 1});
            o.rectTransform().setSizeDelta({});
        };
        if ((parts & kPhotos) != 0) {
            auto shape = maskShape(360, 640);
            for (int i = 0; i < 6; ++i) {
                Object& mask = Object::create("Mask", &canvasObject);
                stretch(mask);
                mask.addComponent<Image>().setTexture(shape);
                mask.addComponent<Mask>().showMaskGraphic = false;
                Object& p = Object::create("Photo", &mask);
                stretch(p);
                // Photos come larger than the screen, as camera pictures do.
                p.addComponent<Image>().setTexture(photo(1080, 1920, static_cast<float>(i)));
                photos.push_back(&p.rectTransform());
            }
            Object& overlay = Object::create("Frame", &canvasObject);
            stretch(overlay);
            overlay.addComponent<Image>().setTexture(frameOverlay());
        }
        if ((parts & kTexts) != 0) {
            for (int i = 0; i < 20; ++i) {
                Object& o = Object::create("Lyric", &canvasObject);
                o.rectTransform().setSizeDelta({640, 50});
                o.rectTransform().setAnchoredPosition({0, 600.0f - 60.0f * static_cast<float>(i)});
                Text& text = o.addComponent<Text>();
                text.text = i % 2 == 0 ? "तेरे बिना ज़िंदगी से कोई शिकवा तो नहीं"
                                       : "Every word is a line of the song";
                text.fontSize = 30;
                text.alignment = render::TextAnchor::MiddleCenter;
                if (i == 0) {
                    lyric = &text;
                }
            }
        }
        if ((parts & kParticles) != 0) {
            Object& o = Object::create("Particles", &canvasObject);
            stretch(o);
            Particles& quads = o.addComponent<Particles>();
            quads.texture = maskShape(32, 32);
            for (int i = 0; i < 200; ++i) {
                const float a = static_cast<float>(i) * 0.37f;
                const float s = 12.0f + static_cast<float>(i % 7) * 4.0f;
                Affine2D t =
                    Affine2D::translation({300.0f * std::sin(a * 1.3f), 600.0f * std::cos(a)}) *
                    Affine2D::rotationDegrees(a * 40.0f) * Affine2D::scaling({s, s});
                quads.quads.push_back({t, {1.0f, 0.9f, 0.6f, 0.8f}, {{0, 0}, {1, 1}}});
            }
            particles = &quads;
        }
        target = render::Texture::create(kWidth, kHeight);
        // Warm caches the way a running preview has them (still pictures settle after six frames).
        for (int i = 0; i < 8; ++i) {
            frame();
        }
    }

    // One preview frame: a moving scene takes its next step first.
    void frame() {
        if (motion != Motion::Still) {
            step();
        }
        camera->render(*target);
    }

    // What a playing theme does between two frames: every photo zooms (its drawn size changes
    // every frame), the lyric line changes and every particle moves on.
    void step() {
        ++frameIndex;
        const auto t = static_cast<float>(frameIndex);
        for (std::size_t i = 0; i < photos.size(); ++i) {
            const float wave = std::sin(t * 0.07f + static_cast<float>(i));
            // Scale-in/out passes through strong reductions (below 0.75 the photo is drawn at
            // less than half its size); Ken Burns keeps every photo over the whole screen.
            const float zoom =
                motion == Motion::ScaleInOut ? 0.775f + 0.425f * wave : 1.1f + 0.1f * wave;
            photos[i]->setLocalScale({zoom, zoom, 1.0f});
        }
        if (lyric != nullptr) {
            static const char* const kLines[] = {"Every word is a line of the song",
                                                 "तेरे बिना ज़िंदगी से कोई शिकवा तो नहीं",
                                                 "and every line a little light", "गुनगुनाता रहे"};
            lyric->setText(kLines[frameIndex % 4]);
        }
        if (particles != nullptr) {
            const Affine2D drift = Affine2D::translation({0.0f, 2.0f});
            for (render::TexturedQuad& q : particles->quads) {
                q.transform = drift * q.transform;
            }
        }
    }

    Scene scene;
    Motion motion = Motion::Still;
    int frameIndex = 0;
    render::Camera* camera = nullptr;
    std::vector<RectTransform*> photos;
    Text* lyric = nullptr;
    Particles* particles = nullptr;
    std::shared_ptr<render::Texture> target;
};

void BM_ReferencePlainPaint(benchmark::State& state) {
    auto image = photo(kWidth, kHeight, 0.0f);
    auto target = render::Texture::create(kWidth, kHeight);
    render::CairoContextPtr cr(cairo_create(target->surface()));
    for (auto _ : state) {
        cairo_set_source_surface(cr.get(), image->surface(), 0, 0);
        cairo_paint(cr.get());
        cairo_surface_flush(target->surface());
        benchmark::DoNotOptimize(target->data());
    }
}

using Motion = TemplateScene::Motion;

void renderFrames(benchmark::State& state, int parts, Motion motion = Motion::Still) {
    TemplateScene t(parts, motion);
    for (auto _ : state) {
        t.frame();
        benchmark::DoNotOptimize(t.target->data());
    }
}

void BM_TemplateFrame(benchmark::State& state) {
    renderFrames(state, TemplateScene::kAll);
}
void BM_MovingTemplateFrame(benchmark::State& state) {
    renderFrames(state, TemplateScene::kAll, Motion::ScaleInOut);
}
void BM_KenBurnsTemplateFrame(benchmark::State& state) {
    renderFrames(state, TemplateScene::kAll, Motion::KenBurns);
}
void BM_PhotosUnderMasksAndFrame(benchmark::State& state) {
    renderFrames(state, TemplateScene::kPhotos);
}
void BM_ZoomingPhotosUnderMasksAndFrame(benchmark::State& state) {
    renderFrames(state, TemplateScene::kPhotos, Motion::ScaleInOut);
}
// One moving 1080 x 1920 photo drawn full screen, nothing else.
void BM_OneZoomingPhoto(benchmark::State& state) {
    render::Screen::reset();
    Scene scene("bench");
    Object& canvasObject = Object::create("Canvas", &scene.root());
    canvasObject.addComponent<Canvas>();
    auto& camera = Object::create("Camera", &scene.root()).addComponent<render::Camera>();
    camera.root.reset(&canvasObject);
    Object& p = Object::create("Photo", &canvasObject);
    p.rectTransform().setAnchors({0, 0}, {1, 1});
    p.rectTransform().setSizeDelta({});
    p.addComponent<Image>().setTexture(photo(1080, 1920, 1.0f));
    auto target = render::Texture::create(kWidth, kHeight);
    int frame = 0;
    for (auto _ : state) {
        // Shrinking through a strong reduction, as a photo leaving the screen does.
        const float zoom = 0.3f + 0.05f * static_cast<float>(++frame % 8);
        p.rectTransform().setLocalScale({zoom, zoom, 1.0f});
        camera.render(*target);
        benchmark::DoNotOptimize(target->data());
    }
}
void BM_TwentyTexts(benchmark::State& state) {
    renderFrames(state, TemplateScene::kTexts);
}
void BM_TwoHundredParticles(benchmark::State& state) {
    renderFrames(state, TemplateScene::kParticles);
}

BENCHMARK(BM_ReferencePlainPaint)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_TemplateFrame)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_MovingTemplateFrame)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_KenBurnsTemplateFrame)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_PhotosUnderMasksAndFrame)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ZoomingPhotosUnderMasksAndFrame)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_OneZoomingPhoto)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_TwentyTexts)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_TwoHundredParticles)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    zorvik::bench::MedianRatioReporter reporter("BM_ReferencePlainPaint");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.printRatios();
    const auto moving = reporter.time("BM_MovingTemplateFrame");
    const auto still = reporter.time("BM_TemplateFrame");
    if (moving && still && *still > 0) {
        std::printf("  moving / still template frame            %8.2f x\n", *moving / *still);
    }
    return 0;
}
