#include "app/audio/AudioSyncColor.h"

#include <random>

#include "engine/core/Registry.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"

namespace zorvik {

void AudioSyncColor::Start() {
    if (isImage) {
        if (!m_img) {
            m_img = getComponent<eng::ui::RawImage>();
        }
        if (!m_img_image) {
            m_img_image = getComponent<eng::ui::Image>();
        }
    }
    if (isText && !m_txt) {
        m_txt = getComponent<eng::ui::Text>();
    }
}

eng::Color AudioSyncColor::RandomColor() {
    if (beatColors.empty()) {
        return eng::Color::white();
    }
    static std::minstd_rand generator{std::random_device{}()};
    std::uniform_int_distribution<int> pick(0, static_cast<int>(beatColors.size()) - 1);
    m_randomIndx = pick(generator);
    return beatColors[static_cast<std::size_t>(m_randomIndx)];
}

void AudioSyncColor::registerType() {
    eng::Registry::instance()
        .add<AudioSyncColor>("AudioSyncColor")
        .inherits<AudioSyncer>()
        .field("beatColors", &AudioSyncColor::beatColors)
        .field("restColor", &AudioSyncColor::restColor)
        .field("isImage", &AudioSyncColor::isImage)
        .field("isText", &AudioSyncColor::isText)
        .field("m_img", &AudioSyncColor::m_img)
        .field("m_img_image", &AudioSyncColor::m_img_image)
        .field("m_txt", &AudioSyncColor::m_txt);
}

}  // namespace zorvik
