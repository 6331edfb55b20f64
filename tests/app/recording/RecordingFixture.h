#pragma once

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "app/MainScene.h"
#include "app/editor/FetchServerData.h"
#include "app/foundation/Const.h"
#include "app/recording/VideoCreation.h"
#include "app/recording/VideoRecord.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Object.h"
#include "engine/core/SceneManager.h"
#include "engine/host/HeadlessHost.h"
#include "engine/media/MediaEvents.h"
#include "engine/net/Network.h"
#include "engine/platform/RecordingToastService.h"
#include "engine/platform/Services.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "tests/app/catalogue/CatalogueFixture.h"
#include "tests/app/catalogue/ZipFixture.h"
#include "tests/app/editor/ThemeFixture.h"
#include "tests/support/AppTestEnvironment.h"
#include "tests/support/LocalHttpServer.h"

namespace zorvik::testing {

namespace fs = std::filesystem;

// The real main scene on the real headless host (fixed-step clock, offline audio, media events
// polled every frame), started offline, with a template written on the device by the test.
class RecordingTest : public ::testing::Test {
  public:
    static constexpr double kSongSeconds = 2.0;

    void SetUp() override {
        const std::string closed =
            "http://127.0.0.1:" + std::to_string(eng::testing::LocalHttpServer::closedPort()) + "/";
        Const::configure(closed, closed);
        eng::SceneManager::reset();
        eng::SceneManager::registerScene(kMainSceneName, buildMainScene);
        eng::host::FrameHooks hooks;
        hooks.beforeFrame.emplace_back([] {
            eng::net::Network::poll();
            eng::media::MediaEvents::poll();
        });
        hooks.afterFrame.emplace_back([] { eng::audio::AudioEngine::renderFrame(); });
        host_ = makeHost(std::move(hooks));
        ASSERT_TRUE(host_);
        eng::SceneManager::loadScene(kMainSceneName);
        ASSERT_TRUE(runUntil(&AppTestEnvironment::startupWorkDone));
        VideoRecord::localNow = [] { return std::chrono::system_clock::now(); };
    }
    void TearDown() override {
        eng::media::MediaEvents::shutdown();
        eng::SceneManager::unloadAll();
        host_.reset();
        eng::audio::AudioEngine::shutdown();
        VideoRecord::localNow = [] { return std::chrono::system_clock::now(); };
    }

    // The host the scene runs on: headless, with offline audio.
    virtual std::unique_ptr<eng::host::ScriptHost> makeHost(eng::host::FrameHooks hooks) {
        eng::audio::AudioEngine::startOffline(30);
        return std::make_unique<eng::host::HeadlessHost>(eng::host::HeadlessHost::Options{},
                                                         std::move(hooks));
    }

    FetchServerData& controller() { return *FetchServerData::_instance; }
    std::string root() const { return Const::appDataStorePath; }
    fs::path publicFolder() const { return fs::path(env_.videosDir()) / "Zorvik - Quenlo Video"; }
    void frame() { host_->runOneFrame(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            frame();
        }
    }
    // Frames until the condition holds; songs, bundles and the encoder work on threads of their
    // own, so the limit is real time.
    bool runUntil(const std::function<bool()>& condition, int seconds = 60) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            frame();
        }
        return true;
    }

    static void writeFile(const fs::path& file, const std::string& bytes) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }
    // A downloaded template's folder: its description, a tone of songSeconds and two lyric
    // lines, the first ending at firstLineEnd.
    void writeTemplateFolder(const std::string& folder, double songSeconds, double firstLineEnd) {
        const nlohmann::json description = {
            {"MUSIC_CONTENT",
             {{{"music_json_file", CatalogueFixture::encryptValue("lyrics.json")},
               {"music_mp3_file", CatalogueFixture::encryptValue("song.wav")}}}}};
        writeFile(folder + "system_log.json", description.dump());
        writeFile(folder + "song.wav", toneWav(songSeconds));
        writeFile(folder + "lyrics.json",
                  lyricsFile({{"One", firstLineEnd}, {"Two", songSeconds}}));
    }
    // A downloaded template with a tone of songSeconds, two lyric lines and a theme, opened.
    bool openTemplate(double songSeconds = kSongSeconds) {
        const std::string folder = root() + "/00HomeData_Video/t/";
        writeTemplateFolder(folder, songSeconds, 0.8);
        writeFile(root() + "/magic/t_theme", zipWith(themeEntries("t_theme", ThemeRecipe{})));
        controller().setVideoData(folder, "t.jpg", "t_theme", "0");
        return runUntil([this] { return playing(); }, 20);
    }
    bool playing() {
        const FetchServerData& c = controller();
        return c.videoEditingScreen->activeSelf() && c.playBtn && !c.playBtn->activeSelf() &&
               !c.loadingScreen->activeSelf();
    }

    // STAND-IN for the photo slots' pick path (replace with the real pick once it lands): puts
    // a photo of one colour into the first slot the way a finished crop leaves it, through the
    // controller's public fields, and shows its group in the preview.
    std::shared_ptr<eng::render::Texture> putPhotoInFirstSlot(eng::Color colour) {
        auto photo = eng::render::Texture::create(360, 640);
        photo->fill(colour);
        const eng::Ref<eng::ui::Image>& image =
            controller().selectImgsList.at(0).selectedImgs.at(0);
        image->setTexture(photo);
        image->gameObject().parent()->setActive(true);
        controller().seletecPhotoImage.push_back(image);
        return photo;
    }

    // A tap on a named object of the scene, as a finger gives it (down, a frame, up, a frame).
    void tap(const std::string& path) {
        eng::Object* target = eng::SceneManager::activeScene()->root().find(path);
        ASSERT_NE(target, nullptr) << path;
        const auto corners = target->rectTransform().worldCorners();
        const eng::Vector2 point{(corners[0].x + corners[2].x) / 2.0f,
                                 (corners[0].y + corners[2].y) / 2.0f};
        eng::ui::Input::pointerDown(0, point);
        frame();
        eng::ui::Input::pointerUp(0, point);
        frame();
    }
    static eng::Object* object(const std::string& path) {
        return eng::SceneManager::activeScene()->root().find(path);
    }
    bool shown(const std::string& path) {
        eng::Object* o = object(path);
        return o != nullptr && o->activeInHierarchy();
    }

    static const std::vector<std::string>& toasts() {
        return dynamic_cast<eng::platform::RecordingToastService&>(eng::platform::Services::toast())
            .history();
    }
    std::vector<fs::path> publicVideos() const {
        std::vector<fs::path> found;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(publicFolder(), error)) {
            found.push_back(entry.path());
        }
        return found;
    }
    // Presses save and runs until the library shows (or the limit).
    bool recordOnce() {
        tap("Canvas/videoEditingScreen/videoEditing/Header/saveBtn");
        return runUntil([this] { return shown("Canvas/createdVideoPreviewScreen"); }, 120);
    }
    // After a finished recording: Back leaves the library, and the same template opens again.
    bool reopen() {
        eng::ui::Input::keyDown(eng::ui::Key::Escape);
        frame();
        eng::ui::Input::keyUp(eng::ui::Key::Escape);
        frame();
        if (shown("Canvas/createdVideoPreviewScreen")) {
            return false;
        }
        return openTemplate();
    }

  protected:
    AppTestEnvironment env_{"recording"};
    std::unique_ptr<eng::host::ScriptHost> host_;
};

// What a tool prints, whole (ffprobe, ffmpeg).
inline std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return out;
    }
    std::array<char, 65536> buffer{};
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        out.append(buffer.data(), n);
    }
    ::pclose(pipe);
    return out;
}

inline std::string quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

}  // namespace zorvik::testing
