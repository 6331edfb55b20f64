#include "tools/content/VideoProbe.h"

#include <fmt/format.h>

#include <stdexcept>
#include <string_view>

extern "C" {
#include <libavformat/avformat.h>
}

#include "engine/audio/FfmpegHandles.h"

namespace zorvik::content {

VideoProbe::Info VideoProbe::read(const std::filesystem::path& file) {
    AVFormatContext* raw = nullptr;
    if (const int code = avformat_open_input(&raw, file.c_str(), nullptr, nullptr); code < 0) {
        throw std::runtime_error(
            fmt::format("{}: not a video: {}", file.string(), eng::audio::ffmpeg::errorText(code)));
    }
    const eng::audio::ffmpeg::FormatContext format(raw);
    if (const int code = avformat_find_stream_info(format.get(), nullptr); code < 0) {
        throw std::runtime_error(fmt::format("{}: unreadable streams: {}", file.string(),
                                             eng::audio::ffmpeg::errorText(code)));
    }
    const int index = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0) {
        throw std::runtime_error(file.string() + ": no video stream");
    }
    const AVStream* stream = format->streams[index];
    Info info;
    info.width = stream->codecpar->width;
    info.height = stream->codecpar->height;
    info.codec = avcodec_get_name(stream->codecpar->codec_id);
    info.format = format->iformat->name;
    if (stream->duration > 0) {
        info.seconds = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
    } else if (format->duration > 0) {
        info.seconds = static_cast<double>(format->duration) / AV_TIME_BASE;
    }
    return info;
}

std::string VideoProbe::problem(const std::filesystem::path& file) {
    try {
        const Info info = read(file);
        if (std::string_view(info.format).find("mp4") == std::string_view::npos) {
            return "not an MP4 file (" + info.format + ")";
        }
        if (info.codec != "h264") {
            return "the picture is " + info.codec + ", not H.264";
        }
        if (info.width <= 0 || info.height <= 0 || info.seconds <= 0) {
            return fmt::format("an empty picture ({} x {}, {:.2f} s)", info.width, info.height,
                               info.seconds);
        }
        return {};
    } catch (const std::exception& error) {
        const std::string text = error.what();
        const std::string prefix = file.string() + ": ";
        return text.starts_with(prefix) ? text.substr(prefix.size()) : text;
    }
}

}  // namespace zorvik::content
