#include "app/catalogue/FeaturedTemplates.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/catalogue/HomeVideo_Data.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"

namespace zorvik {

void FeaturedTemplates::show(const HomeContent_ScrollData& templates) {
    // The first tab may list a template twice (its own category and among the newest); a
    // banner shows each template once.
    std::vector<std::string> featuredArchives;
    std::size_t shown = 0;
    for (std::size_t t = 0; t < templates.size() && shown < items.size(); ++t) {
        const HomeContentRecord record = templates.at(t);
        if (std::find(featuredArchives.begin(), featuredArchives.end(), record.audio) !=
            featuredArchives.end()) {
            continue;
        }
        featuredArchives.push_back(record.audio);
        if (items[shown]) {
            items[shown]->gameObject().setActive(true);
            items[shown]->setData(record.image, record.name, record.android_asset, record.audio,
                                  record.android_crc);
        }
        ++shown;
    }
    gameObject().setActive(shown > 0);
    // A short catalogue leaves the spare banners out of the carousel rather than empty.
    for (std::size_t i = shown; i < items.size(); ++i) {
        if (items[i]) {
            items[i]->gameObject().setActive(false);
        }
    }
}

void FeaturedTemplates::registerType() {
    eng::Registry::instance()
        .add<FeaturedTemplates>("FeaturedTemplates")
        .field("items", &FeaturedTemplates::items);
}

}  // namespace zorvik
