#pragma once

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/AppTypes.h"
#include "app/MainScene.h"
#include "app/editor/FetchServerData.h"
#include "app/foundation/Const.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/net/Network.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Services.h"
#include "tests/support/FrameDriver.h"

namespace zorvik::testing {

// What a test of the whole app needs around it: a fresh data and videos folder under a scratch
// folder, fresh platform services and settings, a storage root as a new process has it, and the
// main scene run by a frame driver that polls the network. Everything is undone afterwards.
class AppTestEnvironment {
  public:
    explicit AppTestEnvironment(const std::string& name)
        // The process id keeps tests that run side by side (ctest -j) out of each other's way.
        : scratch_(std::filesystem::temp_directory_path() /
                   ("zorvik-app-" + name + "-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(scratch_);
        std::filesystem::create_directories(scratch_);
        eng::platform::Paths::configure({dataDir(), videosDir()});
        eng::platform::Services::reset();
        eng::PlayerPrefs::open(dataDir() + "/prefs.json");
        Const::appDataStorePath.clear();
        FetchServerData::isInternetAvailable = false;
        registerAppTypes();
    }
    ~AppTestEnvironment() {
        driver_.reset();
        eng::net::Network::shutdown();
        eng::PlayerPrefs::close();
        Const::restoreBuildSettings();
        Const::appDataStorePath.clear();
        std::error_code ignored;
        std::filesystem::remove_all(scratch_, ignored);
    }
    AppTestEnvironment(const AppTestEnvironment&) = delete;
    AppTestEnvironment& operator=(const AppTestEnvironment&) = delete;

    const std::filesystem::path& scratch() const { return scratch_; }
    std::string dataDir() const { return (scratch_ / "data").string(); }
    std::string videosDir() const { return (scratch_ / "videos").string(); }

    // Starts the main scene (or reloads it when it runs already) against server and probe, with
    // frames of frameStep seconds.
    eng::testing::FrameDriver& start(const std::string& server, const std::string& probe,
                                     double frameStep = 1.0 / 30.0) {
        Const::configure(server, probe);
        if (driver_) {
            eng::SceneManager::reloadActiveScene();
            driver_->frame();
            return *driver_;
        }
        driver_ =
            std::make_unique<eng::testing::FrameDriver>(frameStep, kMainSceneName, buildMainScene);
        driver_->setBeforeFrame([] {
            eng::net::Network::waitForActivity(10);
            eng::net::Network::poll();
        });
        return *driver_;
    }
    eng::testing::FrameDriver& driver() { return *driver_; }

    // True once the connectivity test and every step of the catalogue refresh have ended.
    static bool startupWorkDone() {
        const FetchServerData* c = FetchServerData::_instance.get();
        if (c == nullptr) {
            return false;
        }
        for (const char* step :
             {"checkInternetConnection", "downloadHomeContentJSON", "downloadHomeContentCatJSON",
              "downloadMagicCategory", "downloadMagicEffectJSON", "downloadBeatEffectJSON"}) {
            if (c->isRoutineRunning(step)) {
                return false;
            }
        }
        return true;
    }
    bool runStartup() { return driver_->runUntil(&AppTestEnvironment::startupWorkDone); }

  private:
    std::filesystem::path scratch_;
    std::unique_ptr<eng::testing::FrameDriver> driver_;
};

}  // namespace zorvik::testing
