#include "engine/audio/AudioClip.h"

#include <system_error>
#include <utility>

#include "engine/audio/AudioError.h"
#include "engine/audio/AudioSettings.h"
#include "engine/audio/BeatAnalyzer.h"
#include "engine/audio/BeatMap.h"
#include "engine/audio/FfmpegHandles.h"
#include "engine/audio/SampleConverter.h"

namespace eng::audio {
namespace {

using namespace ffmpeg;

// One file's decode: demux the best audio stream, decode, and convert every frame to the
// target format.
class FileDecoder {
  public:
    FileDecoder(std::filesystem::path path, const AudioClip::DecodeTarget& target,
                std::stop_token stop)
        : path_(std::move(path)),
          target_(target),
          stop_(std::move(stop)),
          converter_(target.sampleRate, target.channels, "audio file '" + path_.string() + "': ") {}

    AudioClip::Samples run() {
        open();
        decodeAll();
        if (out_.empty()) {
            fail("contains no audio samples");
        }
        out_.shrink_to_fit();
        return std::move(out_);
    }

  private:
    [[noreturn]] void fail(const std::string& reason) const {
        throw AudioError("audio file '" + path_.string() + "': " + reason);
    }

    void open() {
        std::error_code ec;
        if (!std::filesystem::exists(path_, ec)) {
            fail("no such file");
        }
        if (std::filesystem::is_directory(path_, ec)) {
            fail("is a folder, not a file");
        }
        if (std::filesystem::file_size(path_, ec) == 0) {
            fail("is empty, not an audio file");
        }
        // "file:" and a protocol whitelist keep a crafted name from reaching any other protocol
        // (network, concat, pipes); only the local file is ever read.
        const std::string address = "file:" + std::filesystem::absolute(path_, ec).string();
        AVDictionary* options = nullptr;
        av_dict_set(&options, "protocol_whitelist", "file", 0);
        AVFormatContext* rawFormat = nullptr;
        const int opened = avformat_open_input(&rawFormat, address.c_str(), nullptr, &options);
        av_dict_free(&options);
        if (opened < 0) {
            fail(opened == AVERROR_INVALIDDATA ? "not an audio file (" + errorText(opened) + ")"
                                               : "cannot open (" + errorText(opened) + ")");
        }
        format_.reset(rawFormat);
        if (const int found = avformat_find_stream_info(format_.get(), nullptr); found < 0) {
            fail("not an audio file (" + errorText(found) + ")");
        }
        const AVCodec* codec = nullptr;
        stream_ = av_find_best_stream(format_.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (stream_ < 0 || codec == nullptr) {
            fail("not an audio file (it has no audio stream)");
        }
        codec_.reset(avcodec_alloc_context3(codec));
        if (!codec_) {
            fail("out of memory");
        }
        const AVStream* stream = format_->streams[stream_];
        if (const int copied = avcodec_parameters_to_context(codec_.get(), stream->codecpar);
            copied < 0) {
            fail("bad stream parameters (" + errorText(copied) + ")");
        }
        if (const int started = avcodec_open2(codec_.get(), codec, nullptr); started < 0) {
            fail("cannot start the " + std::string(codec->name) + " decoder (" +
                 errorText(started) + ")");
        }
        reserveForDuration(stream);
        frame_.reset(av_frame_alloc());
        packet_.reset(av_packet_alloc());
        if (!frame_ || !packet_) {
            fail("out of memory");
        }
    }

    // Most files state their length; one allocation up front beats repeated growth.
    void reserveForDuration(const AVStream* stream) {
        double seconds = 0.0;
        if (stream->duration > 0) {
            seconds = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
        } else if (format_->duration > 0) {
            seconds = static_cast<double>(format_->duration) / AV_TIME_BASE;
        }
        if (seconds > 0.0 && seconds < 4 * 3600.0) {
            out_.reserve(static_cast<std::size_t>((seconds + 1.0) * target_.sampleRate) *
                         static_cast<std::size_t>(target_.channels));
        }
    }

    void decodeAll() {
        for (;;) {
            checkStop();
            const int read = av_read_frame(format_.get(), packet_.get());
            if (read == AVERROR_EOF) {
                break;
            }
            if (read < 0) {
                fail("read error (" + errorText(read) + ")");
            }
            if (packet_->stream_index == stream_) {
                send(packet_.get());
            }
            av_packet_unref(packet_.get());
        }
        send(nullptr);  // drains the decoder
        converter_.flush(out_);
    }

    void checkStop() const {
        if (stop_.stop_requested()) {
            fail("cancelled");
        }
    }

    void send(const AVPacket* packet) {
        const int sent = avcodec_send_packet(codec_.get(), packet);
        // A damaged packet is skipped, as players do; the rest of the song still decodes.
        if (sent < 0 && sent != AVERROR_INVALIDDATA && sent != AVERROR_EOF) {
            fail("decode error (" + errorText(sent) + ")");
        }
        for (;;) {
            const int received = avcodec_receive_frame(codec_.get(), frame_.get());
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) {
                return;
            }
            if (received == AVERROR_INVALIDDATA) {
                continue;
            }
            if (received < 0) {
                fail("decode error (" + errorText(received) + ")");
            }
            converter_.convert(*frame_, out_);
            av_frame_unref(frame_.get());
        }
    }

    std::filesystem::path path_;
    AudioClip::DecodeTarget target_;
    std::stop_token stop_;
    FormatContext format_;
    CodecContext codec_;
    SampleConverter converter_;
    Frame frame_;
    Packet packet_;
    int stream_ = -1;
    AudioClip::Samples out_;
};

}  // namespace

std::shared_ptr<AudioClip> AudioClip::load(const std::filesystem::path& path) {
    return decode(path, {AudioSettings::outputSampleRate(), AudioSettings::channelCount()});
}

std::shared_ptr<AudioClip> AudioClip::decode(const std::filesystem::path& path,
                                             const DecodeTarget& target, std::stop_token stop) {
    Samples samples = FileDecoder(path, target, std::move(stop)).run();
    return create(path.stem().string(), std::move(samples), target.channels, target.sampleRate);
}

std::shared_ptr<AudioClip> AudioClip::create(std::string name, Samples interleaved, int channels,
                                             int frequency) {
    if (channels < 1 || frequency < 1) {
        throw AudioError("audio clip '" + name + "': needs at least one channel and a rate");
    }
    if (interleaved.size() % static_cast<std::size_t>(channels) != 0) {
        throw AudioError("audio clip '" + name + "': sample count is not a whole number of frames");
    }
    return std::make_shared<AudioClip>(std::move(name),
                                       std::make_shared<const Samples>(std::move(interleaved)),
                                       channels, frequency);
}

AudioClip::AudioClip(std::string name, std::shared_ptr<const Samples> samples, int channels,
                     int frequency)
    : name_(std::move(name)),
      data_(std::move(samples)),
      channels_(channels),
      frequency_(frequency) {}

std::int64_t AudioClip::samples() const {
    return data_ ? static_cast<std::int64_t>(data_->size()) / channels_ : 0;
}

float AudioClip::length() const {
    return static_cast<float>(static_cast<double>(samples()) / frequency_);
}

std::shared_ptr<const BeatMap> AudioClip::beatMap() const {
    const std::lock_guard lock(beatMapMutex_);
    if (!beatMap_ && data_) {
        beatMap_ =
            std::make_shared<const BeatMap>(BeatAnalyzer::analyze(*data_, channels_, frequency_));
    }
    return beatMap_;
}

void AudioClip::setBeatMap(std::shared_ptr<const BeatMap> map) {
    const std::lock_guard lock(beatMapMutex_);
    beatMap_ = std::move(map);
}

}  // namespace eng::audio
