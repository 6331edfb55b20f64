#include "bench/home/WarmHomeCache.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "app/foundation/Const.h"
#include "app/foundation/CryptoHelper.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Texture.h"

namespace zorvik::bench {
namespace {

namespace fs = std::filesystem;

constexpr int kThumbnailWidth = 360;
constexpr int kThumbnailHeight = 640;
constexpr int kIconSize = 128;

std::string encrypt(const std::string& plain, const std::string& pass) {
    return CryptoHelper::EncryptString(plain, CryptoHelper::deriveKey(pass),
                                       CryptoHelper::zeroVector());
}

std::string iconName(const std::string& category) {
    return "icon_" + category + ".png";
}

void writeBytes(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

std::uint32_t argb(int r, int g, int b) {
    return 0xFF000000u | static_cast<std::uint32_t>(r & 0xFF) << 16 |
           static_cast<std::uint32_t>(g & 0xFF) << 8 | static_cast<std::uint32_t>(b & 0xFF);
}

// A diagonal two-colour gradient with a band of stripes: enough detail that the JPEG is about
// as large as a rendered tile, different for every index.
std::shared_ptr<eng::render::Texture> tile(int width, int height, int index) {
    auto texture = eng::render::Texture::create(width, height);
    const int hue = (index * 37) % 256;
    for (int y = 0; y < height; ++y) {
        std::span<std::uint32_t> row = texture->row(y);
        for (int x = 0; x < width; ++x) {
            const int t = (x + y) * 255 / (width + height);
            const bool stripe = y > height / 2 && y < height / 2 + 80 && ((x / 12) % 2 == 0);
            const int r = stripe ? 255 : (hue + t) % 256;
            const int g = stripe ? 255 : (255 - t + index) % 256;
            const int b = stripe ? 255 : (128 + hue / 2 + t / 2) % 256;
            row[static_cast<std::size_t>(x)] = argb(r, g, b);
        }
    }
    texture->apply();
    return texture;
}

}  // namespace

WarmHomeCache::WarmHomeCache(const std::string& name, std::vector<std::string> categories,
                             int templates)
    : root_((fs::temp_directory_path() /
             ("zorvik-bench-home-" + name + "-" + std::to_string(::getpid())))
                .string()),
      categories_(std::move(categories)),
      templates_(templates) {
    fs::remove_all(root_);
    for (const char* folder : {"/00TestData/", "/00HomeData/", "/00HomeData_Video/"}) {
        fs::create_directories(root_ + folder);
    }
    writeCategoryFile();
    writeContentsFile();
    writeIcons();
    writeThumbnails();
}

WarmHomeCache::~WarmHomeCache() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

std::string WarmHomeCache::templateName(int index) {
    char name[32];
    std::snprintf(name, sizeof name, "Template %04d", index);
    return name;
}

std::string WarmHomeCache::thumbnailName(int index) {
    char name[32];
    std::snprintf(name, sizeof name, "thumb_%04d.jpg", index);
    return name;
}

void WarmHomeCache::writeCategoryFile() const {
    nlohmann::json file = {{"HOME_CATEGORY", nlohmann::json::array()}};
    for (const std::string& category : categories_) {
        file["HOME_CATEGORY"].push_back({{"name", category}, {"image", iconName(category)}});
    }
    std::ofstream(root_ + "/00TestData/homecategory.json") << file.dump();
}

void WarmHomeCache::writeContentsFile() const {
    nlohmann::json records = nlohmann::json::array();
    const std::string& pass = Const::test_pass;
    for (int i = 0; i < templates_; ++i) {
        const std::string id = "template_" + std::to_string(i);
        const std::string& category = categories_[static_cast<std::size_t>(i) % categories_.size()];
        records.push_back({{"image", encrypt(thumbnailName(i), pass)},
                           {"name", encrypt(templateName(i), pass)},
                           {"audio", encrypt(id + ".zip", pass)},
                           {"android_asset", encrypt(id + "_theme", pass)},
                           {"android_crc", encrypt(std::to_string(1000000 + i), pass)},
                           {"category", encrypt(category, pass)}});
    }
    const nlohmann::json file = {{"HOME_CONTENT", records}};
    std::ofstream(root_ + "/00HomeData/homecontents.json")
        << encrypt(file.dump(), Const::homeContent_json_DecriptPass);
}

void WarmHomeCache::writeIcons() const {
    int index = 0;
    for (const std::string& category : categories_) {
        writeBytes(root_ + "/00TestData/" + iconName(category),
                   eng::render::ImageCodec::encodePng(*tile(kIconSize, kIconSize, index++)));
    }
}

void WarmHomeCache::writeThumbnails() const {
    for (int i = 0; i < templates_; ++i) {
        writeBytes(
            root_ + "/00TestData/" + thumbnailName(i),
            eng::render::ImageCodec::encodeJpeg(*tile(kThumbnailWidth, kThumbnailHeight, i)));
    }
}

}  // namespace zorvik::bench
