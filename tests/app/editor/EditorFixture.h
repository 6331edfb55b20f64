#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/editor/FetchServerData.h"
#include "app/foundation/Const.h"
#include "engine/platform/RecordingToastService.h"
#include "engine/platform/Services.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Input.h"
#include "tests/app/catalogue/CatalogueFixture.h"
#include "tests/app/catalogue/ZipFixture.h"
#include "tests/app/editor/ThemeFixture.h"
#include "tests/support/AppTestEnvironment.h"
#include "tests/support/LocalHttpServer.h"

namespace zorvik::testing {

// The real main scene, started offline, with templates and theme bundles written on the device
// by the test and opened the way a template tile hands them to the editor.
class EditorTest : public ::testing::Test {
  public:
    void SetUp() override {
        const std::string closed =
            "http://127.0.0.1:" + std::to_string(eng::testing::LocalHttpServer::closedPort()) + "/";
        driver_ = &env_.start(closed, closed);
        ASSERT_TRUE(env_.runStartup());
        driver_->frames(3);
    }

    FetchServerData& controller() { return *FetchServerData::_instance; }
    eng::testing::FrameDriver& driver() { return *driver_; }
    std::string root() const { return Const::appDataStorePath; }
    std::string templateFolder(const std::string& name) const {
        return root() + "/00HomeData_Video/" + name + "/";
    }

    static void writeFile(const std::filesystem::path& file, const std::string& bytes) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }

    // A downloaded template: its description, song and lyrics file (none when lyrics is empty).
    void writeTemplate(const std::string& name, const std::string& song, const std::string& lyrics,
                       const std::string& lyricsName = "lyrics.json") const {
        const nlohmann::json description = {
            {"MUSIC_CONTENT",
             {{{"music_json_file", CatalogueFixture::encryptValue(lyricsName)},
               {"music_mp3_file", CatalogueFixture::encryptValue("song.wav")}}}}};
        writeFile(templateFolder(name) + "system_log.json", description.dump());
        if (!song.empty()) {
            writeFile(templateFolder(name) + "song.wav", song);
        }
        if (!lyrics.empty()) {
            writeFile(templateFolder(name) + lyricsName, lyrics);
        }
    }
    void writeBundle(const std::string& bundle, const std::string& prefab,
                     const std::vector<std::pair<std::string, std::string>>& more = {}) const {
        std::vector<std::pair<std::string, std::string>> entries = {{"prefab.json", prefab}};
        entries.insert(entries.end(), more.begin(), more.end());
        writeFile(root() + "/magic/" + bundle, zipWith(entries));
    }
    void writeTheme(const std::string& bundle, const ThemeRecipe& recipe) const {
        writeFile(root() + "/magic/" + bundle, zipWith(themeEntries(bundle, recipe)));
    }

    // Hands the template to the editor and runs until it plays or the home screen is back.
    bool open(const std::string& name, const std::string& bundle) {
        controller().setVideoData(templateFolder(name), name + ".jpg", bundle, "0");
        return runUntil([this] { return playing() || homeShown(); });
    }
    // Frames until the condition holds; songs and bundles load on worker threads, so the limit
    // is real time.
    bool runUntil(const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            driver_->frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // A template with a song of songSeconds, lines ending at the given times, and a theme.
    bool openWith(const ThemeRecipe& recipe, double songSeconds,
                  const std::vector<std::pair<std::string, nlohmann::json>>& lines) {
        writeTemplate("t", toneWav(songSeconds), lyricsFile(lines));
        writeTheme("t_theme", recipe);
        return open("t", "t_theme");
    }

    bool playing() {
        const FetchServerData& c = controller();
        return c.videoEditingScreen->activeSelf() && c.playBtn && !c.playBtn->activeSelf() &&
               !c.loadingScreen->activeSelf();
    }
    bool homeShown() {
        const FetchServerData& c = controller();
        return c.mainScreen->activeSelf() && !c.loadingScreen->activeSelf();
    }
    eng::Object* theme() {
        const FetchServerData& c = controller();
        return c.themeBundleParent->childCount() > 0 ? &c.themeBundleParent->child(0) : nullptr;
    }
    static const std::vector<std::string>& toasts() {
        return dynamic_cast<eng::platform::RecordingToastService&>(eng::platform::Services::toast())
            .history();
    }
    void seconds(double s) { driver_->frames(static_cast<int>(std::lround(s * 30.0))); }

    // A finger down and up at the centre of the object, through the event system's raycast:
    // whatever lies on top there takes it.
    void tap(eng::Object& object) {
        const eng::RectTransform& rect = object.rectTransform();
        const eng::Vector2 world = rect.transformPoint(rect.rect().center());
        eng::Vector2 screen = world;
        if (const auto* camera = eng::ui::EventSystem::current()->eventCamera.get()) {
            screen = camera->worldToScreenPoint({world.x, world.y, 0.0f}).xy();
        }
        eng::ui::Input::beginFrame();
        eng::ui::Input::pointerDown(0, screen);
        driver_->frame();
        eng::ui::Input::beginFrame();
        eng::ui::Input::pointerUp(0, screen);
        driver_->frame();
        eng::ui::Input::beginFrame();
    }

  protected:
    AppTestEnvironment env_{"editor"};
    eng::testing::FrameDriver* driver_ = nullptr;
};

}  // namespace zorvik::testing
