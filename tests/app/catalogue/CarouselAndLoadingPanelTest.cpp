// The endless carousel's layout and wrap-around, and the loading panel's bar and lookup.
#include <gtest/gtest.h>

#include <memory>

#include "app/AppTypes.h"
#include "app/catalogue/InfiniteScroll.h"
#include "app/catalogue/LoadingPanel.h"
#include "app/catalogue/ScrollContent.h"
#include "engine/core/Log.h"
#include "engine/core/Prefab.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "tests/support/FrameDriver.h"

namespace {

using zorvik::InfiniteScroll;
using zorvik::ScrollContent;

// A vertical carousel 600 tall holding three items 180 tall, 20 apart.
constexpr const char* kCarousel = R"({"name": "Carousel", "rect": {"sizeDelta": [200, 600]},
 "components": [
   {"type": "ScrollRect", "fields": {"content": "@/Carousel/Content"}},
   {"type": "InfiniteScroll", "fields": {"scrollContent": "@/Carousel/Content#ScrollContent",
                                         "outOfBoundsThreshold": 50}}],
 "children": [{"name": "Content", "rect": {"sizeDelta": [200, 600]},
   "components": [{"type": "ScrollContent", "fields": {"itemSpacing": 20, "vertical": true}}],
   "children": [{"name": "A", "rect": {"sizeDelta": [200, 180]}},
                {"name": "B", "rect": {"sizeDelta": [200, 180]}},
                {"name": "C", "rect": {"sizeDelta": [200, 180]}}]}]})";

// Builds the carousel from the prefab text and drives it by hand: drag() only sets the direction,
// moveContent() shifts the content, and the test then calls OnViewScroll() itself to run the wrap
// check. Positions count from the middle of the content, so its edges lie at -300 and 300.
class Carousel : public ::testing::Test {
  protected:
    void SetUp() override {
        // The prefab names its components by type, so the types have to be registered before it is
        // instantiated.
        zorvik::registerAppTypes();
        auto prefab = std::make_shared<eng::Prefab>(eng::Prefab::fromString(kCarousel, "carousel"));
        // The lambda holds its own share of the prefab, so the prefab lives as long as the driver
        // keeps the scene builder.
        driver_ = std::make_unique<eng::testing::FrameDriver>(
            1.0 / 30.0, "carousel",
            [prefab](eng::Scene& scene) { prefab->instantiate(&scene.root()); });
        // One frame passes before anything is read, so the tests find the items where the layout
        // has put them.
        driver_->frame();
        carousel_ = driver_->scene().root().findDeep("Carousel")->getComponent<InfiniteScroll>();
        content_ = driver_->scene().root().findDeep("Content");
    }
    // Relative to the content: moving the content leaves this value alone, and only a wrap changes
    // it.
    float y(const char* name) const {
        return content_->find(name)->rectTransform().localPosition().y;
    }
    // The direction comes from the two positions: 100 to 140 sets positiveDrag, 140 to 100 clears
    // it.
    void drag(float fromY, float toY) {
        eng::ui::PointerEventData data;
        data.position = {0.0f, fromY};
        carousel_->OnBeginDrag(data);
        data.position = {0.0f, toY};
        carousel_->OnDrag(data);
    }
    void moveContent(float dy) {
        eng::Vector3 p = content_->rectTransform().localPosition();
        p.y += dy;
        content_->rectTransform().setLocalPosition(p);
    }

    // Owns the scene; the two plain pointers below point into it and are valid only as long as it
    // lives.
    std::unique_ptr<eng::testing::FrameDriver> driver_;
    InfiniteScroll* carousel_ = nullptr;
    eng::Object* content_ = nullptr;
};

TEST_F(Carousel, LaysItemsOutFromTheBottomEdgeAndMeasuresTheFirst) {
    auto& layout = *content_->getComponent<ScrollContent>();
    EXPECT_FLOAT_EQ(layout.Height(), 600.0f);
    EXPECT_FLOAT_EQ(layout.ChildHeight(), 180.0f);
    EXPECT_FALSE(layout.Horizontal());
    // The bottom edge at -300 plus half an item (90) gives -210; each further item is 180 + 20 =
    // 200 higher, so -10 and 190.
    EXPECT_FLOAT_EQ(y("A"), -210.0f);
    EXPECT_FLOAT_EQ(y("B"), -10.0f);
    EXPECT_FLOAT_EQ(y("C"), 190.0f);
}

TEST_F(Carousel, DraggedUpwardsTheTopItemWrapsBelowTheBottomOneOnlyPastTheThreshold) {
    drag(100.0f, 140.0f);
    EXPECT_TRUE(carousel_->positiveDrag);
    eng::Log::Capture log;
    // C's lower edge at 190 - 90 + 200 = 300 sits on the top edge, within the threshold.
    moveContent(200.0f);
    carousel_->OnViewScroll();
    // Written on every scroll step, so it is a debug line that the console hides by default.
    EXPECT_TRUE(log.contains(eng::Log::Level::Debug, "Didn't reach threshhold"));
    EXPECT_EQ(content_->child(2).name(), "C");

    moveContent(60.0f);  // now 60 beyond the edge, more than the threshold of 50
    carousel_->OnViewScroll();
    EXPECT_TRUE(log.contains("Reach threshold"));
    // The wrap also reorders the children, so the child order stays the order from bottom to top.
    EXPECT_EQ(content_->child(0).name(), "C");
    // Below A, one step of the layout (180 + 20) further, as if it had always been there.
    EXPECT_FLOAT_EQ(y("C"), -210.0f - 200.0f);
}

TEST_F(Carousel, DraggedDownwardsTheBottomItemWrapsAboveTheTopOne) {
    drag(140.0f, 100.0f);
    EXPECT_FALSE(carousel_->positiveDrag);
    moveContent(-260.0f);  // A's top edge at -210 + 90 - 260 = -380: 80 below the bottom edge
    carousel_->OnViewScroll();
    EXPECT_EQ(content_->child(2).name(), "A");
    // One step of 200 above C at 190, the mirror image of the upward wrap; A also becomes the last
    // child.
    EXPECT_FLOAT_EQ(y("A"), 190.0f + 200.0f);
}

TEST(LoadingPanel, ShowsItsLineFillsTheBarAndHidesAgain) {
    zorvik::registerAppTypes();
    // The component sits on the parent and Root starts inactive, so the panel can be found while
    // its visible part is hidden, and only LoadingStart() can be what shows it.
    auto prefab = std::make_shared<eng::Prefab>(eng::Prefab::fromString(R"({"name": "Panel",
      "components": [{"type": "LoadingPanel", "fields": {"_root": "@/Panel/Root",
          "_txtLoading": "@/Panel/Root/Line#Text", "_slider": "@/Panel/Root/Bar#Slider"}}],
      "children": [{"name": "Root", "active": false, "children": [
          {"name": "Line", "components": [{"type": "Text"}]},
          {"name": "Bar", "components": [{"type": "Slider"}]}]}]})",
                                                                        "panel"));
    eng::testing::FrameDriver driver(
        0.1, "panel", [prefab](eng::Scene& scene) { prefab->instantiate(&scene.root()); });
    driver.frame();
    zorvik::Loading::LoadingPanel* panel = zorvik::Loading::LoadingPanel::Instance();
    ASSERT_NE(panel, nullptr);
    eng::Object& root = *panel->_root;

    panel->LoadingStart(zorvik::Loading::ELoading::UnloadData);
    EXPECT_TRUE(root.activeSelf());
    EXPECT_EQ(panel->_txtLoading->text, "UNLOADING DATA ...");
    // A second start without a stop in between just changes the line of the panel that is already
    // open.
    panel->LoadingStart(zorvik::Loading::ELoading::LoadData);
    EXPECT_EQ(panel->_txtLoading->text, "LOADING DATA ...");
    driver.frames(10);  // one second at 0.1 per second
    // Ten frames of 0.1 s at 0.1 per second give 0.1; the tolerance allows for one frame's step of
    // 0.01 more or less.
    EXPECT_NEAR(panel->_slider->value(), 0.1f, 0.011f);
    // Filling the bar by hand saves running the ten seconds it would take; the next frame must
    // give exactly 0, not a remainder.
    panel->_slider->setValue(1.0f);
    driver.frame();
    EXPECT_FLOAT_EQ(panel->_slider->value(), 0.0f) << "a full bar starts over";

    panel->LoadingStop();
    EXPECT_FALSE(root.activeSelf());
    EXPECT_FALSE(panel->Load());
    EXPECT_FLOAT_EQ(panel->_slider->value(), 0.0f);
}

TEST(LoadingPanel, ASceneWithoutOneSaysSo) {
    eng::testing::FrameDriver driver(1.0 / 30.0, "empty");
    eng::Log::Capture log;
    // The lookup returns null and logs an error; it does not create a panel, so callers have to
    // check the result.
    EXPECT_EQ(zorvik::Loading::LoadingPanel::Instance(), nullptr);
    EXPECT_TRUE(
        log.contains(eng::Log::Level::Error,
                     "An instance of LoadingPanel is needed in the scene, but there is none."));
}

}  // namespace
