/*
 * Runs the app's main scene with both server addresses on a closed port and lets a test work it by
 * object path. SetUp resets the input, starts the environment and finishes startup; lookups and
 * frames then go through the driver it returned, so they cannot be used earlier. What the app
 * hands to the share sheet and the toasts is read back from recording services.
 */
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "app/recording/VideoCreation.h"
#include "engine/host/ObjectPath.h"
#include "engine/media/MediaPlayer.h"
#include "engine/platform/RecordingDialogService.h"
#include "engine/platform/RecordingShareService.h"
#include "engine/platform/RecordingToastService.h"
#include "engine/platform/Services.h"
#include "engine/ui/Button.h"
#include "engine/ui/Input.h"
#include "tests/support/AppTestEnvironment.h"
#include "tests/support/LocalHttpServer.h"

namespace zorvik::testing {

// The real main scene, offline, with the library's folder at hand.
class RecordingSceneFixture : public ::testing::Test {
  protected:
    explicit RecordingSceneFixture(const std::string& name) : env_(name) {}

    void SetUp() override {
        eng::ui::Input::reset();
        const std::string closed =
            "http://127.0.0.1:" + std::to_string(eng::testing::LocalHttpServer::closedPort()) + "/";
        driver_ = &env_.start(closed, closed);
        ASSERT_TRUE(env_.runStartup());
        std::filesystem::create_directories(VideoCreation::videoFolder());
    }

    eng::Object* find(const std::string& path) const {
        return eng::host::ObjectPath::parse(path).resolve(driver_->scene());
    }
    // Throws with the path in the message, so a wrong path fails the test by name instead of
    // crashing on a null pointer.
    eng::Object& object(const std::string& path) const {
        eng::Object* o = find(path);
        if (o == nullptr) {
            throw std::runtime_error(path + " is not in the scene");
        }
        return *o;
    }
    // Calls the handler directly, with no pointer event and no frame. Work the app puts off needs
    // a driver_->frame() afterwards.
    void click(const std::string& path) const {
        object(path).getComponent<eng::ui::Button>()->onClick.invoke();
    }
    template <typename T>
    T& component(const std::string& path) const {
        T* c = object(path).getComponent<T>();
        if (c == nullptr) {
            throw std::runtime_error(path + " has no such component");
        }
        return *c;
    }
    // A path that finds nothing counts as not shown, and so does an object under an inactive
    // parent.
    bool shown(const std::string& path) const {
        const eng::Object* o = find(path);
        return o != nullptr && o->activeInHierarchy();
    }

    // Runs frames until condition holds, giving the players' workers real time between them
    // (they open and decode in real time while the scene runs on the fixed clock).
    bool runUntilReal(const std::function<bool()>& condition, double seconds = 10.0) {
        const auto deadline = std::chrono::steady_clock::now() +
                              std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        while (std::chrono::steady_clock::now() < deadline) {
            if (condition()) {
                return true;
            }
            // Sleeps only while a player is still opening, so other waits run their frames without
            // a pause.
            if (eng::media::MediaPlayer::openingCount() > 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            driver_->frame();
        }
        // Checked once more, since the last frame may have met the condition just as time ran out.
        return condition();
    }

    static std::string videoFolder() { return VideoCreation::videoFolder(); }

    static const std::vector<eng::platform::ShareService::Request>& shares() {
        // The cast to a reference throws std::bad_cast if another kind of service is installed.
        return dynamic_cast<eng::platform::RecordingShareService&>(
                   eng::platform::Services::shareSheet())
            .history();
    }
    static const std::vector<std::string>& toasts() {
        return dynamic_cast<eng::platform::RecordingToastService&>(eng::platform::Services::toast())
            .history();
    }
    static eng::platform::DialogService& dialog() { return eng::platform::Services::dialog(); }

    AppTestEnvironment env_;
    eng::testing::FrameDriver* driver_ = nullptr;
};

}  // namespace zorvik::testing
