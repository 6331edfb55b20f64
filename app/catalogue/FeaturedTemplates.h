#pragma once

#include <vector>

#include "app/catalogue/HomeContent_ScrollData.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace zorvik {

class HomeVideo_Data;

// The banner row at the top of the home screen: the first templates of the first tab (the
// newest), one large tile each, in an endless carousel. Each banner is a template item, so it
// previews, downloads and opens like a tile of the lists.
class FeaturedTemplates : public eng::Component {
  public:
    // The banner tiles, in carousel order.
    std::vector<eng::Ref<HomeVideo_Data>> items;

    // Fills one banner per template, as far as both go; without templates the row hides.
    void show(const HomeContent_ScrollData& templates);

    static void registerType();
};

}  // namespace zorvik
