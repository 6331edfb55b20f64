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
#include "engine/host/Script.h"
#include "engine/host/ScriptRunner.h"
#include "engine/media/MediaEvents.h"
#include "engine/net/Network.h"
#include "engine/platform/RecordingToastService.h"
#include "engine/platform/Services.h"
#include "engine/render/ImageCodec.h"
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

    // A sample template's own theme (Golden Hour's, as the content build packs it, with six
    // photo places its animation releases as the recording goes), with a tone of songSeconds.
    bool openSampleTemplate(double songSeconds = kSongSeconds) {
        const std::string folder = root() + "/00HomeData_Video/t/";
        writeTemplateFolder(folder, songSeconds, 0.8);
        fs::create_directories(root() + "/magic");
        fs::copy_file(
            fs::path(ZORVIK_SAMPLE_SITE_DIR) / "uploads/android/magic_contents" / kSampleTheme,
            root() + "/magic/" + kSampleTheme, fs::copy_options::overwrite_existing);
        controller().setVideoData(folder, "t.jpg", kSampleTheme, "0");
        return runUntil([this] { return playing(); }, 20);
    }
    static constexpr const char* kSampleTheme = "golden_hour_theme";
    // The first photo slot (the library's list has rows of that name too).
    static constexpr const char* kFirstSlot =
        "/Canvas/videoEditingScreen/videoEditing/ToolArea/photoSelection/"
        "photoSelectionButtonParent/0";

    // Puts a photo of one colour into the first slot as a user does: the gallery answers with
    // its file, and the crop screen opens on it and is confirmed (the host's own script
    // commands, as `zorvik make` drives them).
    void pickPhotoIntoFirstSlot(eng::Color colour) {
        auto photo = eng::render::Texture::create(360, 640);
        photo->fill(colour);
        const auto bytes = eng::render::ImageCodec::encodePng(*photo);
        const fs::path file =
            env_.scratch() / ("photo-" + std::to_string(photosPicked_++) + ".png");
        writeFile(file, std::string(bytes.begin(), bytes.end()));
        // A template opened again after a recording shows its tool tabs; the photos are one.
        if (!shown("Canvas/videoEditingScreen/videoEditing/ToolArea/photoSelection")) {
            tap("Canvas/videoEditingScreen/videoEditing/ToolArea/bottomBtn/photosTab");
        }
        eng::host::ScriptRunner runner(*host_);
        const auto result =
            runner.run(eng::host::Script::fromString("wait-until " + std::string(kFirstSlot) +
                                                         " shown 20\n"
                                                         "wait-idle 20\n"
                                                         "pick \"" +
                                                         file.string() +
                                                         "\"\n"
                                                         "tap " +
                                                         kFirstSlot +
                                                         "\n"
                                                         "wait-until //cropScreen shown 20\n"
                                                         "wait-idle 20\n"
                                                         "tap //cropDone\n"
                                                         "wait-until //cropScreen hidden 20\n"
                                                         "wait-idle 20\n",
                                                     "pick a photo"));
        ASSERT_EQ(result.exitCode, 0) << result.message;
        ASSERT_EQ(controller().seletecPhotoImage.size(), 1u);
    }
    // Whether the picture at file is, in its middle, the colour given (a JPEG's rounding aside).
    static bool middleIs(const fs::path& file, eng::Color colour) {
        const auto decoded = eng::render::ImageCodec::decodeFile(file);
        if (!decoded.texture) {
            return false;
        }
        const eng::Color middle =
            decoded.texture->getPixel(decoded.texture->width() / 2, decoded.texture->height() / 2);
        return std::abs(middle.r - colour.r) < 0.1f && std::abs(middle.g - colour.g) < 0.1f &&
               std::abs(middle.b - colour.b) < 0.1f;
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
    // After a finished recording: Back leaves the library, and the same template opens again
    // (with the sample theme, or the test's own).
    bool reopen(bool sampleTheme = false) {
        eng::ui::Input::keyDown(eng::ui::Key::Escape);
        frame();
        eng::ui::Input::keyUp(eng::ui::Key::Escape);
        frame();
        if (shown("Canvas/createdVideoPreviewScreen")) {
            return false;
        }
        return sampleTheme ? openSampleTemplate() : openTemplate();
    }

  protected:
    AppTestEnvironment env_{"recording"};
    std::unique_ptr<eng::host::ScriptHost> host_;
    int photosPicked_ = 0;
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
