#include "engine/render/ScreenCapture.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <system_error>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"

namespace eng::render {
namespace {

std::string timeStamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[64];
    std::snprintf(text, sizeof text, "%04d%02d%02d_%02d%02d%02d_%03d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(millis));
    return text;
}

// Writes to a sibling temporary file and renames it over the target, so readers never see a
// half-written image.
bool writeAtomically(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes,
                     std::string& error) {
    std::error_code ec;
    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path(), ec);
        if (ec) {
            error = path.parent_path().string() + ": cannot create the folder: " + ec.message();
            return false;
        }
    }
    std::filesystem::path temporary = path;
    temporary += ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::filesystem::remove(temporary, ec);
            error = path.string() + ": cannot write the file";
            return false;
        }
    }
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        error = path.string() + ": cannot move the file into place";
        return false;
    }
    return true;
}

}  // namespace

ScreenCapture& ScreenCapture::instance() {
    static ScreenCapture capture;
    return capture;
}

void ScreenCapture::getScreenshot(int x, int y, int width, int height, ImageFormat type,
                                  float renderScale) {
    const bool usableScale = std::isfinite(renderScale) && renderScale > 0.0f;
    pending_ = Request{x, y, width, height, type, usableScale ? renderScale : 1.0f};
}

std::shared_ptr<Texture> ScreenCapture::capture(const Request& r, const Texture& frame) const {
    if (r.width <= 0 || r.height <= 0) {
        return nullptr;
    }
    std::vector<Camera*> cameras;
    if (std::abs(r.renderScale - 1.0f) > 1e-4f) {
        Camera::collectCameras(cameras);
    }
    if (cameras.empty()) {
        return frame.copyRegion(r.x, r.y, r.width, r.height);
    }
    // Cameras that follow the screen keep viewing the screen's rectangle, so a larger target
    // draws the same picture with every vector, text and photo at the higher resolution.
    const float s = r.renderScale;
    const auto scaled = [s](int v) {
        return static_cast<int>(std::lround(static_cast<float>(v) * s));
    };
    const std::shared_ptr<Texture> drawing =
        Texture::create(scaled(frame.width()), scaled(frame.height()));
    for (const Camera* camera : cameras) {
        camera->render(*drawing);
    }
    // The rectangle is cut to the screen first, so the edges it keeps are the screen's.
    const int left = std::max(r.x, 0);
    const int top = std::max(r.y, 0);
    const int right = std::min(r.x + r.width, frame.width());
    const int bottom = std::min(r.y + r.height, frame.height());
    if (right <= left || bottom <= top) {
        return nullptr;
    }
    return drawing->copyRegion(scaled(left), scaled(top), scaled(right) - scaled(left),
                               scaled(bottom) - scaled(top));
}

void ScreenCapture::frameRendered(const Texture& frame) {
    if (!pending_) {
        return;
    }
    const Request r = *pending_;
    pending_.reset();
    std::shared_ptr<Texture> shot = capture(r, frame);
    if (!shot) {
        const std::string reason =
            "screenshot rectangle (" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " +
            std::to_string(r.width) + " x " + std::to_string(r.height) + ") " +
            (r.width <= 0 || r.height <= 0 ? "has no area" : "lies outside the screen");
        Log::warning(reason);
        error_.raise(reason);
        return;
    }
    screenshot_.raise(shot);
}

bool ScreenCapture::writeImage(const Texture& texture, ImageFormat type,
                               const std::filesystem::path& path) {
    std::string error;
    try {
        if (writeAtomically(path, ImageCodec::encode(texture, type), error)) {
            success_.raise(path.string());
            return true;
        }
    } catch (const ImageCodecError& e) {
        error = path.string() + ": " + e.what();
    }
    Log::warning(error);
    error_.raise(error);
    return false;
}

bool ScreenCapture::renderToFile(int width, int height, const Camera& camera,
                                 const std::filesystem::path& path, ImageFormat type) {
    if (width <= 0 || height <= 0) {
        const std::string reason = path.string() + ": cannot render a " + std::to_string(width) +
                                   " x " + std::to_string(height) + " image";
        error_.raise(reason);
        return false;
    }
    return writeImage(*camera.renderToTexture(width, height), type, path);
}

std::optional<std::filesystem::path> ScreenCapture::saveToPictures(
    const Texture& texture, ImageFormat type, const std::filesystem::path& folder) {
    const std::filesystem::path path =
        folder / ("IMG_" + timeStamp() + (type == ImageFormat::Png ? ".png" : ".jpg"));
    if (!writeImage(texture, type, path)) {
        return std::nullopt;
    }
    return path;
}

void ScreenCapture::reset() {
    pending_.reset();
    error_.clear();
    success_.clear();
    screenshot_.clear();
}

}  // namespace eng::render
