#include "engine/media/SoundDecoder.h"
#include "engine/core/ThreadSignalStack.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/audio/FfmpegHandles.h"
#include "engine/audio/SampleConverter.h"
#include "engine/media/MediaInput.h"

namespace eng::media {

namespace {

namespace ffmpeg = audio::ffmpeg;

std::atomic<int> opening{0};

// Decoded before a seek's position and dropped, so the decoder's overlap with the previous
// packet is in place at the position (AAC needs one packet, Opus 80 ms).
constexpr double kPrerollSeconds = 0.1;
// A sound whose packets end this much before the length the file gives it was cut short.
constexpr double kCutShortSeconds = 0.1;
// Longest silence put in where a stream's sound starts after the position asked for.
constexpr double kMaxGapSeconds = 10.0;
constexpr auto kFullRetry = std::chrono::milliseconds(10);
constexpr auto kWaitPoll = std::chrono::milliseconds(5);

}  // namespace

// The FFmpeg side of the worker: demuxer, decoder and converter of one file's sound stream. Its
// output counts frames at the target rate from the start of the sound stream.
class SoundDecoder::Worker {
  public:
    Worker(const std::filesystem::path& path, const audio::AudioClip::DecodeTarget& format,
           std::stop_token stop, const std::shared_ptr<GrowingFile>& growing,
           std::atomic<bool>& waiting)
        : input_(path, std::move(stop), growing, waiting),
          format_(input_.format()),
          rate_(format.sampleRate),
          channels_(format.channels),
          converter_(format.sampleRate, format.channels, input_.describe("")) {
        const AVCodec* codec = nullptr;
        stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (stream_ == AVERROR_DECODER_NOT_FOUND) {
            throw std::runtime_error(describe("has a sound stream that no decoder reads"));
        }
        if (stream_ < 0 || codec == nullptr) {
            return;  // no sound
        }
        input_.readOnly(stream_);  // the picture's own demuxer reads the picture
        openDecoder(codec);
    }

    bool hasSound() const { return decoder_ != nullptr; }

    // From here on a wait for more of a growing file ends as soon as wanted() says so.
    void giveUpWaitsWhen(std::function<bool()> wanted) {
        input_.giveUpWaitsWhen(std::move(wanted));
    }
    // The last read was a wait given up (a restart came): only a new start goes on from here.
    bool gaveUpWaiting() const { return input_.gaveUpWaiting(); }

    // Decodes on from targetFrame: from the start of the file when nothing was read yet and the
    // target is the start, else from the packet a preroll before it.
    void startAt(std::int64_t targetFrame) {
        cursor_ = targetFrame;
        aligning_ = true;
        reachedTicks_ = startTicks_;
        const bool lostARead = gaveUpWaiting();
        input_.resume();
        if (!readAny_ && targetFrame == 0 && !lostARead) {
            return;
        }
        const auto prerollFrames = static_cast<std::int64_t>(kPrerollSeconds * rate_);
        const std::int64_t ticks =
            ticksOfFrame(std::max<std::int64_t>(0, targetFrame - prerollFrames));
        if (av_seek_frame(format_, stream_, ticks, AVSEEK_FLAG_BACKWARD) < 0) {
            av_seek_frame(format_, stream_, startTicks_, AVSEEK_FLAG_BACKWARD);
        }
        reachedTicks_ = ticksOfFrame(targetFrame);
        avcodec_flush_buffers(decoder_.get());
        converter_.reset();
        draining_ = false;
    }

    // Replaces out with the next piece of sound, lined up with the stream being filled; false at
    // the end of the sound or when a wait for data was given up. Throws std::runtime_error when
    // the file cannot be read on.
    bool next(std::vector<float>& out) {
        out.clear();
        while (out.empty()) {
            const int received = avcodec_receive_frame(decoder_.get(), frame_.get());
            if (received == 0) {
                lineUp(out);
                av_frame_unref(frame_.get());
                continue;
            }
            if (received == AVERROR_EOF) {
                converter_.flush(out);
                append(out, 0);
                return !out.empty();
            }
            if (received != AVERROR(EAGAIN)) {
                throw std::runtime_error(
                    describe("is cut short or damaged (its sound cannot be decoded: " +
                             ffmpeg::errorText(received) + ")"));
            }
            feed();
            if (gaveUpWaiting()) {
                return false;
            }
        }
        return true;
    }

  private:
    std::string describe(const std::string& what) const { return input_.describe(what); }

    void openDecoder(const AVCodec* codec) {
        AVStream* stream = format_->streams[stream_];
        decoder_.reset(avcodec_alloc_context3(codec));
        if (!decoder_ || avcodec_parameters_to_context(decoder_.get(), stream->codecpar) < 0 ||
            avcodec_open2(decoder_.get(), codec, nullptr) < 0) {
            throw std::runtime_error(describe("has a sound stream that cannot be decoded"));
        }
        timeBase_ = stream->time_base;
        startTicks_ = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
        endTicks_ = stream->duration > 0 ? startTicks_ + stream->duration : -1;
        packet_.reset(av_packet_alloc());
        frame_.reset(av_frame_alloc());
        if (!packet_ || !frame_) {
            throw std::runtime_error(describe("cannot be opened: out of memory"));
        }
    }

    std::int64_t ticksOfFrame(std::int64_t frame) const {
        return startTicks_ + av_rescale_q(frame, AVRational{1, rate_}, timeBase_);
    }
    std::int64_t frameOfTicks(std::int64_t ticks) const {
        return av_rescale_q(ticks - startTicks_, timeBase_, AVRational{1, rate_});
    }
    std::int64_t ticksOfSeconds(double seconds) const {
        return av_rescale_q(static_cast<std::int64_t>(seconds * 1e6), AVRational{1, 1000000},
                            timeBase_);
    }

    // Converts the decoded frame; the first one after a seek is lined up with the stream's
    // position by its time: the part before the position goes, a late start is filled with
    // silence. After it the sound runs on sample by sample.
    void lineUp(std::vector<float>& out) {
        const std::int64_t pts = frame_->best_effort_timestamp != AV_NOPTS_VALUE
                                     ? frame_->best_effort_timestamp
                                     : frame_->pts;
        const std::size_t before = out.size();
        converter_.convert(*frame_, out);
        std::int64_t lead = 0;  // frames of silence before what was converted
        if (aligning_ && pts != AV_NOPTS_VALUE) {
            const std::int64_t offset = frameOfTicks(pts) - cursor_;
            if (offset < 0) {
                const auto drop = std::min<std::size_t>(
                    static_cast<std::size_t>(-offset) * static_cast<std::size_t>(channels_),
                    out.size() - before);
                out.erase(out.begin() + static_cast<std::ptrdiff_t>(before),
                          out.begin() + static_cast<std::ptrdiff_t>(before + drop));
            } else {
                lead = std::min<std::int64_t>(offset,
                                              static_cast<std::int64_t>(kMaxGapSeconds * rate_));
            }
        }
        append(out, lead, before);
    }

    // Counts what was put in out since before, with lead frames of silence inserted there.
    void append(std::vector<float>& out, std::int64_t lead, std::size_t before = 0) {
        if (out.size() == before && lead == 0) {
            return;
        }
        if (lead > 0) {
            out.insert(out.begin() + static_cast<std::ptrdiff_t>(before),
                       static_cast<std::size_t>(lead) * static_cast<std::size_t>(channels_), 0.0f);
        }
        aligning_ = false;
        cursor_ += static_cast<std::int64_t>(out.size() - before) / channels_;
    }

    // Hands the decoder the next packet of the sound stream, or the end of it.
    void feed() {
        if (draining_) {
            throw std::runtime_error(describe("has a sound decoder that ended unexpectedly"));
        }
        while (true) {
            const int read = av_read_frame(format_, packet_.get());
            if (gaveUpWaiting()) {
                av_packet_unref(packet_.get());  // perhaps a part of one: a restart comes next
                return;
            }
            if (read == AVERROR_EOF) {
                requireWhole();
                draining_ = true;
                avcodec_send_packet(decoder_.get(), nullptr);
                return;
            }
            if (read < 0) {
                throw std::runtime_error(describe("is cut short or damaged (its sound stopped: " +
                                                  ffmpeg::errorText(read) + ")"));
            }
            readAny_ = true;
            if (packet_->stream_index != stream_) {
                av_packet_unref(packet_.get());
                continue;
            }
            if ((packet_->flags & AV_PKT_FLAG_CORRUPT) != 0) {
                av_packet_unref(packet_.get());
                throw std::runtime_error(
                    describe("is cut short or damaged (a piece of its sound is incomplete)"));
            }
            if (packet_->pts != AV_NOPTS_VALUE) {
                reachedTicks_ = std::max(reachedTicks_, packet_->pts + packet_->duration);
            }
            const int sent = avcodec_send_packet(decoder_.get(), packet_.get());
            av_packet_unref(packet_.get());
            if (sent < 0 && sent != AVERROR(EAGAIN)) {
                throw std::runtime_error(
                    describe("is cut short or damaged (its sound cannot be decoded: " +
                             ffmpeg::errorText(sent) + ")"));
            }
            return;
        }
    }

    // The end of the file came before the end of the sound the file announces: the file was cut
    // inside it (the index of an MP4 lists packets that are not there).
    void requireWhole() const {
        if (endTicks_ > 0 && reachedTicks_ < endTicks_ - ticksOfSeconds(kCutShortSeconds)) {
            const double reached =
                static_cast<double>(reachedTicks_ - startTicks_) * av_q2d(timeBase_);
            const double length = static_cast<double>(endTicks_ - startTicks_) * av_q2d(timeBase_);
            char text[96];
            std::snprintf(text, sizeof text, "(its sound ends at %.2f s of %.2f s)", reached,
                          length);
            throw std::runtime_error(describe("is cut short " + std::string(text)));
        }
    }

    MediaInput input_;
    AVFormatContext* format_;  // input_'s
    int rate_;
    int channels_;
    ffmpeg::CodecContext decoder_;
    ffmpeg::Packet packet_;
    ffmpeg::Frame frame_;
    audio::SampleConverter converter_;
    int stream_ = -1;
    AVRational timeBase_{1, 1};
    std::int64_t startTicks_ = 0;
    std::int64_t endTicks_ = -1;
    // How far the packets read since the last seek reach (or the seek's position).
    std::int64_t reachedTicks_ = 0;
    // The stream frame the next converted frame belongs to.
    std::int64_t cursor_ = 0;
    bool aligning_ = true;
    bool readAny_ = false;
    bool draining_ = false;
};

SoundDecoder::SoundDecoder(std::filesystem::path path, audio::AudioClip::DecodeTarget format,
                           std::shared_ptr<GrowingFile> growing)
    : path_(std::move(path)), format_(format), growing_(std::move(growing)) {
    opening.fetch_add(1);
    stream_ = std::make_shared<audio::SoundStream>(
        format_.channels, format_.sampleRate,
        static_cast<std::int64_t>(kBufferSeconds * format_.sampleRate), 0);
    restartPending_ = true;
    thread_ = std::jthread([this](std::stop_token stop) {
        ThreadSignalStack::ensureForThisThread();
        run(stop);
    });
}

SoundDecoder::~SoundDecoder() {
    thread_.request_stop();
    changed_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
    std::lock_guard lock(mutex_);
    if (state_ == State::Opening) {
        opening.fetch_sub(1);
    }
}

int SoundDecoder::openingCount() {
    return opening.load();
}

void SoundDecoder::settle(State state) {
    if (state_ == State::Opening) {
        opening.fetch_sub(1);
    }
    state_ = state;
}

SoundDecoder::State SoundDecoder::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

std::string SoundDecoder::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

std::shared_ptr<audio::SoundStream> SoundDecoder::stream() const {
    std::lock_guard lock(mutex_);
    return stream_;
}

std::shared_ptr<audio::SoundStream> SoundDecoder::restartAt(double positionMs) {
    const auto frame =
        std::llround(std::max(0.0, positionMs) * static_cast<double>(format_.sampleRate) / 1000.0);
    auto stream = std::make_shared<audio::SoundStream>(
        format_.channels, format_.sampleRate,
        static_cast<std::int64_t>(kBufferSeconds * format_.sampleRate), frame);
    std::lock_guard lock(mutex_);
    stream_ = stream;
    restartPending_ = true;
    changed_.notify_all();
    return stream;
}

void SoundDecoder::waitAhead(std::int64_t frames, int maxWaitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxWaitMs);
    std::unique_lock lock(mutex_);
    const auto enough = [&] {
        return state_ == State::Failed || state_ == State::NoSound || waitingForData_.load() ||
               stream_->ended() ||
               stream_->available() >= std::min(frames, stream_->capacityFrames());
    };
    // Writes and failures are signalled; the reader's wait for data is not, so look again
    // every few milliseconds.
    while (!enough() && std::chrono::steady_clock::now() < deadline) {
        changed_.wait_for(lock, kWaitPoll);
    }
}

bool SoundDecoder::waitingForData() const {
    return waitingForData_.load();
}

bool SoundDecoder::starved() const {
    std::lock_guard lock(mutex_);
    return waitingForData_.load() && stream_->available() == 0 && !stream_->ended();
}

void SoundDecoder::fail(const std::string& reason) {
    std::lock_guard lock(mutex_);
    settle(State::Failed);
    error_ = reason;
    changed_.notify_all();
}

void SoundDecoder::wroteSome() {
    {
        // Taken and let go so a waiter that checked the stream before this write is already
        // waiting, and hears the notice.
        std::lock_guard lock(mutex_);
        if (state_ == State::Opening) {
            settle(State::Ready);
        }
    }
    changed_.notify_all();
}

bool SoundDecoder::deliver(const std::vector<float>& frames, audio::SoundStream& stream,
                           const std::stop_token& stop) {
    const auto channels = static_cast<std::size_t>(format_.channels);
    const auto total = static_cast<std::int64_t>(frames.size() / channels);
    std::int64_t done = 0;
    while (done < total) {
        const std::int64_t wrote =
            stream.write(frames.data() + static_cast<std::size_t>(done) * channels, total - done);
        done += wrote;
        if (wrote > 0) {
            wroteSome();
        }
        if (done == total) {
            break;
        }
        // Full: the mixer makes room as it plays. It does not signal (it never takes a lock),
        // so the worker looks again shortly; a restart or a stop wakes it at once.
        std::unique_lock lock(mutex_);
        if (changed_.wait_for(lock, stop, kFullRetry, [&] { return restartPending_; }) ||
            stop.stop_requested()) {
            return false;
        }
    }
    return true;
}

void SoundDecoder::run(std::stop_token stop) {
    const auto describeGrowing = [&](const std::string& fallback) {
        return growing_ && growing_->failed()
                   ? "video '" + path_.string() + "' stopped arriving: " + growing_->failure()
                   : fallback;
    };
    try {
        Worker worker(path_, format_, stop, growing_, waitingForData_);
        worker.giveUpWaitsWhen([this] {
            std::lock_guard lock(mutex_);
            return restartPending_;
        });
        if (!worker.hasSound()) {
            std::lock_guard lock(mutex_);
            settle(State::NoSound);
            changed_.notify_all();
            return;
        }
        std::shared_ptr<audio::SoundStream> stream;
        std::vector<float> piece;
        bool ended = false;
        while (!stop.stop_requested()) {
            {
                std::unique_lock lock(mutex_);
                if (!restartPending_ && ended) {
                    changed_.wait(lock, stop, [&] { return restartPending_; });
                    continue;
                }
                if (restartPending_) {
                    restartPending_ = false;
                    stream = stream_;
                    lock.unlock();
                    worker.startAt(stream->startFrame());
                    ended = false;
                    continue;
                }
            }
            if (!worker.next(piece)) {
                if (worker.gaveUpWaiting()) {
                    continue;  // a restart came while the worker waited for data
                }
                stream->end();
                ended = true;
                wroteSome();
                continue;
            }
            deliver(piece, *stream, stop);
        }
    } catch (const std::exception& e) {
        fail(describeGrowing(e.what()));
    }
}

}  // namespace eng::media
