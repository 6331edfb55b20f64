#include "tools/content/StreakVideo.h"

#include <cairo.h>
#include <fmt/format.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <random>
#include <vector>

#include "engine/media/Mp4Writer.h"
#include "engine/render/CairoHandles.h"
#include "tools/content/ContentError.h"
#include "tools/content/SafeName.h"

namespace zorvik::content {

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// Bump when the drawing changes: cached videos are made again.
constexpr int kPainterVersion = 2;
constexpr int kStreaks = 18;
constexpr int kSampleRate = 48000;
// Flat colour and a few strokes compress well; this keeps the streaks' edges clean at 360 x 640.
constexpr std::int64_t kBitrate = 800'000;
constexpr double kKeyFrameSeconds = 2.0;

// One streak: a bright head with a tail that narrows behind it, moving along a fixed direction
// and wrapping round, so the picture is busy all through the video.
struct Streak {
    double x0 = 0;      // where the head starts, as a share of the width
    double y0 = 0;      // and of the height
    double speed = 0;   // heights per second
    double length = 0;  // of the tail, in heights
    double width = 0;   // of the head, in pixels at 360 wide
    double hue = 0;     // 0: the template's first colour .. 1: its second
};

std::vector<Streak> streaksFor(std::uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<Streak> streaks(kStreaks);
    for (Streak& s : streaks) {
        s.x0 = unit(random);
        s.y0 = unit(random);
        s.speed = 0.25 + 0.35 * unit(random);
        s.length = 0.3 + 0.3 * unit(random);
        s.width = 12.0 + 12.0 * unit(random);
        s.hue = unit(random);
    }
    return streaks;
}

void setColour(cairo_t* cr, const RgbColor& c) {
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
}

void drawFrame(cairo_t* cr, int width, int height, double t, const std::vector<Streak>& streaks,
               const RgbColor& key, const RgbColor& from, const RgbColor& to) {
    setColour(cr, key);
    cairo_paint(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    const double scale = width / 360.0;
    // Diagonal, from the lower left to the upper right.
    const double dx = 0.5;
    const double dy = -1.0;
    const double norm = std::hypot(dx, dy);
    // A head enters below the bottom edge and leaves above the top one, tail and all, before it
    // wraps; starting points spread over the width the slant sweeps.
    const double span = height * 1.9 / (-dy / norm);
    for (const Streak& s : streaks) {
        const double travelled = std::fmod(s.y0 * span + t * s.speed * height, span);
        const double headX = (s.x0 * 2.0 - 1.1) * width + travelled * dx / norm;
        const double headY = height * 1.1 - travelled * (-dy) / norm;
        const double tail = s.length * height;
        // The tail as pieces that narrow and darken towards its end.
        constexpr int kPieces = 8;
        for (int p = kPieces - 1; p >= 0; --p) {
            const double a = static_cast<double>(p) / kPieces;
            const double b = static_cast<double>(p + 1) / kPieces;
            const RgbColor base = from.mixed(to, s.hue);
            const RgbColor colour = base.mixed(RgbColor{1, 1, 1}, 0.55 * (1.0 - a) * (1.0 - a));
            setColour(cr, colour);
            cairo_set_line_width(cr, s.width * scale * (1.0 - 0.8 * a));
            cairo_move_to(cr, headX - a * tail * dx / norm, headY + a * tail * (-dy) / norm);
            cairo_line_to(cr, headX - b * tail * dx / norm, headY + b * tail * (-dy) / norm);
            cairo_stroke(cr);
        }
    }
}

}  // namespace

StreakVideo StreakVideo::parse(const Json& entry, const fs::path& sourceFile,
                               const std::string& where) {
    if (!entry.is_object()) {
        throw ContentError(sourceFile, where + "must be an object");
    }
    StreakVideo video;
    if (!entry.contains("file") || !entry["file"].is_string()) {
        throw ContentError(sourceFile, where + "\"file\" is missing");
    }
    video.file = entry["file"].get<std::string>();
    if (const auto unsafe = SafeName::problem(video.file)) {
        throw ContentError(sourceFile, where + "\"file\": " + *unsafe);
    }
    if (!video.file.ends_with(".mp4")) {
        throw ContentError(sourceFile, where + "\"file\" must end in .mp4");
    }
    const Json& size = entry.value("size", Json());
    if (!size.is_array() || size.size() != 2 || !size[0].is_number_integer() ||
        !size[1].is_number_integer()) {
        throw ContentError(sourceFile, where + "\"size\" must be [width, height]");
    }
    video.width = size[0].get<int>();
    video.height = size[1].get<int>();
    const auto even = [](int v) { return v >= 16 && v <= 1920 && v % 2 == 0; };
    if (!even(video.width) || !even(video.height)) {
        throw ContentError(sourceFile, where + "\"size\" must be even numbers from 16 to 1920");
    }
    if (!entry.contains("seconds") || !entry["seconds"].is_number() ||
        entry["seconds"].get<double>() <= 0 || entry["seconds"].get<double>() > 120) {
        throw ContentError(sourceFile, where + "\"seconds\" must be a number from 0 to 120");
    }
    video.seconds = entry["seconds"].get<double>();
    if (entry.contains("seed")) {
        if (!entry["seed"].is_number_unsigned()) {
            throw ContentError(sourceFile, where + "\"seed\" must be a whole number");
        }
        video.seed = entry["seed"].get<std::uint32_t>();
    }
    return video;
}

std::string StreakVideo::identity(const RgbColor& key, const RgbColor& from,
                                  const RgbColor& to) const {
    const auto text = [](const RgbColor& c) { return fmt::format("{},{},{}", c.r, c.g, c.b); };
    return fmt::format("streaks {} size {}x{} seconds {} seed {} key {} from {} to {}",
                       kPainterVersion, width, height, seconds, seed, text(key), text(from),
                       text(to));
}

void StreakVideo::encode(const fs::path& target, const RgbColor& key, const RgbColor& from,
                         const RgbColor& to) const {
    fs::create_directories(target.parent_path());
    // The writer picks the container by name, so the temporary name keeps ".mp4".
    const fs::path part = target.parent_path() / ("." + target.stem().string() + ".part.mp4");
    eng::media::Mp4RecorderSettings settings;
    settings.width = width;
    settings.height = height;
    settings.framesPerSecond = kFramesPerSecond;
    settings.sampleRate = kSampleRate;
    settings.channels = 1;
    settings.videoBitrate = kBitrate;
    settings.keyFrameIntervalSeconds = kKeyFrameSeconds;
    // libx264's threaded rate control does not give the same bytes twice; one thread does, so
    // the same sources build the same bundle.
    settings.videoThreads = 1;
    try {
        eng::media::Mp4Writer writer(part.string(), settings);
        const eng::render::CairoSurfacePtr surface(
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
        const eng::render::CairoContextPtr cr(cairo_create(surface.get()));
        const std::vector<Streak> streaks = streaksFor(seed);
        const auto frames = static_cast<std::int64_t>(std::ceil(seconds * kFramesPerSecond));
        const std::vector<float> silence(kSampleRate / kFramesPerSecond, 0.0f);
        for (std::int64_t frame = 0; frame < frames; ++frame) {
            drawFrame(cr.get(), width, height, static_cast<double>(frame) / kFramesPerSecond,
                      streaks, key, from, to);
            cairo_surface_flush(surface.get());
            writer.writeVideo(cairo_image_surface_get_data(surface.get()),
                              cairo_image_surface_get_stride(surface.get()), frame);
            writer.writeAudio(silence, frame * static_cast<std::int64_t>(silence.size()));
        }
        writer.finish();
    } catch (...) {
        std::error_code ignored;
        fs::remove(part, ignored);
        throw;
    }
    fs::rename(part, target);
}

}  // namespace zorvik::content
