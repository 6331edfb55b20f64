#include "engine/host/ScriptRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/host/HeadlessHost.h"
#include "engine/platform/Services.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace eng::host {
namespace {

// What the test scene's controls did.
struct Record {
    int okClicks = 0;
    int coveredClicks = 0;
    int activeCloseClicks = 0;
    int dialogAnswer = -1;
    float pinchDistance = 0.0f;
    int backPresses = 0;
};

// Watches two-finger touches and the Back key, and shows a late object after a delay.
class Watcher : public Component {
  public:
    Record* record = nullptr;
    Object* late = nullptr;
    float lateAfter = 0.4f;

    void Update() override {
        if (ui::Input::touchCount() == 2) {
            record->pinchDistance =
                (ui::Input::getTouch(0).position - ui::Input::getTouch(1).position).length();
        }
        if (ui::Input::GetKeyDown(ui::Key::Escape)) {
            ++record->backPresses;
        }
        if (late != nullptr && Time::time() >= lateAfter) {
            late->setActive(true);
        }
    }
};

// Places a rect from the top-left of its parent, y down, as one reads the screen.
Object& place(const char* name, Object& parent, float x, float y, float w, float h) {
    Object& o = Object::create(name, &parent);
    RectTransform& r = o.rectTransform();
    r.setAnchors({0, 1}, {0, 1});
    r.setSizeDelta({w, h});
    r.setAnchoredPosition({x + w / 2, -(y + h / 2)});
    return o;
}

ui::Button& button(const char* name, Object& parent, float x, float y, std::function<void()> act) {
    Object& o = place(name, parent, x, y, 200, 100);
    o.addComponent<ui::Image>().color = {0.2f, 0.4f, 0.9f, 1.0f};
    auto& b = o.addComponent<ui::Button>();
    b.onClick.addListener(std::move(act));
    return b;
}

class ScriptRunnerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SceneManager::reset();
        platform::Services::reset();
        Application::clearQuitRequest();
        Time::reset();
        SceneManager::registerScene("script-test", [this](Scene& scene) { build(scene); });
        host = std::make_unique<HeadlessHost>(HeadlessHost::Options{}, FrameHooks{});
        runner = std::make_unique<ScriptRunner>(*host);
        SceneManager::loadScene("script-test");
    }

    void TearDown() override {
        runner.reset();
        SceneManager::unloadAll();
        SceneManager::reset();
        platform::Services::reset();
        Application::clearQuitRequest();
        ui::Input::reset();
    }

    void build(Scene& scene) {
        Object& canvas = Object::create("Canvas", &scene.root());
        canvas.addComponent<ui::Canvas>();
        button("Ok", canvas, 0, 0, [this] {
            ++record.okClicks;
            Log::log("ok tapped");
        });
        button("Covered", canvas, 0, 200, [this] { ++record.coveredClicks; });
        place("Cover", canvas, 50, 150, 300, 200).addComponent<ui::Image>().color = Color::white();
        button("Ask", canvas, 400, 0, [this] {
            platform::Services::dialog().show(
                {"Delete video?", "It cannot be undone.", {"Cancel", "Delete"}, [this](int index) {
                     record.dialogAnswer = index;
                 }});
        });
        button("Toaster", canvas, 400, 200,
               [] { platform::Services::toast().show("Saved to gallery"); });
        button("Quitter", canvas, 400, 400, [] { Application::quit(); });

        Object& popup = place("Popup", canvas, 0, 500, 720, 300);
        popup.setActive(false);
        button("Close", popup, 0, 0, [] {});
        button("Close", canvas, 400, 600, [this] { ++record.activeCloseClicks; });

        Object& faded = place("Faded", canvas, 0, 900, 300, 100);
        faded.addComponent<ui::CanvasGroup>().alpha = 0.0f;
        place("Ghost", faded, 0, 0, 100, 100).addComponent<ui::Image>();

        Object& field = place("Field", canvas, 0, 1000, 400, 80);
        field.addComponent<ui::Image>();
        Object& label = place("Label", field, 0, 0, 400, 80);
        auto& text = label.addComponent<ui::Text>();
        text.raycastTarget = false;
        field.addComponent<ui::InputField>().textComponent.reset(&text);

        addSlider(canvas, "Across", ui::Slider::Direction::LeftToRight, 320, 1100, 400, 40);
        addSlider(canvas, "Upright", ui::Slider::Direction::BottomToTop, 660, 700, 40, 400);

        Object& late = place("Late", canvas, 0, 1200, 100, 50);
        late.setActive(false);
        Object& system = Object::create("EventSystem", &scene.root());
        system.addComponent<ui::EventSystem>();
        auto& watcher = system.addComponent<Watcher>();
        watcher.record = &record;
        watcher.late = &late;
    }

    static void addSlider(Object& canvas, const char* name, ui::Slider::Direction direction,
                          float x, float y, float w, float h) {
        Object& o = place(name, canvas, x, y, w, h);
        o.addComponent<ui::Image>();
        auto& slider = o.addComponent<ui::Slider>();
        slider.direction = direction;
        slider.setValueWithoutNotify(0.5f);
    }

    ScriptRunner::Result run(const std::string& text) {
        return runner->run(Script::fromString(text, "t.script"));
    }

    template <typename T>
    T& component(const char* path) {
        Object* o = SceneManager::activeScene()->findByPath(path);
        EXPECT_NE(o, nullptr) << path;
        return *o->getComponent<T>();
    }

    Record record;
    std::unique_ptr<HeadlessHost> host;
    std::unique_ptr<ScriptRunner> runner;
};

TEST_F(ScriptRunnerTest, TapsGoThroughTheEventSystem) {
    const auto result = run("tap /Canvas/Ok\nexpect-log \"ok tapped\"\ntap //Close\n");
    EXPECT_EQ(result.exitCode, 0) << result.message;
    EXPECT_EQ(record.okClicks, 1);
    // //Close is the first active object of that name, not the one in the hidden popup.
    EXPECT_EQ(record.activeCloseClicks, 1);
}

TEST_F(ScriptRunnerTest, CoveredAndHiddenControlsCannotBeTapped) {
    struct Case {
        const char* line;
        const char* message;
    };
    const Case cases[] = {
        {"tap /Canvas/Covered", "t.script:1: tap /Canvas/Covered: covered by /Canvas/Cover"},
        {"tap /Canvas/Popup/Close",
         "t.script:1: tap /Canvas/Popup/Close: not shown (/Canvas/Popup is inactive)"},
        {"tap /Canvas/Faded/Ghost",
         "t.script:1: tap /Canvas/Faded/Ghost: not shown (faded out (alpha 0 at /Canvas/Faded))"},
        {"tap /Canvas/Field/Label",
         "t.script:1: tap /Canvas/Field/Label: it takes no pointers; the finger would land on "
         "/Canvas/Field"},
        {"tap /Canvas/Nope",
         "t.script:1: tap /Canvas/Nope: no such object (/Canvas has no child \"Nope\")"},
    };
    for (const Case& c : cases) {
        const auto result = run(c.line);
        EXPECT_EQ(result.exitCode, 1) << c.line;
        EXPECT_EQ(result.message, c.message);
    }
    EXPECT_EQ(record.coveredClicks, 0);
}

TEST_F(ScriptRunnerTest, WaitUntilSaysWhatItWaitedForAndWhatItSaw) {
    struct Case {
        const char* line;
        int exitCode;
        const char* seen;  // fragment of the failure message
    };
    const Case cases[] = {
        {"wait-until /Canvas/Popup shown 0.5", 1,
         "/Canvas/Popup shown 0.5: waited 0.5 s; it is hidden: inactive"},
        {"wait-until //Popup exists 0.2", 1, "it is gone: no active object named \"Popup\""},
        {"wait-until /Canvas/Missing/X exists 0.1", 1, "gone: /Canvas has no child \"Missing\""},
        {"wait-until /Canvas/Faded/Ghost shown 0.1", 1,
         "hidden: faded out (alpha 0 at /Canvas/Faded)"},
        {"wait-until /Canvas/Ok gone 0.1", 1, "it is shown at /Canvas/Ok"},
        {"wait-until /Canvas/Faded/Ghost hidden 0", 0, ""},
        {"wait-until /Canvas/Popup exists 0", 0, ""},
        {"wait-until /Canvas/Nope gone 0", 0, ""},
    };
    for (const Case& c : cases) {
        const auto result = run(c.line);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.line << ": " << result.message;
        EXPECT_NE(result.message.find(c.seen), std::string::npos) << result.message;
    }
}

TEST_F(ScriptRunnerTest, WaitUntilRunsFramesUntilTheConditionHoldsOrTimeIsUp) {
    // 0.4 s on a 1/30 s clock: the late object appears on the twelfth frame.
    auto result = run("wait-until //Late shown 0.2");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(Time::frameCount(), 6);
    result = run("wait-until //Late shown 1");
    EXPECT_EQ(result.exitCode, 0) << result.message;
    EXPECT_EQ(Time::frameCount(), 12);
}

TEST_F(ScriptRunnerTest, DialogButtonsArePressedByLabel) {
    auto result = run("tap /Canvas/Ask\ndialog Maybe");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.message,
              "t.script:2: dialog \"Maybe\": the dialog \"Delete video?\" has no such button "
              "(buttons: \"Cancel\", \"Delete\")");
    result = run("dialog Delete\ndialog Delete");
    EXPECT_EQ(record.dialogAnswer, 1);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.message, "t.script:2: dialog \"Delete\": no dialog is shown");
}

TEST_F(ScriptRunnerTest, ExpectToastMatchesEachToastOnce) {
    auto result = run("expect-toast Saved");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.message.find("no toast was shown"), std::string::npos) << result.message;
    result = run("tap /Canvas/Toaster\nexpect-toast \"to gallery\"\nexpect-toast Saved");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.message,
              "t.script:3: expect-toast \"Saved\": no such toast (none shown since the last "
              "match)");
}

TEST_F(ScriptRunnerTest, ExpectShareMatchesTextOrFileOfEachRequestOnce) {
    auto result = run("expect-share free");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.message,
              "t.script:1: expect-share \"free\": no such share request (nothing was shared)");

    platform::Services::shareSheet().share({.text = "Get free Zorvik App", .subject = "Share"});
    platform::Services::shareSheet().share({.text = "My video", .file = "/videos/clip.mp4"});
    result = run("expect-share \"free Zorvik\"\nexpect-share clip.mp4\nexpect-share free");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.message,
              "t.script:3: expect-share \"free\": no such share request (none since the last "
              "match)");

    platform::Services::shareSheet().share({.text = "Get free Zorvik App"});
    EXPECT_EQ(run("expect-share free").exitCode, 0);
}

TEST_F(ScriptRunnerTest, ExpectLogReportsTheLatestLines) {
    Log::log("catalogue ready");
    const auto result = run("expect-log ready\nexpect-log ready");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.message.find("t.script:2: expect-log \"ready\": not logged"),
              std::string::npos)
        << result.message;
}

TEST_F(ScriptRunnerTest, ExpectTextReadsTheCurrentTextOfATextElement) {
    component<ui::Text>("/Canvas/Field/Label").setText("The light comes low");
    struct Case {
        const char* script;
        int exitCode;
        const char* message;
    };
    for (const Case& c : {
             Case{"expect-text /Canvas/Field/Label \"light comes\"", 0, ""},
             Case{"expect-text /Canvas/Field/Label dark", 1,
                  "t.script:1: expect-text /Canvas/Field/Label \"dark\": it shows \"The light "
                  "comes low\""},
             Case{"expect-text /Canvas/Ok light", 1,
                  "t.script:1: expect-text /Canvas/Ok: not a text element"},
             Case{"expect-text /Canvas/Nowhere light", 1,
                  "t.script:1: expect-text /Canvas/Nowhere: no such object"},
         }) {
        const auto result = run(c.script);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.script << ": " << result.message;
        EXPECT_TRUE(result.message.starts_with(c.message)) << result.message;
    }
}

TEST_F(ScriptRunnerTest, TypeEditsTheTappedField) {
    const auto result = run("type /Canvas/Field \"héllo wörld\"");
    EXPECT_EQ(result.exitCode, 0) << result.message;
    EXPECT_EQ(component<ui::InputField>("/Canvas/Field").text(), "héllo wörld");
    EXPECT_EQ(run("type /Canvas/Ok x").message, "t.script:1: type /Canvas/Ok: not an input field");
}

TEST_F(ScriptRunnerTest, DragsMoveByScreenPixelsWithYDownwards) {
    // Each slider starts at 0.5; 100 pixels is a quarter of its 400-pixel track.
    const auto result = run("drag /Canvas/Across 100 0\ndrag /Canvas/Upright 0 -100");
    EXPECT_EQ(result.exitCode, 0) << result.message;
    EXPECT_NEAR(component<ui::Slider>("/Canvas/Across").value(), 0.75f, 0.01f);
    EXPECT_NEAR(component<ui::Slider>("/Canvas/Upright").value(), 0.75f, 0.01f);
}

TEST_F(ScriptRunnerTest, PinchSpreadsTwoFingersByTheFactor) {
    const auto result = run("pinch /Canvas/Ok 1.5");
    EXPECT_EQ(result.exitCode, 0) << result.message;
    EXPECT_NEAR(record.pinchDistance, ScriptRunner::kPinchStartDistance * 1.5f, 0.5f);
}

TEST_F(ScriptRunnerTest, BackKeyIsPressedOnce) {
    EXPECT_EQ(run("key back").exitCode, 0);
    EXPECT_EQ(record.backPresses, 1);
}

TEST_F(ScriptRunnerTest, PicksAreQueuedForTheGallery) {
    EXPECT_EQ(run("pick /photos/a.jpg").exitCode, 0);
    std::string picked;
    platform::Services::galleryPicker().pickImage([&](const std::string& p) { picked = p; });
    EXPECT_EQ(picked, "/photos/a.jpg");
}

TEST_F(ScriptRunnerTest, ScreenshotWritesTheRenderedFrame) {
    const auto file = std::filesystem::path(::testing::TempDir()) / "script-runner-shot.png";
    std::filesystem::remove(file);
    const auto result = run("screenshot " + file.string());
    ASSERT_EQ(result.exitCode, 0) << result.message;
    const auto decoded = render::ImageCodec::decodeFile(file);
    ASSERT_TRUE(decoded) << decoded.error;
    EXPECT_EQ(decoded.texture->width(), 720);
    const Color ok = decoded.texture->getPixel(100, 50);  // the Ok button
    EXPECT_NEAR(ok.b, 0.9f, 0.02f);
    EXPECT_NEAR(ok.r, 0.2f, 0.02f);
    const Color background = decoded.texture->getPixel(600, 1250);
    EXPECT_NEAR(background.r + background.g + background.b, 0.0f, 0.02f);
}

TEST_F(ScriptRunnerTest, QuitEndsTheScriptAndAnAppQuitFailsTheRest) {
    EXPECT_EQ(run("quit\ntap /Canvas/Covered").exitCode, 0);
    const auto result = run("tap /Canvas/Quitter\ntap /Canvas/Ok");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.message, "t.script:2: the app quit before this command");
    EXPECT_EQ(record.okClicks, 0);
}

}  // namespace
}  // namespace eng::host

namespace eng::host {
namespace {

// wait-idle runs frames while the host reports background work, and fails with the limit.
TEST(ScriptRunnerWaitIdle, WaitsForBackgroundWorkAndSaysWhenItDoesNotEnd) {
    struct Case {
        int busyFrames;  // -1: never idle
        const char* line;
        int exitCode;
    };
    const Case cases[] = {{0, "wait-idle 1", 0}, {5, "wait-idle 5", 0}, {-1, "wait-idle 0.05", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Time::reset();
        SceneManager::reset();
        SceneManager::registerScene("idle-test", [](Scene&) {});
        int checks = 0;
        FrameHooks hooks;
        hooks.ioPending = [&] { return c.busyFrames < 0 || checks++ < c.busyFrames; };
        hooks.waitForIo = [](int) {};
        HeadlessHost host(HeadlessHost::Options{}, std::move(hooks));
        ScriptRunner runner(host);
        SceneManager::loadScene("idle-test");
        const long before = Time::frameCount();
        const auto result = runner.run(Script::fromString(c.line, "t.script"));
        EXPECT_EQ(result.exitCode, c.exitCode) << result.message;
        if (c.exitCode == 0) {
            EXPECT_GE(Time::frameCount() - before, c.busyFrames / 2 + 1) << "one frame after it";
        } else {
            EXPECT_NE(
                result.message.find(
                    "t.script:1: wait-idle 0.05: waited 0.05 s; background work is still running"),
                std::string::npos)
                << result.message;
        }
        host.stop();
        SceneManager::reset();
    }
}

}  // namespace
}  // namespace eng::host

namespace eng::host {
namespace {

TEST_F(ScriptRunnerTest, ExpectImageChecksThePicturesSizeAndMainColour) {
    Object& canvas = *SceneManager::activeScene()->findByPath("/Canvas");
    auto red = render::Texture::create(40, 20);
    red->fill({0.9f, 0.1f, 0.1f, 1.0f});
    for (int x = 0; x < 12; ++x) {
        red->setPixel(x, 3, Color::white());  // a marker does not change the main colour
    }
    red->apply();
    place("Picture", canvas, 0, 0, 40, 20).addComponent<ui::Image>().setTexture(red);
    struct Case {
        const char* line;
        const char* failure;  // fragment of the message; null: passes
    };
    const Case cases[] = {
        {"expect-image /Canvas/Picture 40 20 #E61A1A", nullptr},
        {"expect-image /Canvas/Picture 40 21 #E61A1A", "its picture is 40 x 20, not 40 x 21"},
        {"expect-image /Canvas/Picture 40 20 #1A33E6", "is mostly #"},
        {"expect-image /Canvas/Ok 40 20 #E61A1A", "it shows no picture"},
        {"expect-image /Canvas/Field/Label 1 1 #000000", "not an image element"},
        {"expect-textures-marked", "no mark-textures before it"},
        {"mark-textures\nexpect-textures-marked", nullptr},
    };
    for (const Case& c : cases) {
        const auto result = run(c.line);
        if (c.failure == nullptr) {
            EXPECT_EQ(result.exitCode, 0) << c.line << ": " << result.message;
        } else {
            EXPECT_EQ(result.exitCode, 1) << c.line;
            EXPECT_NE(result.message.find(c.failure), std::string::npos) << result.message;
        }
    }
}

}  // namespace
}  // namespace eng::host
