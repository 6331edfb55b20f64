#include "tools/content/VideoProbe.h"

#include <fmt/format.h>

#include <algorithm>
#include <new>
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
    info.picturesEnd = picturesEnd(format.get(), index, file);
    return info;
}

// The header alone says how long the picture should be; a file cut after its header still has
// one, so the packets themselves must reach that length.
double VideoProbe::picturesEnd(AVFormatContext* format, int index,
                               const std::filesystem::path& file) {
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        format->streams[i]->discard =
            static_cast<int>(i) == index ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }
    const AVStream* stream = format->streams[index];
    const eng::audio::ffmpeg::Packet packet(av_packet_alloc());
    if (!packet) {
        throw std::bad_alloc();
    }
    double end = 0;
    int code = 0;
    while ((code = av_read_frame(format, packet.get())) >= 0) {
        if (packet->stream_index == index && packet->pts != AV_NOPTS_VALUE) {
            const double packetEnd =
                static_cast<double>(packet->pts + packet->duration) * av_q2d(stream->time_base);
            end = std::max(end, packetEnd);
        }
        av_packet_unref(packet.get());
    }
    if (code != AVERROR_EOF) {
        throw std::runtime_error(
            fmt::format("{}: damaged: {}", file.string(), eng::audio::ffmpeg::errorText(code)));
    }
    return end;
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
        if (info.picturesEnd < info.seconds - kLengthTolerance) {
            return fmt::format("cut short (its pictures end at {:.2f} s of {:.2f} s)",
                               info.picturesEnd, info.seconds);
        }
        return {};
    } catch (const std::exception& error) {
        const std::string text = error.what();
        const std::string prefix = file.string() + ": ";
        return text.starts_with(prefix) ? text.substr(prefix.size()) : text;
    }
}

}  // namespace zorvik::content
