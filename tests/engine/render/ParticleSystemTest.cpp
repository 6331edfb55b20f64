// The particle system in a live canvas on the fixed 1/30 s clock: emission over time, lifetime,
// motion, simulation speed, pause/stop, reproducible pictures, no allocation per frame, and
// loading from a prefab.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "engine/core/Prefab.h"
#include "engine/core/PrefabError.h"
#include "engine/core/PrefabMemoryAssets.h"
#include "engine/core/Registry.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RegisterTypes.h"
#include "tests/engine/ui/PixelExpect.h"
#include "tests/engine/ui/UiTestScene.h"

namespace {

std::atomic<bool> countAllocations{false};
std::atomic<long> allocations{0};

}  // namespace

// Counts this program's allocations while a test asks for it.
void* operator new(std::size_t size) {
    if (countAllocations.load(std::memory_order_relaxed)) {
        allocations.fetch_add(1, std::memory_order_relaxed);
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace eng::render {
namespace {

using Burst = ParticleSystem::Burst;
using ui::testing::pixelNear;
using ui::testing::UiTestScene;

constexpr float kLongLife = 100.0f;

// A system configured before it wakes (as a scene file sets it), in a 200 x 200 rect centred at
// (360, 640) from the top-left of the 720 x 1280 canvas.
class ParticleSystemTest : public ::testing::Test {
  protected:
    ParticleSystem& make(const std::function<void(ParticleSystem&)>& setup) {
        Object& o = ui.place("Particles", 260, 540, 200, 200);
        o.setActive(false);
        ParticleSystem& ps = o.addComponent<ParticleSystem>();
        ps.startLifetime = {kLongLife, kLongLife};
        ps.rateOverTime = 0.0f;
        setup(ps);
        o.setActive(true);
        return ps;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            ui.frame();
        }
    }
    std::vector<ParticleSystem::Particle> particles(const ParticleSystem& ps) {
        std::vector<ParticleSystem::Particle> out(static_cast<std::size_t>(ps.particleCount()));
        ps.getParticles(out);
        return out;
    }

    UiTestScene ui;
};

TEST_F(ParticleSystemTest, EmitsByRateAndBurstsOverTime) {
    struct Case {
        const char* name;
        float rate;
        std::vector<Burst> bursts;
        float duration;
        bool looping;
        int maxParticles;
        int frames;  // of 1/30 s
        int expected;
    };
    const Case cases[] = {
        {"10 per second for 1 s", 10, {}, 5, true, 1000, 30, 10},
        {"10 per second for 0.5 s", 10, {}, 5, true, 1000, 15, 5},
        {"40 per second for 2 s", 40, {}, 5, true, 1000, 60, 80},
        {"burst at 0 comes in the first frame", 0, {{0.0f, 25, 1, 0.01f}}, 5, true, 1000, 1, 25},
        {"a burst fires once per cycle", 0, {{0.0f, 25, 1, 0.01f}}, 5, true, 1000, 30, 25},
        {"burst at 0.5 s not yet at 0.4 s", 0, {{0.5f, 7, 1, 0.01f}}, 5, true, 1000, 12, 0},
        {"three cycles of a burst, 0.2 s apart, first two by 0.8 s",
         0,
         {{0.5f, 7, 3, 0.2f}},
         5,
         true,
         1000,
         24,
         14},
        {"three cycles of a burst, all by 1 s", 0, {{0.5f, 7, 3, 0.2f}}, 5, true, 1000, 30, 21},
        {"looping 1 s cycles repeat the burst", 0, {{0.25f, 4, 1, 0.01f}}, 1, true, 1000, 75, 12},
        {"one cycle without looping", 0, {{0.25f, 4, 1, 0.01f}}, 1, false, 1000, 75, 4},
        {"rate stops after a cycle without looping", 10, {}, 1, false, 1000, 75, 10},
        {"rate and burst add up", 10, {{0.0f, 5, 1, 0.01f}}, 5, true, 1000, 30, 15},
        {"a full pool waits", 100, {{0.0f, 5, 1, 0.01f}}, 5, true, 8, 30, 8},
        {"a burst of a million cycles fires those due",
         0,
         {{0.0f, 2, 1000000, 0.1f}},
         5,
         true,
         1000,
         25,
         18},
        {"an absurd rate fills the pool and no more", 1e9f, {}, 5, true, 50, 2, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleSystem& ps = make([&](ParticleSystem& p) {
            p.rateOverTime = c.rate;
            p.bursts = c.bursts;
            p.duration = c.duration;
            p.looping = c.looping;
            p.setMaxParticles(c.maxParticles);
        });
        frames(c.frames);
        EXPECT_EQ(ps.particleCount(), c.expected);
        destroyImmediate(ps.gameObject());
    }
}

TEST_F(ParticleSystemTest, ParticlesExpireAtTheirLifetimeAndAFinishedSystemStops) {
    ParticleSystem& ps = make([](ParticleSystem& p) {
        p.startLifetime = {0.5f, 0.5f};
        p.bursts = {{0.0f, 10, 1, 0.01f}};
        p.duration = 0.2f;
        p.looping = false;
    });
    frames(12);  // 0.4 s
    EXPECT_EQ(ps.particleCount(), 10);
    EXPECT_TRUE(ps.isPlaying());
    frames(6);  // 0.6 s
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_TRUE(ps.isStopped());
}

TEST_F(ParticleSystemTest, SpeedAndGravityMoveParticles) {
    struct Case {
        const char* name;
        float speed, angle, gravity;
        Vector2 expected;  // after 1 s
        float tolerance;
    };
    const Case cases[] = {
        {"60 units per second to the right", 60, 0, 0, {60, 0}, 0.01f},
        {"60 units per second up", 60, 90, 0, {0, 60}, 0.01f},
        // Falls g t^2 / 2 = 50 units in 1 s (within what 30 steps make of it).
        {"gravity 100 from rest", 0, 90, 100, {0, -50}, 2.0f},
        {"negative gravity lifts", 0, 90, -100, {0, 50}, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleSystem& ps = make([&](ParticleSystem& p) {
            p.bursts = {{0.0f, 1, 1, 0.01f}};
            p.startSpeed = {c.speed, c.speed};
            p.emitAngle = c.angle;
            p.spreadAngle = 0.0f;
            p.gravity = c.gravity;
        });
        frames(30);
        const auto live = particles(ps);
        ASSERT_EQ(live.size(), 1u);
        EXPECT_NEAR(live[0].position.x, c.expected.x, c.tolerance);
        EXPECT_NEAR(live[0].position.y, c.expected.y, c.tolerance);
        destroyImmediate(ps.gameObject());
    }
}

TEST_F(ParticleSystemTest, DrawsEachParticleAsAQuadWhereItIs) {
    ParticleSystem& ps = make([](ParticleSystem& p) {
        p.bursts = {{0.0f, 1, 1, 0.01f}};
        p.startSpeed = {60, 60};
        p.emitAngle = 0.0f;
        p.spreadAngle = 0.0f;
        p.startSize = {30, 30};
        p.startColor = {Color{1, 0, 0}, Color{1, 0, 0}};
    });
    frames(1);  // 2 units right of the centre
    auto frame = ui.render();
    EXPECT_TRUE(pixelNear(*frame, 362, 640, 255, 0, 0));
    EXPECT_TRUE(pixelNear(*frame, 362 + 30, 640, 0, 0, 0));
    frames(29);  // 60 units right
    frame = ui.render();
    EXPECT_TRUE(pixelNear(*frame, 420, 640, 255, 0, 0));
    EXPECT_TRUE(pixelNear(*frame, 362, 640, 0, 0, 0));
    ps.color = Color{1, 1, 1, 0.5f};  // the graphic's colour tints every particle
    frame = ui.render();
    EXPECT_TRUE(pixelNear(*frame, 420, 640, 128, 0, 0));
}

TEST_F(ParticleSystemTest, SimulationSpeedScalesTimeThroughTheMainSettings) {
    auto setup = [](ParticleSystem& p) {
        p.rateOverTime = 20;
        p.startSpeed = {30, 90};
        p.spreadAngle = 180;
        p.randomSeed = 7;
    };
    ParticleSystem& normal = make(setup);
    frames(30);
    const auto atNormalSpeed = particles(normal);
    destroyImmediate(normal.gameObject());

    ParticleSystem& fast = make(setup);
    ParticleSystemMainModule main = fast.main();
    main.setSimulationSpeed(2.0f);
    EXPECT_EQ(fast.simulationSpeed, 2.0f);
    frames(15);  // half the frames at twice the speed: the same second of simulation
    const auto atDoubleSpeed = particles(fast);
    ASSERT_EQ(atDoubleSpeed.size(), atNormalSpeed.size());
    EXPECT_EQ(atDoubleSpeed.size(), 20u);
    for (std::size_t i = 0; i < atNormalSpeed.size(); ++i) {
        EXPECT_NEAR(atDoubleSpeed[i].position.x, atNormalSpeed[i].position.x, 0.01f);
        EXPECT_NEAR(atDoubleSpeed[i].position.y, atNormalSpeed[i].position.y, 0.01f);
    }

    main.setSimulationSpeed(0.0f);  // speed 0 holds everything
    const auto before = particles(fast);
    frames(10);
    EXPECT_EQ(fast.particleCount(), static_cast<int>(before.size()));
    EXPECT_EQ(particles(fast)[0].position.x, before[0].position.x);

    destroyImmediate(fast.gameObject());
    EXPECT_FALSE(main.valid());  // a handle outlives its system safely
    main.setSimulationSpeed(3.0f);
    EXPECT_EQ(main.simulationSpeed(), 1.0f);
}

TEST_F(ParticleSystemTest, PauseFreezesResumeContinuesStopClearsAndPlayStartsAgain) {
    ParticleSystem& ps = make([](ParticleSystem& p) {
        p.rateOverTime = 30;
        p.startSize = {10, 10};
        p.randomSeed = 3;
    });
    frames(10);
    const auto first = particles(ps);
    const auto firstFrame = ui.render();

    ps.pause();
    frames(10);
    EXPECT_TRUE(ps.isPaused());
    const auto paused = particles(ps);
    ASSERT_EQ(paused.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(paused[i].position, first[i].position);
    }
    const auto pausedFrame = ui.render();
    EXPECT_EQ(std::memcmp(pausedFrame->data(), firstFrame->data(), 720u * 1280u * 4u), 0)
        << "a paused system still shows its particles";

    ps.resume();
    frames(10);
    EXPECT_GT(ps.particleCount(), static_cast<int>(first.size()));

    ps.stop();
    EXPECT_TRUE(ps.isStopped());
    EXPECT_EQ(ps.particleCount(), 0);
    frames(5);
    EXPECT_EQ(ps.particleCount(), 0);
    const auto empty = ui.render();
    EXPECT_TRUE(pixelNear(*empty, 360, 640, 0, 0, 0));

    ps.play();  // from the beginning, with the same seed: the same particles again
    frames(10);
    const auto again = particles(ps);
    ASSERT_EQ(again.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(again[i].position, first[i].position);
    }
}

TEST_F(ParticleSystemTest, StopEmittingLetsParticlesLiveOut) {
    ParticleSystem& ps = make([](ParticleSystem& p) {
        p.rateOverTime = 30;
        p.startLifetime = {0.5f, 0.5f};
    });
    frames(15);
    ps.stopEmitting();
    const int live = ps.particleCount();
    EXPECT_GT(live, 0);
    frames(3);
    EXPECT_LT(ps.particleCount(), live);
    EXPECT_FALSE(ps.isEmitting());
    frames(15);
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_TRUE(ps.isStopped());
}

TEST_F(ParticleSystemTest, AnObjectThatBecomesActiveAgainStartsOver) {
    ParticleSystem& ps = make([](ParticleSystem& p) {
        p.rateOverTime = 30;
        p.spreadAngle = 90;
        p.randomSeed = 9;
    });
    frames(10);
    const auto first = particles(ps);
    frames(10);
    ps.gameObject().setActive(false);
    EXPECT_TRUE(ps.isStopped());
    EXPECT_EQ(ps.particleCount(), 0);
    ps.gameObject().setActive(true);
    frames(10);
    const auto again = particles(ps);
    ASSERT_EQ(again.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(again[i].position, first[i].position);
    }
}

TEST_F(ParticleSystemTest, ParticlesReadAndWrittenBackKeepTheirNewColour) {
    ParticleSystem& ps = make([](ParticleSystem& p) {
        p.bursts = {{0.0f, 3, 1, 0.01f}};
        p.startSpeed = {0, 0};
        p.startSize = {40, 40};
    });
    frames(1);
    std::vector<ParticleSystem::Particle> buffer(static_cast<std::size_t>(ps.maxParticles()));
    const int n = ps.getParticles(buffer);
    ASSERT_EQ(n, 3);
    for (int i = 0; i < n; ++i) {
        buffer[static_cast<std::size_t>(i)].startColor = Color::fromBytes(0, 255, 0);
    }
    ps.setParticles(std::span(buffer).first(static_cast<std::size_t>(n)));
    EXPECT_EQ(ps.particleCount(), 3);
    EXPECT_TRUE(pixelNear(*ui.render(), 360, 640, 0, 255, 0));
}

// A soft white dot, the kind of sprite confetti and sparks use.
std::shared_ptr<Sprite> dotSprite() {
    auto t = Texture::create(16, 16);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const float d = std::hypot(x - 7.5f, y - 7.5f) / 8.0f;
            t->setPixel(x, y, Color::white().withAlpha(std::clamp(1.0f - d, 0.0f, 1.0f)));
        }
    }
    t->apply();
    return Sprite::create(t);
}

TEST_F(ParticleSystemTest, TheSameSeedDrawsTheSamePixelsAndAnotherSeedDoesNot) {
    const auto sprite = dotSprite();
    auto run = [&](std::uint32_t seed) {
        ParticleSystem& ps = make([&](ParticleSystem& p) {
            p.sprite = sprite;
            p.rateOverTime = 60;
            p.bursts = {{0.0f, 20, 1, 0.01f}};
            p.startLifetime = {0.5f, 2.0f};
            p.startSpeed = {50, 200};
            p.startSize = {8, 24};
            p.startRotation = {0, 360};
            p.rotationSpeed = {-90, 90};
            p.startColor = {Color{1, 0.2f, 0.2f}, Color{0.2f, 0.4f, 1}};
            p.spreadAngle = 60;
            p.gravity = 80;
            p.shapeSize = {200, 20};
            p.randomSeed = seed;
        });
        frames(45);
        auto picture = ui.render();
        destroyImmediate(ps.gameObject());
        return picture;
    };
    const auto a = run(11);
    const auto b = run(11);
    const auto c = run(12);
    const std::size_t bytes = 720u * 1280u * 4u;
    EXPECT_EQ(std::memcmp(a->data(), b->data(), bytes), 0);
    EXPECT_NE(std::memcmp(a->data(), c->data(), bytes), 0);
    int lit = 0;
    for (int y = 0; y < 1280; y += 4) {
        for (int x = 0; x < 720; x += 4) {
            lit += a->getPixel(x, y).r > 0.05f ? 1 : 0;
        }
    }
    EXPECT_GT(lit, 100) << "the particles were drawn";
}

TEST_F(ParticleSystemTest, AllocatesNothingPerFrameOnceWarmedUp) {
    ParticleSystem& ps = make([](ParticleSystem& p) {
        p.sprite = dotSprite();
        p.setMaxParticles(400);
        p.rateOverTime = 300;
        p.startLifetime = {0.8f, 1.2f};
        p.bursts = {{0.5f, 40, 100, 0.5f}};
        p.startSpeed = {50, 150};
        p.spreadAngle = 180;
        p.gravity = 50;
        p.duration = 2.0f;
    });
    auto target = Texture::create(720, 1280);
    for (int i = 0; i < 60; ++i) {
        ui.frame();
        ui.camera->render(*target);
    }
    ASSERT_GT(ps.particleCount(), 250);
    allocations = 0;
    countAllocations = true;
    for (int i = 0; i < 90; ++i) {  // across cycle ends, bursts and expiries
        ui.frame();
        ui.camera->render(*target);
    }
    countAllocations = false;
    EXPECT_EQ(allocations.load(), 0);
}

class ParticleSystemPrefabTest : public ParticleSystemTest {
  protected:
    ParticleSystemPrefabTest() {
        registerTypes();
        assets->add<Sprite>("dot.png", dotSprite());
    }
    static std::string prefab(const std::string& fields) {
        return R"({"name": "Confetti", "components": [{"type": "ParticleSystem", "fields": )" +
               fields + "}]}";
    }
    std::shared_ptr<PrefabMemoryAssets> assets = std::make_shared<PrefabMemoryAssets>();
};

TEST_F(ParticleSystemPrefabTest, LoadsEveryFieldFromAPrefab) {
    const std::string json = prefab(R"({
        "sprite": "dot.png", "maxParticles": 64, "randomSeed": 42, "duration": 2,
        "looping": false, "startLifetime": [1, 2], "startSpeed": 120, "startSize": [10, 30],
        "startRotation": [0, 180], "rotationSpeed": 45, "startColor": ["#FF0000", [0, 0, 1, 1]],
        "gravity": 9.5, "simulationSpeed": 1.5, "rateOverTime": 12,
        "bursts": [{"time": 0, "count": 5}, {"time": 1, "count": 3, "cycles": 2, "interval": 0.5}],
        "shapeSize": [100, 10], "emitAngle": 270, "spreadAngle": 15, "color": "#00FF00"})");
    Object& o = Prefab::fromString(json, "confetti.json", assets).instantiate(ui.canvasObject);
    auto* ps = o.getComponent<ParticleSystem>();
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->sprite->texture->width(), 16);
    EXPECT_EQ(ps->maxParticles(), 64);
    EXPECT_EQ(ps->main().maxParticles(), 64);
    EXPECT_EQ(ps->randomSeed, 42u);
    EXPECT_EQ(ps->duration, 2.0f);
    EXPECT_FALSE(ps->looping);
    EXPECT_EQ(ps->startLifetime.min, 1.0f);
    EXPECT_EQ(ps->startLifetime.max, 2.0f);
    EXPECT_EQ(ps->startSpeed.min, 120.0f);
    EXPECT_EQ(ps->startSpeed.max, 120.0f);
    EXPECT_EQ(ps->startColor.min, (Color{1, 0, 0, 1}));
    EXPECT_EQ(ps->startColor.max, (Color{0, 0, 1, 1}));
    EXPECT_EQ(ps->rotationSpeed.max, 45.0f);
    EXPECT_EQ(ps->gravity, 9.5f);
    EXPECT_EQ(ps->simulationSpeed, 1.5f);
    ASSERT_EQ(ps->bursts.size(), 2u);
    EXPECT_EQ(ps->bursts[1].cycles, 2);
    EXPECT_EQ(ps->bursts[1].interval, 0.5f);
    EXPECT_EQ(ps->shapeSize, (Vector2{100, 10}));
    EXPECT_EQ(ps->emitAngle, 270.0f);
    EXPECT_EQ(ps->color, (Color{0, 1, 0, 1}));
    EXPECT_TRUE(ps->isPlaying()) << "plays on awake";
    ui.frame();
    EXPECT_EQ(ps->particleCount(), 5);

    const Registry::TypeInfo* type = Registry::instance().find("ParticleSystem");
    ASSERT_NE(type, nullptr);
    ASSERT_NE(type->findField("simulationSpeed"), nullptr);
    EXPECT_TRUE(type->findField("simulationSpeed")->setFloat) << "animation curves can drive it";
    EXPECT_TRUE(Registry::instance().call(*ps, "pause"));
    EXPECT_TRUE(ps->isPaused());
}

TEST_F(ParticleSystemPrefabTest, ABadValueNamesItsJsonPath) {
    struct Case {
        const char* name;
        std::string fields;
        const char* path;
        const char* reason;
    };
    const Case cases[] = {
        {"negative pool size", R"({"maxParticles": -1})", "/components/0/fields/maxParticles",
         "from 0 to 100000"},
        {"speed as a word", R"({"startSpeed": "fast"})", "/components/0/fields/startSpeed",
         "a number or [min, max]"},
        {"range of three", R"({"startSize": [1, 2, 3]})", "/components/0/fields/startSize",
         "[min, max]"},
        {"burst without a count", R"({"bursts": [{"time": 1}]})", "/components/0/fields/bursts",
         "a burst"},
        {"unknown burst key", R"({"bursts": [{"count": 3, "when": 1}]})",
         "/components/0/fields/bursts", "unknown burst key \"when\""},
        {"negative burst count", R"({"bursts": [{"count": -3}]})", "/components/0/fields/bursts",
         "count >= 0"},
        {"fractional seed", R"({"randomSeed": 1.5})", "/components/0/fields/randomSeed",
         "whole number"},
        {"missing sprite", R"({"sprite": "nope.png"})", "/components/0/fields/sprite", "nope.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            Prefab::fromString(prefab(c.fields), "confetti.json", assets)
                .instantiate(ui.canvasObject);
            ADD_FAILURE() << "expected a PrefabError";
        } catch (const PrefabError& e) {
            EXPECT_EQ(e.file(), "confetti.json");
            EXPECT_EQ(e.jsonPath(), c.path) << e.what();
            EXPECT_NE(e.reason().find(c.reason), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace eng::render
