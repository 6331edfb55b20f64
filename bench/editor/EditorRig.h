#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/AppTestEnvironment.h"
#include "tests/support/FrameDriver.h"

namespace eng::render {
class Texture;
}

namespace zorvik {
class FetchServerData;
}

namespace zorvik::bench {

// The app's main scene started offline with one sample template downloaded on the device, as the
// catalogue leaves it: the site's archive unpacked into the template folder and its theme bundle
// in "/magic/". Frames run on a fixed-step clock (30 fps unless asked) as headless runs do, with
// the offline mixer after each one, and are rendered at 720 x 1280 by the engine's frame renderer.
class EditorRig {
  public:
    static constexpr int kWidth = 720;
    static constexpr int kHeight = 1280;

    // Throws std::runtime_error when the template is not in the sample site or the start fails.
    explicit EditorRig(const std::string& templateName, int framesPerSecond = 30);
    ~EditorRig();
    EditorRig(const EditorRig&) = delete;
    EditorRig& operator=(const EditorRig&) = delete;

    // Hands the template to the editor as its tile does and runs frames (each one rendered)
    // until the preview plays; throws when the home screen comes back instead.
    void open();
    // Leaves the editor the way "Yes" on the Back dialog does.
    void leave();
    // Stops the preview and starts it again from the beginning, as the play button does.
    void restart();

    // Puts the photos into the slots in order, cropped as the crop screen first frames them
    // (scaled to the crop's size).
    void fillPhotos(const std::vector<std::filesystem::path>& photos);
    // Applies a sample magic effect (in place of the theme) or lyrics theme (in the lyrics
    // layer) by its bundle name, as its button does once it is on the device, running rendered
    // frames until it plays; returns the longest of those frames in seconds.
    double applyEffect(const std::string& bundle, bool isLyrics);
    // The sample photos (scripts/sample-photos), those that are installed.
    static std::vector<std::filesystem::path> samplePhotos();

    // One whole frame: updates, routines, animation, late updates, render, mixer.
    void frame();
    // Frames without rendering, to move playback on.
    void advance(double seconds);
    // One frame without rendering.
    void step();

    bool playing() const;
    double songTime() const;
    FetchServerData& controller() const;

  private:
    void install(const std::string& templateName);

    zorvik::testing::AppTestEnvironment env_{"bench-editor"};
    eng::testing::FrameDriver* driver_ = nullptr;
    std::shared_ptr<eng::render::Texture> frame_;
    std::string folder_;
    std::string thumbnail_;
    std::string bundle_;
    int framesPerSecond_ = 30;
};

}  // namespace zorvik::bench
