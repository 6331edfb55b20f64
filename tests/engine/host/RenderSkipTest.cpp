#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/RenderInvalidation.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/host/FrameChangeWatch.h"
#include "engine/host/WindowHost.h"
#include "engine/platform/Services.h"
#include "engine/render/Graphic.h"
#include "engine/render/Painter.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/Text.h"

namespace eng::host {
namespace {

// A drawn square that counts the frames it was really drawn into (not the recording walks).
class CountingGraphic : public render::Graphic {
  public:
    int drawn = 0;

  protected:
    void render(render::Painter& painter) override {
        if (!painter.recording()) {
            ++drawn;
        }
        painter.fillRect(rectTransform().rect(), drawColor());
    }
};

class RenderSkipTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SceneManager::reset();
        platform::Services::reset();
        Application::clearQuitRequest();
        Time::reset();
        SceneManager::registerScene("render-skip", [this](Scene& scene) { build(scene); });
        SceneManager::loadScene("render-skip");
    }

    void TearDown() override {
        SceneManager::unloadAll();
        SceneManager::reset();
        platform::Services::reset();
        Application::clearQuitRequest();
        ui::Input::reset();
    }

    void build(Scene& scene) {
        canvas = &Object::create("Canvas", &scene.root());
        canvas->addComponent<ui::Canvas>();
        Object& groupObject = Object::create("Group", canvas);
        group = &groupObject.addComponent<ui::CanvasGroup>();
        Object& boxObject = Object::create("Box", &groupObject);
        box = &boxObject.addComponent<ui::Image>();
        box->type = ui::Image::Type::Filled;
        Object& photoObject = Object::create("Photo", canvas);
        photoTexture = render::Texture::create(64, 64);
        photo = &photoObject.addComponent<ui::Image>();
        photo->setTexture(photoTexture);
        Object& lineObject = Object::create("Line", canvas);
        lineObject.rectTransform().setSizeDelta({400, 60});
        line = &lineObject.addComponent<ui::Text>();
        line->text = "first line";
        Object& counterObject = Object::create("Counter", canvas);
        counter = &counterObject.addComponent<CountingGraphic>();
    }

    Object* canvas = nullptr;
    ui::CanvasGroup* group = nullptr;
    ui::Image* box = nullptr;
    ui::Image* photo = nullptr;
    std::shared_ptr<render::Texture> photoTexture;
    ui::Text* line = nullptr;
    CountingGraphic* counter = nullptr;
};

TEST_F(RenderSkipTest, SettersRaiseTheFlagOnlyWhenTheyChangeSomething) {
    RectTransform& r = box->rectTransform();
    Object& boxObject = box->gameObject();
    struct Case {
        const char* what;
        std::function<void()> change;
        bool raises;
    };
    const Case cases[] = {
        {"anchored position",
         [&] {
             r.setAnchoredPosition({5, 6});
         },
         true},
        {"the same anchored position",
         [&] {
             r.setAnchoredPosition({5, 6});
         },
         false},
        {"size",
         [&] {
             r.setSizeDelta({30, 40});
         },
         true},
        {"anchors",
         [&] {
             r.setAnchors({0, 0}, {1, 1});
         },
         true},
        {"pivot",
         [&] {
             r.setPivot({0, 0});
         },
         true},
        {"offset",
         [&] {
             r.setOffsetMin({-3, -3});
         },
         true},
        {"local position",
         [&] {
             r.setLocalPosition({1, 2, 0});
         },
         true},
        {"scale",
         [&] {
             r.setLocalScale({1.2f, 1.2f, 1});
         },
         true},
        {"the same scale",
         [&] {
             r.setLocalScale({1.2f, 1.2f, 1});
         },
         false},
        {"rotation",
         [&] {
             r.setLocalEulerAngles({0, 0, 15});
         },
         true},
        {"hidden", [&] { boxObject.setActive(false); }, true},
        {"hidden again", [&] { boxObject.setActive(false); }, false},
        {"shown", [&] { boxObject.setActive(true); }, true},
        {"child added", [&] { Object::create("Extra", &boxObject); }, true},
        {"moved to another parent", [&] { boxObject.setParent(canvas); }, true},
        {"sibling order", [&] { boxObject.setAsFirstSibling(); }, true},
        {"child destroyed", [&] { destroyImmediate(*boxObject.find("Extra")); }, true},
        {"texture", [&] { photo->setTexture(render::Texture::create(8, 8)); }, true},
        {"text", [&] { line->setText("second line"); }, true},
        {"the same text", [&] { line->setText("second line"); }, false},
    };
    for (const Case& c : cases) {
        RenderInvalidation::clear();
        c.change();
        EXPECT_EQ(RenderInvalidation::isRaised(), c.raises) << c.what;
    }
}

TEST_F(RenderSkipTest, WatchSeesEveryVisibleChangeAndNothingElse) {
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    // Fields written directly raise nothing; the watch finds them by what would be drawn.
    const Case cases[] = {
        {"colour field",
         [&] {
             box->color = {1, 0, 0, 1};
         }},
        {"fill amount field", [&] { box->fillAmount = 0.5f; }},
        {"group alpha field", [&] { group->alpha = 0.4f; }},
        {"text field", [&] { line->text = "written directly"; }},
        {"texture pixels", [&] { photoTexture->fill(Color::white()); }},
        {"graphic disabled", [&] { box->setEnabled(false); }},
        {"position setter",
         [&] {
             photo->rectTransform().setAnchoredPosition({40, 0});
         }},
        {"flag raised by hand", [] { RenderInvalidation::raise(); }},
    };
    FrameChangeWatch watch;
    ASSERT_TRUE(watch.needsRender(720, 1280));  // nothing drawn yet
    watch.rendered();
    EXPECT_FALSE(RenderInvalidation::isRaised()) << "a drawn frame clears the flag";
    for (const Case& c : cases) {
        EXPECT_FALSE(watch.needsRender(720, 1280)) << "before " << c.what;
        c.change();
        EXPECT_TRUE(watch.needsRender(720, 1280)) << c.what;
        watch.rendered();
    }
    EXPECT_TRUE(watch.needsRender(360, 640)) << "another frame size";
}

// The real window loop under SDL's dummy video driver (no display needed).
class WindowRenderSkipTest : public RenderSkipTest {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        RenderSkipTest::SetUp();
    }

    // Runs frames, calling perFrame before each; returns how often the scene was drawn.
    int runWindow(int frames, const std::function<void(int)>& perFrame, int* drawnAtFrame10) {
        WindowHost::Options options;
        options.frames = frames;
        FrameHooks hooks;
        int frame = 0;
        hooks.beforeFrame.push_back([&] {
            if (frame == 10 && drawnAtFrame10 != nullptr) {
                *drawnAtFrame10 = counter->drawn;
            }
            perFrame(frame++);
        });
        WindowHost window(options, std::move(hooks));
        EXPECT_EQ(window.run(), frames);
        EXPECT_EQ(frame, frames) << "the frame logic runs every frame";
        EXPECT_EQ(window.framesDrawn(), counter->drawn);
        return counter->drawn;
    }
};

TEST_F(WindowRenderSkipTest, IdleWindowStopsDrawingAndChangesDrawEveryFrame) {
    int drawnAtFrame10 = -1;
    const int idle = runWindow(
        40, [](int) {}, &drawnAtFrame10);
    EXPECT_GE(idle, 1);
    EXPECT_EQ(idle, drawnAtFrame10) << "no frame drawn in the last 30 idle frames";

    struct Case {
        const char* what;
        std::function<void(int)> perFrame;
    };
    const Case cases[] = {
        {"a colour field animated",
         [&](int f) {
             box->color = {0.02f * f, 0, 0, 1};
         }},
        {"a position animated",
         [&](int f) {
             photo->rectTransform().setAnchoredPosition({static_cast<float>(f), 0});
         }},
    };
    for (const Case& c : cases) {
        counter->drawn = 0;
        EXPECT_EQ(runWindow(20, c.perFrame, nullptr), 20) << c.what;
    }
}

}  // namespace
}  // namespace eng::host
