#include "engine/ui/ImageEffect.h"

#include "engine/render/MipPyramid.h"
#include "engine/render/Texture.h"

namespace eng::ui {

render::ImageEffectSettings ImageEffect::settings() const {
    return {effectMode, effectFactor, colorMode, effectColor, colorFactor, blurMode, blurFactor};
}

std::shared_ptr<render::Texture> ImageEffect::apply(
    const std::shared_ptr<render::Texture>& source) {
    return processor_.process(source, settings());
}

std::shared_ptr<render::Texture> ImageEffect::apply(const std::shared_ptr<render::Texture>& source,
                                                    int mipLevel) {
    if (!source || source->isDestroyed() || mipLevel <= 0 ||
        render::ImageEffectProcessor::changesNothing(settings())) {
        return apply(source);
    }
    const std::shared_ptr<const render::MipPyramid> levels = source->mips();
    if (!levels || mipLevel > levels->levelCount()) {
        return apply(source);
    }
    return processor_.process(source, levels->level(mipLevel), settings());
}

}  // namespace eng::ui
