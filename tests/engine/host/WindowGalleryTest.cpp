/*
 * Runs the desktop gallery picker inside a real WindowHost loop and checks who receives file drops
 * and the Back key. SetUp() builds a scene that fills the window with red and holds a key counter,
 * then run() creates the window and calls a test's steps at chosen frame numbers. Steps open a
 * pick or push SDL events, and the host handles these as its loop goes on. Answers gather in the
 * fixture, so the tests read them after run() has returned and before TearDown() unloads the
 * scene.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/host/WindowHost.h"
#include "engine/platform/QueuedGalleryPicker.h"
#include "engine/platform/Services.h"
#include "engine/platform/desktop/DesktopGalleryPicker.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageCodec.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"

namespace eng::host {
namespace {

namespace fs = std::filesystem;

// The app's own handling of the Back key, to see whether a key reached it.
class BackKeyWatch : public Component {
  public:
    int presses = 0;
    void Update() override {
        if (ui::Input::GetKeyDown(ui::Key::Escape)) {
            ++presses;
        }
    }
};

void pushDrop(const std::string& path) {
    SDL_Event event{};
    event.type = SDL_DROPFILE;
    // SDL_PushEvent copies the event but not the string it points to, so the path needs a heap
    // copy that outlives this function.
    event.drop.file = SDL_strdup(path.c_str());  // the host frees it, as with SDL's own drops
    SDL_PushEvent(&event);
}

void pushKey(SDL_Keycode key, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
}

// The real window loop under SDL's dummy video driver, with an app scene drawn by a camera.
class WindowGalleryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The driver has to be chosen before run() creates the window; the 1 replaces a value
        // already in the environment.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        pictures = fs::temp_directory_path() /
                   ("zorvik-window-gallery-" +
                    std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        fs::create_directories(pictures);
        auto t = render::Texture::create(8, 8);
        t->fill({0, 1, 0});
        const auto png = render::ImageCodec::encodePng(*t);
        // The temporary stream closes at the end of this statement, so the picture is complete on
        // disk before a window exists.
        std::ofstream(pictures / "green.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()),
                   static_cast<std::streamsize>(png.size()));
        setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
        SceneManager::reset();
        platform::Services::reset();
        Application::clearQuitRequest();
        Time::reset();
        SceneManager::registerScene("window-gallery", [this](Scene& scene) {
            Object& canvas = Object::create("Canvas", &scene.root());
            canvas.addComponent<ui::Canvas>();
            auto& app = Object::create("App", &canvas).addComponent<ui::Image>();
            app.rectTransform().setAnchors({0, 0}, {1, 1});
            app.rectTransform().setSizeDelta({});
            app.color = {1, 0, 0, 1};  // the app: all red
            // The scene owns the counter; this pointer is good until TearDown() unloads the scene.
            watch = &Object::create("EventSystem", &scene.root()).addComponent<BackKeyWatch>();
            watch->gameObject().addComponent<ui::EventSystem>();
            auto& camera = Object::create("Camera", &scene.root()).addComponent<render::Camera>();
            camera.root.reset(&canvas);
        });
        SceneManager::loadScene("window-gallery");
    }
    void TearDown() override {
        SceneManager::unloadAll();
        SceneManager::reset();
        platform::Services::reset();
        Application::clearQuitRequest();
        ui::Input::reset();
        unsetenv("XDG_PICTURES_DIR");
        fs::remove_all(pictures);
    }

    // Runs the window for frames, calling the step of a frame (if any) before it.
    void run(int frames, const std::map<int, std::function<void(WindowHost&)>>& steps) {
        WindowHost::Options options;
        options.frames = frames;
        FrameHooks hooks;
        // The hooks are moved into the window's constructor, before there is a host to point to,
        // so the lambda captures this variable by reference and it is filled in just before the
        // loop starts.
        WindowHost* host = nullptr;
        int frame = 0;
        hooks.beforeFrame.push_back([&] {
            // The lookup comes before the increment, so step 0 runs ahead of the first frame. A
            // step numbered at or beyond the frame count is not reached.
            if (auto step = steps.find(frame); step != steps.end()) {
                step->second(*host);
            }
            ++frame;
        });
        WindowHost window(options, std::move(hooks));
        host = &window;
        window.run();
        // Checked while the window still lives, because its picker is gone once this function
        // returns.
        EXPECT_NE(
            dynamic_cast<platform::DesktopGalleryPicker*>(&platform::Services::galleryPicker()),
            nullptr);
    }

    // The reference cast throws std::bad_cast when another picker is installed, so call this from
    // a step inside run().
    platform::DesktopGalleryPicker& gallery() {
        return dynamic_cast<platform::DesktopGalleryPicker&>(platform::Services::galleryPicker());
    }
    void pick() {
        gallery().pickImage({"Select a image", "image/*", -1},
                            [this](const std::string& path) { answers.push_back(path); });
    }

    fs::path pictures;
    BackKeyWatch* watch = nullptr;
    std::vector<std::string> answers;
};

TEST_F(WindowGalleryTest, GalleryIsDrawnOverTheAppAndAnsweredByADrop) {
    Color top;
    // The pick opens at frame 2 and has until frame 6 to be drawn; the drop pushed then has until
    // frame 8 to close it.
    run(12, {{2, [&](WindowHost&) { pick(); }},
             {6,
              [&](WindowHost& host) {
                  EXPECT_TRUE(gallery().isBusy());
                  // The title bar covers the app's red.
                  top = host.lastFrame()->getPixel(host.lastFrame()->width() / 2, 5);
                  pushDrop("/tmp/from the file manager.jpg");
              }},
             {8, [&](WindowHost&) { EXPECT_FALSE(gallery().isBusy()); }}});
    EXPECT_EQ(answers, std::vector<std::string>{"/tmp/from the file manager.jpg"});
    // The app alone would give a red of 1 here, so a value below one half means something was
    // drawn over it.
    EXPECT_LT(top.r, 0.5f);
    EXPECT_FALSE(
        dynamic_cast<platform::DesktopGalleryPicker*>(&platform::Services::galleryPicker()))
        << "the window's picker goes with the window";
}

TEST_F(WindowGalleryTest, DropWithNoPickOpenAnswersTheNextPick) {
    // The drop comes three frames before the pick, so its path has to be kept until there is a
    // request to answer.
    run(8,
        {{1, [&](WindowHost&) { pushDrop("/tmp/early.png"); }}, {4, [&](WindowHost&) { pick(); }}});
    EXPECT_EQ(answers, std::vector<std::string>{"/tmp/early.png"});
}

TEST_F(WindowGalleryTest, BackKeyCancelsThePickWithoutReachingTheApp) {
    // The release at frame 5 lets the press at frame 7 count as a new key down. The first press
    // closes the gallery, the second finds it closed and goes to the app.
    run(10, {{2, [&](WindowHost&) { pick(); }},
             {4, [&](WindowHost&) { pushKey(SDLK_ESCAPE, true); }},
             {5, [&](WindowHost&) { pushKey(SDLK_ESCAPE, false); }},
             {7, [&](WindowHost&) { pushKey(SDLK_ESCAPE, true); }},
             {8, [&](WindowHost&) { pushKey(SDLK_ESCAPE, false); }}});
    // A cancelled pick still calls back once, with an empty path.
    EXPECT_EQ(answers, std::vector<std::string>{""});
    EXPECT_EQ(watch->presses, 1) << "only the second press, with the gallery closed";
}

}  // namespace
}  // namespace eng::host
