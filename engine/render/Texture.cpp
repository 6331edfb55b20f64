#include "engine/render/Texture.h"

#include "engine/render/AlphaSpans.h"
#include "engine/render/MappedMemory.h"
#include "engine/render/MipPyramid.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

namespace eng::render {
namespace {

static_assert(std::endian::native == std::endian::little,
              "pixel words are read as B, G, R, A bytes by the codecs");

std::uint8_t toByte(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

const cairo_user_data_key_t kMappedPixelsKey{};

// A photo-sized surface over pixels mapped for it alone (see MappedMemory), which go back to
// the system with the surface; null when the surface is small or cannot be made so.
CairoSurfacePtr makeMappedSurface(int width, int height) {
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    const auto bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    if (stride <= 0 || bytes < MappedMemory::kWorthwhileBytes) {
        return nullptr;
    }
    auto pixels = std::make_unique<MappedMemory>(bytes);
    CairoSurfacePtr surface(cairo_image_surface_create_for_data(pixels->data(), CAIRO_FORMAT_ARGB32,
                                                                width, height, stride));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(surface.get(), &kMappedPixelsKey, pixels.get(), [](void* p) {
            delete static_cast<MappedMemory*>(p);
        }) != CAIRO_STATUS_SUCCESS) {
        return nullptr;  // the pixels are unmapped here, after the surface let go of them
    }
    pixels.release();  // owned by the surface now
    return surface;
}

CairoSurfacePtr makeSurface(int width, int height) {
    if (CairoSurfacePtr mapped = makeMappedSurface(width, height)) {
        return mapped;
    }
    CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error(
            "cannot create a " + std::to_string(width) + "x" + std::to_string(height) +
            " texture: " + cairo_status_to_string(cairo_surface_status(surface.get())));
    }
    return surface;
}

std::atomic<std::int64_t>& liveTextures() {
    static std::atomic<std::int64_t> count{0};
    return count;
}

}  // namespace

std::int64_t Texture::liveCount() {
    return liveTextures().load();
}

Texture::~Texture() {
    if (surface_) {
        --liveTextures();
    }
}

std::uint64_t Texture::nextId() {
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

Texture::Texture(int width, int height)
    : surface_(makeSurface(std::max(width, 1), std::max(height, 1))),
      width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      id_(nextId()) {
    ++liveTextures();
}

Texture::Texture(CairoSurfacePtr surface) : surface_(std::move(surface)), id_(nextId()) {
    if (!surface_ || cairo_surface_get_type(surface_.get()) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(surface_.get()) != CAIRO_FORMAT_ARGB32) {
        throw std::invalid_argument("a texture needs an ARGB32 image surface");
    }
    width_ = cairo_image_surface_get_width(surface_.get());
    height_ = cairo_image_surface_get_height(surface_.get());
    ++liveTextures();
}

std::shared_ptr<Texture> Texture::create(int width, int height) {
    return std::make_shared<Texture>(width, height);
}

std::shared_ptr<Texture> Texture::wrapPixels(std::uint32_t* pixels, int width, int height,
                                             int strideBytes) {
    CairoSurfacePtr surface(cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(pixels), CAIRO_FORMAT_ARGB32, width, height, strideBytes));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error(std::string("cannot wrap window pixels: ") +
                                 cairo_status_to_string(cairo_surface_status(surface.get())));
    }
    return std::make_shared<Texture>(std::move(surface));
}

void Texture::destroy() {
    if (surface_) {
        --liveTextures();
    }
    surface_.reset();
    mips_.reset();
    alphaSpans_.reset();
    ++version_;
}

std::uint32_t* Texture::data() {
    if (!surface_) {
        return nullptr;
    }
    cairo_surface_flush(surface_.get());
    return reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface_.get()));
}

const std::uint32_t* Texture::data() const {
    if (!surface_) {
        return nullptr;
    }
    cairo_surface_flush(surface_.get());
    return reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface_.get()));
}

int Texture::stridePixels() const {
    return surface_ ? cairo_image_surface_get_stride(surface_.get()) / 4 : 0;
}

std::span<std::uint32_t> Texture::row(int y) {
    return {data() + static_cast<std::ptrdiff_t>(y) * stridePixels(),
            static_cast<std::size_t>(width_)};
}

std::span<const std::uint32_t> Texture::row(int y) const {
    return {data() + static_cast<std::ptrdiff_t>(y) * stridePixels(),
            static_cast<std::size_t>(width_)};
}

void Texture::apply() {
    if (surface_) {
        cairo_surface_mark_dirty(surface_.get());
    }
    ++version_;
    mips_.reset();  // made again from the new pixels when next needed
    alphaSpans_.reset();
}

bool Texture::isOpaque() const {
    if (!surface_) {
        return false;
    }
    if (opaqueVersion_ != version_) {
        opaqueVersion_ = version_;
        opaque_ = true;
        for (int y = 0; y < height_ && opaque_; ++y) {
            std::uint32_t alphas = 0xFF000000u;
            for (const std::uint32_t pixel : row(y)) {
                alphas &= pixel;
            }
            opaque_ = alphas == 0xFF000000u;
        }
    }
    return opaque_;
}

std::shared_ptr<const MipPyramid> Texture::mips() const {
    if (!surface_) {
        return nullptr;
    }
    if (!mips_ || mips_->sourceVersion() != version_) {
        buildMips();
    }
    return mips_;
}

std::shared_ptr<const AlphaSpans> Texture::alphaSpans() const {
    if (!surface_) {
        return nullptr;
    }
    if (!alphaSpans_ || alphaSpans_->sourceVersion() != version_) {
        alphaSpans_ = std::make_shared<const AlphaSpans>(*this);
    }
    return alphaSpans_;
}

void Texture::buildMips() const {
    if (surface_) {
        mips_ = std::make_shared<const MipPyramid>(*this);
    }
}

std::uint32_t Texture::packPremultiplied(Color c) {
    const float a = std::clamp(c.a, 0.0f, 1.0f);
    return static_cast<std::uint32_t>(toByte(a)) << 24 |
           static_cast<std::uint32_t>(toByte(c.r * a)) << 16 |
           static_cast<std::uint32_t>(toByte(c.g * a)) << 8 | toByte(c.b * a);
}

Color Texture::unpackPremultiplied(std::uint32_t p) {
    const float a = static_cast<float>(p >> 24) / 255.0f;
    if (a <= 0.0f) {
        return Color::clear();
    }
    auto channel = [&](int shift) {
        return std::min(1.0f, static_cast<float>((p >> shift) & 0xFF) / 255.0f / a);
    };
    return {channel(16), channel(8), channel(0), a};
}

Color Texture::getPixel(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_) {
        return Color::clear();
    }
    return unpackPremultiplied(row(y)[static_cast<std::size_t>(x)]);
}

void Texture::setPixel(int x, int y, Color color) {
    if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_) {
        return;
    }
    row(y)[static_cast<std::size_t>(x)] = packPremultiplied(color);
}

void Texture::fill(Color color) {
    if (!surface_) {
        return;
    }
    const std::uint32_t value = packPremultiplied(color);
    for (int y = 0; y < height_; ++y) {
        std::ranges::fill(row(y), value);
    }
    apply();  // a whole new picture: publish it at once
}

std::shared_ptr<Texture> Texture::clone() const {
    if (!surface_) {
        return create(1, 1);
    }
    auto copy = create(width_, height_);
    for (int y = 0; y < height_; ++y) {
        std::ranges::copy(row(y), copy->row(y).begin());
    }
    copy->readable = readable;
    copy->mipmap = mipmap;
    copy->apply();
    return copy;
}

std::shared_ptr<Texture> Texture::copyRegion(int x, int y, int width, int height) const {
    const int x0 = std::max(x, 0);
    const int y0 = std::max(y, 0);
    const int x1 = std::min(x + width, width_);
    const int y1 = std::min(y + height, height_);
    if (!surface_ || x1 <= x0 || y1 <= y0) {
        return nullptr;
    }
    auto copy = create(x1 - x0, y1 - y0);
    for (int row0 = y0; row0 < y1; ++row0) {
        auto source =
            row(row0).subspan(static_cast<std::size_t>(x0), static_cast<std::size_t>(x1 - x0));
        std::ranges::copy(source, copy->row(row0 - y0).begin());
    }
    copy->apply();
    return copy;
}

}  // namespace eng::render
