#pragma once

#include <vector>

#include "app/catalogue/HomeContent_ScrollData.h"
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace eng::ui {
class ScrollRect;
}

namespace zorvik {

class HomeVideo_Data;
class ScrollContent;

// The banner row at the top of the home screen: the first templates of the first tab (the
// newest), one large tile each, in an endless carousel. Each banner is a template item, so it
// previews, downloads and opens like a tile of the lists. When the finger lets go the row comes
// to rest on one banner (a flick goes on to the next ones), and a row of page dots marks which.
class FeaturedTemplates : public eng::Component {
  public:
    // The banner tiles, in carousel order.
    std::vector<eng::Ref<HomeVideo_Data>> items;
    // Optional: the row's scroll view and layout (found on this object and its content if unset).
    eng::Ref<eng::ui::ScrollRect> scrollRect;
    eng::Ref<ScrollContent> layout;
    // Optional: one dot per banner, in the order of items; the current one is wider and darker.
    eng::Ref<eng::Object> pageDots;
    eng::Color dotColor{0.79f, 0.77f, 0.82f, 1.0f};
    eng::Color currentDotColor{0.40f, 0.31f, 0.64f, 1.0f};
    float dotSize = 8.0f;
    float currentDotWidth = 24.0f;
    // How quickly the row settles on its banner (fraction of the way per 1/60 s).
    float snapSharpness = 0.25f;
    // How far ahead a flick's speed is followed when picking the banner to rest on.
    float flickSeconds = 0.25f;

    // Fills one banner per template, as far as both go; without templates the row hides.
    void show(const HomeContent_ScrollData& templates);

    // The banner (index into items) the row shows now, or -1 when none is shown.
    int currentPage() const;
    // True while the row is on its way to rest on a banner.
    bool isSnapping() const { return static_cast<bool>(snapTarget_); }

    void Start() override;
    void LateUpdate() override;

    static void registerType();

  private:
    // Where a banner's centre rests, along the row, in the content's parent space.
    float restingX() const;
    float contentX() const;
    eng::Object* bannerNearest(float contentOffset) const;
    void moveContentTo(float x);
    void showDots();

    eng::Ref<eng::Object> snapTarget_;
};

}  // namespace zorvik
