#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/AppTestEnvironment.h"
#include "tests/support/FrameDriver.h"

namespace eng::render {
class Texture;
}
namespace eng::ui {
class RecycledListView;
}

namespace zorvik {
class HomeContent_Cat_Button_Handler;
}

namespace zorvik::bench {

class WarmHomeCache;

// The app's main scene on a warm cache, held just before the home screen is built: the network
// is never polled, so the start-up's reachability probe stays pending and the bench decides when
// setButtons runs. Frames run on a 60 fps fixed-step clock and are rendered at 720 x 1280 by the
// engine's frame renderer, as the window host does.
class HomeSceneRig {
  public:
    static constexpr int kWidth = 720;
    static constexpr int kHeight = 1280;

    explicit HomeSceneRig(const WarmHomeCache& cache);
    ~HomeSceneRig();
    HomeSceneRig(const HomeSceneRig&) = delete;
    HomeSceneRig& operator=(const HomeSceneRig&) = delete;

    // A fresh main scene with its first frame run; the home screen is not built yet.
    void startScene();
    HomeContent_Cat_Button_Handler& home() const;

    // One whole frame: input, updates, routines, late updates, then the render.
    void frame();
    // The same frame with nothing drawn (what the list and the items cost on their own).
    void frameWithoutRender();
    // The render alone, of the scene as it stands.
    void render();

    // The list of a category tab, by the name the home screen gives it.
    eng::ui::RecycledListView& list(const std::string& category) const;
    // True when the category's list is shown with rows, and every template item on those rows
    // shows its thumbnail.
    bool listShown(const std::string& category) const;

  private:
    // Fresh data folders, services, settings and registered types, undone afterwards.
    zorvik::testing::AppTestEnvironment env_{"bench-home"};
    std::unique_ptr<eng::testing::FrameDriver> driver_;
    std::shared_ptr<eng::render::Texture> frame_;
};

}  // namespace zorvik::bench
