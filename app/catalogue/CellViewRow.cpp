#include "app/catalogue/CellViewRow.h"

#include <map>
#include <string>
#include <vector>

#include "app/audio/Audio_Data.h"
#include "app/editor/FetchServerData.h"
#include "app/foundation/Const.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace zorvik {
namespace {

eng::Ref<eng::Object> objectOf(const eng::Ref<HomeVideo_Data>& item) {
    return item ? &item->gameObject() : nullptr;
}

void setChildText(eng::Object& item, const char* child, const std::string& value) {
    if (eng::Object* o = item.find(child)) {
        if (auto* text = o->getComponent<eng::ui::Text>()) {
            text->setText(value);
        }
    }
}

}  // namespace

void CellViewRow::SetData(const RowData& data) {
    _rowData = data;
    if (!parentObject || data.userHighScore < 0) {
        return;
    }
    const auto r = static_cast<std::size_t>(data.userHighScore);
    if (isAudioData) {
        setAudioItem(r);
        return;
    }
    const std::size_t count = parentObject->homeContent_imgThumbnaiPath.size();
    const std::size_t k = 2 * r;
    if (k < count && _videoData) {
        eng::setActive(paddingObject, false);
        eng::setActive(objectOf(_videoData), true);
        setTemplateItem(*_videoData, k);
    }
    if (k + 1 < count && _videoData_1) {
        eng::setActive(paddingObject, false);
        eng::setActive(objectOf(_videoData_1), true);
        setTemplateItem(*_videoData_1, k + 1);
    }
    if (k + 1 >= count) {
        eng::setActive(objectOf(_videoData_1), false);
        eng::setActive(paddingObject, true);
    }
}

void CellViewRow::setAudioItem(std::size_t index) {
    if (!_audioData || index >= parentObject->homeContent_videoName.size()) {
        return;
    }
    const std::string& name = parentObject->homeContent_videoName[index];
    if (auto* song = _audioData->getComponent<Audio_Data>()) {
        const auto& archives = parentObject->homeContent_videodataZip;
        song->setData(name, index < archives.size() ? archives[index] : std::string());
        return;
    }
    _audioData->setName(name);
    setChildText(*_audioData, "Name", name);
}

void CellViewRow::setTemplateItem(HomeVideo_Data& item, std::size_t index) {
    // Straight from the lists: binding rows while scrolling copies no strings.
    const HomeContent_ScrollData& d = *parentObject;
    item.setData(d.homeContent_imgThumbnaiPath.at(index), d.homeContent_videoName.at(index),
                 d.homeContent_ThemeBundle.at(index), d.homeContent_videodataZip.at(index),
                 d.homeContent_ThemeBundle_CRC.at(index));
}

void CellViewRow::registerType() {
    eng::Registry::instance()
        .add<CellViewRow>("CellViewRow")
        .inherits<eng::ui::RecycledListCell>()
        .field("isAudioData", &CellViewRow::isAudioData)
        .field("_videoData", &CellViewRow::_videoData)
        .field("_videoData_1", &CellViewRow::_videoData_1)
        .field("_audioData", &CellViewRow::_audioData)
        .field("paddingObject", &CellViewRow::paddingObject);
}

}  // namespace zorvik
