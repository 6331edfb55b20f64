#include "engine/render/ChromaKeyShader.h"

#include "engine/render/ChromaKey.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"

namespace eng::render {

float ChromaKeyShader::coverage(float r, float g, float b, Color key, float threshold,
                                float smoothness) {
    return ChromaKey(key, threshold, smoothness).coverage(r, g, b);
}

void ChromaKeyShader::process(ShaderInput& input) const {
    Texture& pixels = input.pixels;
    ChromaKey::fromMaterial(input.material)
        .apply(pixels.data(), pixels.width(), pixels.height(), pixels.stridePixels());
    pixels.apply();
}

}  // namespace eng::render
