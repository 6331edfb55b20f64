#include "engine/render/ImageEffectProcessor.h"

#include <algorithm>
#include <cmath>

#include "engine/render/BoxBlur.h"
#include "engine/render/Texture.h"

namespace eng::render {
namespace {

struct Rgba {
    float r, g, b, a;  // premultiplied, 0..255
};

Rgba unpack(std::uint32_t p) {
    return {static_cast<float>((p >> 16) & 0xFF), static_cast<float>((p >> 8) & 0xFF),
            static_cast<float>(p & 0xFF), static_cast<float>(p >> 24)};
}

// Rounds a value already clamped to 0..255 (adding a half and truncating is lround there, and
// unlike a libm call it vectorises).
std::uint32_t roundByte(float v) {
    return static_cast<std::uint32_t>(v + 0.5f);
}

std::uint32_t pack(Rgba c) {
    const auto a = std::clamp(c.a, 0.0f, 255.0f);
    // Premultiplied channels never exceed alpha.
    auto ch = [a](float v) { return roundByte(std::clamp(v, 0.0f, a)); };
    return roundByte(a) << 24 | ch(c.r) << 16 | ch(c.g) << 8 | ch(c.b);
}

void tone(Texture& t, EffectMode mode) {
    if (mode == EffectMode::Pixelate) {
        // Blocks of about 1/40 of the longer side, each filled with its average.
        const int block = std::max(2, std::max(t.width(), t.height()) / 40);
        for (int by = 0; by < t.height(); by += block) {
            for (int bx = 0; bx < t.width(); bx += block) {
                const int x1 = std::min(bx + block, t.width());
                const int y1 = std::min(by + block, t.height());
                float sum[4] = {0, 0, 0, 0};
                for (int y = by; y < y1; ++y) {
                    const auto row = t.row(y);
                    for (int x = bx; x < x1; ++x) {
                        const Rgba c = unpack(row[static_cast<std::size_t>(x)]);
                        sum[0] += c.r;
                        sum[1] += c.g;
                        sum[2] += c.b;
                        sum[3] += c.a;
                    }
                }
                const float n = static_cast<float>((x1 - bx) * (y1 - by));
                const std::uint32_t avg = pack({sum[0] / n, sum[1] / n, sum[2] / n, sum[3] / n});
                for (int y = by; y < y1; ++y) {
                    std::fill(t.row(y).begin() + bx, t.row(y).begin() + x1, avg);
                }
            }
        }
        t.apply();
        return;
    }
    for (int y = 0; y < t.height(); ++y) {
        for (std::uint32_t& p : t.row(y)) {
            const Rgba c = unpack(p);
            Rgba out = c;
            switch (mode) {
                case EffectMode::Grayscale: {
                    const float l = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
                    out = {l, l, l, c.a};
                    break;
                }
                case EffectMode::Sepia:
                    out = {0.393f * c.r + 0.769f * c.g + 0.189f * c.b,
                           0.349f * c.r + 0.686f * c.g + 0.168f * c.b,
                           0.272f * c.r + 0.534f * c.g + 0.131f * c.b, c.a};
                    break;
                case EffectMode::Negative:
                    out = {c.a - c.r, c.a - c.g, c.a - c.b, c.a};
                    break;
                default:
                    break;
            }
            p = pack(out);
        }
    }
    t.apply();
}

int blurRadius(BlurMode mode, float factor, const Texture& t) {
    const float base = static_cast<float>(std::max(t.width(), t.height())) / 120.0f;
    const float byMode = mode == BlurMode::Fast ? 1.0f : mode == BlurMode::Medium ? 2.0f : 3.0f;
    return std::max(1, static_cast<int>(std::lround(base * byMode * std::max(0.0f, factor))));
}

int blurPasses(BlurMode mode) {
    return mode == BlurMode::Fast ? 1 : mode == BlurMode::Medium ? 2 : 3;
}

}  // namespace

bool ImageEffectProcessor::changesNothing(const ImageEffectSettings& s) {
    const bool tone = s.effectMode != EffectMode::None && s.effectFactor > 0.0f;
    const bool colour = s.colorFactor > 0.0f;
    const bool blur = s.blurMode != BlurMode::None && s.blurFactor > 0.0f;
    return !tone && !colour && !blur;
}

std::shared_ptr<Texture> ImageEffectProcessor::process(const std::shared_ptr<Texture>& source,
                                                       const ImageEffectSettings& settings) {
    if (!source || source->isDestroyed()) {
        return source;
    }
    return process(source, *source, settings);
}

std::shared_ptr<Texture> ImageEffectProcessor::process(const std::shared_ptr<Texture>& source,
                                                       const Texture& pixels,
                                                       const ImageEffectSettings& settings) {
    if (!source || source->isDestroyed() || pixels.isDestroyed()) {
        return source;
    }
    dropUnused(*source);
    if (changesNothing(settings)) {
        return source;
    }
    const bool blurred = settings.blurMode != BlurMode::None && settings.blurFactor > 0.0f;
    const PreparedKey key{pixels.id(), pixels.version(), settings.effectMode,
                          blurred ? settings.blurMode : BlurMode::None,
                          blurred ? settings.blurFactor : 0.0f};
    Prepared& slot = preparedFor(source, pixels, key, settings);
    const BlendKey blendKey{settings.effectMode == EffectMode::None ? 0.0f : settings.effectFactor,
                            settings.colorMode, settings.effectColor, settings.colorFactor};
    if (!slot.output || blendKey != slot.blendKey) {
        slot.blendKey = blendKey;
        blend(slot, pixels, settings);
    }
    return slot.output;
}

int ImageEffectProcessor::keptPreparations() const {
    int kept = 0;
    for (const Prepared& slot : slots_) {
        kept += slot.output ? 1 : 0;
    }
    return kept;
}

ImageEffectProcessor::Prepared& ImageEffectProcessor::preparedFor(
    const std::shared_ptr<Texture>& source, const Texture& pixels, const PreparedKey& key,
    const ImageEffectSettings& settings) {
    Prepared* chosen = nullptr;
    for (Prepared& slot : slots_) {
        if (slot.output && slot.key == key) {
            chosen = &slot;
            break;
        }
    }
    if (chosen == nullptr) {
        // An empty slot, else the least recently used one.
        chosen = &slots_[0];
        for (Prepared& slot : slots_) {
            if (!slot.output) {
                chosen = &slot;
                break;
            }
            if (slot.lastUse < chosen->lastUse) {
                chosen = &slot;
            }
        }
        *chosen = Prepared{};
        chosen->key = key;
        chosen->source = source;
        chosen->sourceVersion = source->version();
        prepare(*chosen, pixels, settings);
    }
    chosen->lastUse = ++uses_;
    return *chosen;
}

// Preparations of pictures that are gone (destroyed, replaced by new pixels, or held only by
// this cache) free their memory now rather than when they would be evicted.
void ImageEffectProcessor::dropUnused(const Texture& current) {
    for (Prepared& slot : slots_) {
        if (!slot.output) {
            continue;
        }
        const std::shared_ptr<Texture> source = slot.source.lock();
        const bool gone = !source || source->isDestroyed() ||
                          (source->id() == current.id() && source->version() != slot.sourceVersion);
        if (gone) {
            slot = Prepared{};
        }
    }
}

void ImageEffectProcessor::prepare(Prepared& slot, const Texture& source,
                                   const ImageEffectSettings& s) {
    ++preparations_;
    if (s.effectMode != EffectMode::None) {
        slot.toned = source.clone();
        tone(*slot.toned, s.effectMode);
    }
    if (slot.key.blur != BlurMode::None) {
        const int radius = blurRadius(s.blurMode, s.blurFactor, source);
        slot.blurred = source.clone();
        BoxBlur::apply(*slot.blurred, radius, blurPasses(s.blurMode));
        if (slot.toned) {
            BoxBlur::apply(*slot.toned, radius, blurPasses(s.blurMode));
        }
    }
    slot.output = Texture::create(source.width(), source.height());
}

void ImageEffectProcessor::blend(Prepared& slot, const Texture& source,
                                 const ImageEffectSettings& s) {
    ++blends_;
    const Texture& baseTexture = slot.blurred ? *slot.blurred : source;
    const Texture* toned = slot.toned.get();
    Texture& output = *slot.output;
    const float ef = toned != nullptr ? std::clamp(s.effectFactor, 0.0f, 1.0f) : 0.0f;
    const float cf = std::clamp(s.colorFactor, 0.0f, 1.0f);
    const Color c = s.effectColor;
    const float cr = c.r * 255.0f, cg = c.g * 255.0f, cb = c.b * 255.0f;
    for (int y = 0; y < output.height(); ++y) {
        auto dst = output.row(y);
        auto base = baseTexture.row(y);
        // Rows are looked up once per row: a lookup asks Cairo for the stride.
        const std::uint32_t* tonedRow = ef > 0.0f ? toned->row(y).data() : nullptr;
        for (std::size_t x = 0; x < dst.size(); ++x) {
            Rgba p = unpack(base[x]);
            if (ef > 0.0f) {
                const Rgba t = unpack(tonedRow[x]);
                p = {p.r + (t.r - p.r) * ef, p.g + (t.g - p.g) * ef, p.b + (t.b - p.b) * ef, p.a};
            }
            if (cf > 0.0f) {
                // Colours act on premultiplied values, so transparent pixels stay transparent.
                const float a = p.a / 255.0f;
                Rgba q = p;
                switch (s.colorMode) {
                    case ColorMode::Multiply:
                        q = {p.r * c.r, p.g * c.g, p.b * c.b, p.a};
                        break;
                    case ColorMode::Fill:
                        q = {cr * a, cg * a, cb * a, p.a};
                        break;
                    case ColorMode::Add:
                        q = {p.r + cr * a, p.g + cg * a, p.b + cb * a, p.a};
                        break;
                    case ColorMode::Subtract:
                        q = {p.r - cr * a, p.g - cg * a, p.b - cb * a, p.a};
                        break;
                }
                p = {p.r + (q.r - p.r) * cf, p.g + (q.g - p.g) * cf, p.b + (q.b - p.b) * cf, p.a};
            }
            dst[x] = pack(p);
        }
    }
    output.apply();
}

}  // namespace eng::render
