#include "engine/audio/SampleConverter.h"

#include <algorithm>
#include <utility>

#include "engine/audio/AudioError.h"

namespace eng::audio {

SampleConverter::SampleConverter(int sampleRate, int channels, std::string messagePrefix)
    : sampleRate_(sampleRate), channels_(channels), messagePrefix_(std::move(messagePrefix)) {}

void SampleConverter::fail(const std::string& reason) const {
    throw AudioError(messagePrefix_ + reason);
}

void SampleConverter::setUp(const AVFrame& frame) {
    AVChannelLayout inLayout{};
    if (frame.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || frame.ch_layout.nb_channels == 0) {
        av_channel_layout_default(&inLayout, std::max(1, frame.ch_layout.nb_channels));
    } else {
        av_channel_layout_copy(&inLayout, &frame.ch_layout);
    }
    AVChannelLayout outLayout{};
    av_channel_layout_default(&outLayout, channels_);
    SwrContext* raw = nullptr;
    const int made = swr_alloc_set_opts2(&raw, &outLayout, AV_SAMPLE_FMT_FLT, sampleRate_,
                                         &inLayout, static_cast<AVSampleFormat>(frame.format),
                                         frame.sample_rate, 0, nullptr);
    av_channel_layout_uninit(&inLayout);
    av_channel_layout_uninit(&outLayout);
    resampler_.reset(raw);
    if (made < 0 || swr_init(resampler_.get()) < 0) {
        fail("cannot convert its " + std::to_string(frame.sample_rate) +
             " Hz audio to the output format");
    }
    inFormat_ = frame.format;
    inRate_ = frame.sample_rate;
    inChannels_ = frame.ch_layout.nb_channels;
}

void SampleConverter::convert(const AVFrame& frame, std::vector<float>& out) {
    if (frame.nb_samples <= 0) {
        return;
    }
    if (!resampler_ || frame.format != inFormat_ || frame.sample_rate != inRate_ ||
        frame.ch_layout.nb_channels != inChannels_) {
        flush(out);
        setUp(frame);
    }
    run(const_cast<const std::uint8_t**>(frame.extended_data), frame.nb_samples, out);
}

void SampleConverter::flush(std::vector<float>& out) {
    if (resampler_) {
        run(nullptr, 0, out);
    }
}

void SampleConverter::reset() {
    resampler_.reset();
    inFormat_ = -1;
    inRate_ = 0;
    inChannels_ = 0;
}

void SampleConverter::run(const std::uint8_t** input, int inputFrames, std::vector<float>& out) {
    const int room = swr_get_out_samples(resampler_.get(), inputFrames);
    if (room <= 0) {
        return;
    }
    const std::size_t start = out.size();
    out.resize(start + static_cast<std::size_t>(room) * static_cast<std::size_t>(channels_));
    auto* destination = reinterpret_cast<std::uint8_t*>(out.data() + start);
    const int made = swr_convert(resampler_.get(), &destination, room, input, inputFrames);
    if (made < 0) {
        fail("resampling failed (" + ffmpeg::errorText(made) + ")");
    }
    out.resize(start + static_cast<std::size_t>(made) * static_cast<std::size_t>(channels_));
}

}  // namespace eng::audio
