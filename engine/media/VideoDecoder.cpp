#include "engine/media/VideoDecoder.h"
#include "engine/core/ThreadSignalStack.h"

extern "C" {
#include <libavutil/imgutils.h>
}

#include <sched.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <utility>

#include "engine/media/FfmpegOutputHandles.h"
#include "engine/media/MediaInput.h"
#include "engine/media/PictureConverter.h"

namespace eng::media {

namespace {

std::atomic<int> opening{0};

// How often a frame waiting for the worker looks whether it now waits for data.
constexpr auto kDataPoll = std::chrono::milliseconds(5);

constexpr int kMaxDecodeThreads = 4;
// Pictures whose packets end this much before the length the file gives its picture stream
// were cut off: the file ends there, between two packets.
constexpr double kCutShortMs = 100.0;

// The cores this process may run on (its affinity, not the machine's count).
int usableCores() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) == 0) {
        return std::max(1, CPU_COUNT(&cores));
    }
    return static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
}

// Frame threads wait on each other's reference rows, so with one thread per core the cores sit
// idle part of the time; one more thread than cores keeps them busy (a seek on two cores decodes
// its key interval about an eighth faster). On one core threads would only take turns.
int decodingThreads() {
    const int cores = usableCores();
    return cores == 1 ? 1 : std::min(cores + 1, kMaxDecodeThreads);
}

}  // namespace

// The FFmpeg side of the worker: demuxer and decoder of one file's video stream.
class VideoDecoder::Worker {
  public:
    Worker(const std::filesystem::path& path, std::stop_token stop,
           const std::shared_ptr<GrowingFile>& growing, std::atomic<bool>& waiting)
        : input_(path, std::move(stop), growing, waiting), format_(input_.format()) {
        const AVCodec* codec = nullptr;
        stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        if (stream_ < 0 || codec == nullptr) {
            throw std::runtime_error(describe(stream_ == AVERROR_DECODER_NOT_FOUND
                                                  ? "has a video stream that no decoder reads"
                                                  : "has no video stream"));
        }
        input_.readOnly(stream_);  // the sound's own demuxer reads the sound
        AVStream* stream = format_->streams[stream_];
        decoder_.reset(avcodec_alloc_context3(codec));
        if (const int threads = decodingThreads(); decoder_ && threads > 1) {
            // Decoding threads where there are cores for them: a seek decodes up to a key
            // interval forward at once.
            decoder_->thread_count = threads;
            decoder_->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
        } else if (decoder_) {
            decoder_->thread_count = 1;
        }
        if (!decoder_ || avcodec_parameters_to_context(decoder_.get(), stream->codecpar) < 0 ||
            avcodec_open2(decoder_.get(), codec, nullptr) < 0) {
            throw std::runtime_error(describe("has a video stream that cannot be decoded"));
        }
        if (decoder_->width <= 0 || decoder_->height <= 0) {
            throw std::runtime_error(describe("has a video stream without a picture size"));
        }
        timeBase_ = stream->time_base;
        startTicks_ = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
        endTicks_ = stream->duration > 0 ? startTicks_ + stream->duration : -1;
        const AVRational rate = av_guess_frame_rate(format_, stream, nullptr);
        frameMs_ = rate.num > 0 && rate.den > 0 ? 1000.0 * rate.den / rate.num : 1000.0 / 30.0;
        if (format_->duration > 0) {
            durationMs_ = static_cast<double>(format_->duration) / 1000.0;
        } else if (stream->duration > 0) {
            durationMs_ = static_cast<double>(stream->duration) * 1000.0 * av_q2d(timeBase_);
        }
        packet_.reset(av_packet_alloc());
        picture_.reset(av_frame_alloc());
        held_.reset(av_frame_alloc());
    }

    // From here on a wait for more of a growing file ends as soon as wanted() says so.
    void giveUpWaitsWhen(std::function<bool()> wanted) {
        input_.giveUpWaitsWhen(std::move(wanted));
    }
    // The last read was a wait given up (a seek came): decoding on has lost a packet, so only a
    // seek goes on from here.
    bool gaveUpWaiting() const { return input_.gaveUpWaiting(); }

    int width() const { return decoder_->width; }
    int height() const { return decoder_->height; }
    double durationMs() const { return durationMs_; }
    double frameMs() const { return frameMs_; }

    // Moves to the key frame at or before positionMs and forgets what the decoder holds.
    void seek(double positionMs) {
        input_.resume();
        const std::int64_t ticks = ticksOf(positionMs);
        if (av_seek_frame(format_, stream_, ticks, AVSEEK_FLAG_BACKWARD) < 0) {
            // Before the first key frame: start over from the beginning.
            av_seek_frame(format_, stream_, startTicks_, AVSEEK_FLAG_BACKWARD);
        }
        avcodec_flush_buffers(decoder_.get());
        av_frame_unref(held_.get());
        reachedTicks_ = -1;
        draining_ = false;
        drained_ = false;
        lastStartMs_ = -1;
        lastEndMs_ = -1;
        discardUpTo(positionMs);
    }

    // Whether decoding on from where the decoder is reaches positionMs at no more cost than a
    // seek: its picture has not come out yet, and no key frame lies between the last picture
    // and it (a seek would start from that same key interval or an earlier one). The index
    // gives a key frame's decoding time, a little before its showing time, so a target just
    // before a key frame may seek where decoding on would do. Decoding on is exact either way;
    // only the cost differs.
    bool decodesOnTo(double positionMs) const {
        if (gaveUpWaiting() || draining_ || drained_ || lastStartMs_ < 0 ||
            positionMs < lastEndMs_) {
            return false;
        }
        AVStream* stream = format_->streams[stream_];
        const int entry =
            av_index_search_timestamp(stream, ticksOf(positionMs), AVSEEK_FLAG_BACKWARD);
        const AVIndexEntry* key = entry >= 0 ? avformat_index_get_entry(stream, entry) : nullptr;
        return key != nullptr && key->timestamp <= ticksOf(lastStartMs_);
    }
    // Goes on decoding towards positionMs without moving in the file.
    void decodeOnTo(double positionMs) { discardUpTo(positionMs); }

    // The next decoded picture, or false at the end of the stream or when a wait for data was
    // given up. Throws std::runtime_error when the file cannot be read on (cut short, damaged).
    bool next() {
        while (true) {
            const int received = avcodec_receive_frame(decoder_.get(), picture_.get());
            if (received == 0) {
                lastStartMs_ = startMs();
                lastEndMs_ = lastStartMs_ + lengthMs();
                return true;
            }
            if (received == AVERROR_EOF) {
                drained_ = true;
                return false;
            }
            if (received != AVERROR(EAGAIN)) {
                throw std::runtime_error(describe("is cut short or damaged (decoding failed): " +
                                                  ffmpeg::errorText(received)));
            }
            feed();
            if (gaveUpWaiting()) {
                return false;
            }
        }
    }

    double startMs() const {
        const std::int64_t pts = picture_->best_effort_timestamp != AV_NOPTS_VALUE
                                     ? picture_->best_effort_timestamp
                                     : picture_->pts;
        if (pts == AV_NOPTS_VALUE) {
            return 0;
        }
        return static_cast<double>(pts - startTicks_) * 1000.0 * av_q2d(timeBase_);
    }
    double lengthMs() const {
        return picture_->pkt_duration > 0
                   ? static_cast<double>(picture_->pkt_duration) * 1000.0 * av_q2d(timeBase_)
                   : frameMs_;
    }

    // Hands the current picture over (the decoder's planes, shared, not copied).
    audio::ffmpeg::Frame takePicture() {
        audio::ffmpeg::Frame taken(av_frame_alloc());
        if (!taken) {
            throw std::runtime_error(describe("cannot be decoded: out of memory"));
        }
        av_frame_move_ref(taken.get(), picture_.get());
        return taken;
    }
    // Keeps the current picture aside instead of queuing it (passed over on the way to a
    // seek target), in case the stream ends before the target.
    void holdPicture() {
        av_frame_unref(held_.get());
        av_frame_move_ref(held_.get(), picture_.get());
    }
    // Makes the held picture current again; false when none is held.
    bool restoreHeld() {
        if (held_->data[0] == nullptr) {
            return false;
        }
        av_frame_unref(picture_.get());
        av_frame_move_ref(picture_.get(), held_.get());
        return true;
    }

  private:
    std::string describe(const std::string& what) const { return input_.describe(what); }

    std::int64_t ticksOf(double positionMs) const {
        return startTicks_ + av_rescale_q(static_cast<std::int64_t>(positionMs * 1000.0),
                                          AVRational{1, 1000000}, timeBase_);
    }

    // Pictures that end a frame before the target (and before the last picture, which a seek
    // past the end shows) are never shown: the decoder may leave out those that no other
    // picture refers to, which halves the work of a seek in a stream with B-frames.
    void discardUpTo(double positionMs) {
        discardBeforeMs_ = std::min(positionMs, durationMs_ - frameMs_) - frameMs_;
    }

    bool endsBeforeDiscardLimit(const AVPacket& packet) const {
        if (packet.pts == AV_NOPTS_VALUE) {
            return false;
        }
        const double startMs =
            static_cast<double>(packet.pts - startTicks_) * 1000.0 * av_q2d(timeBase_);
        const double lengthMs =
            packet.duration > 0 ? static_cast<double>(packet.duration) * 1000.0 * av_q2d(timeBase_)
                                : frameMs_;
        return startMs + lengthMs < discardBeforeMs_;
    }

    // The end of the file came well before the end of the picture stream that the file
    // announces: the file was cut between two packets (an MP4's index lists packets that are
    // not there). Nothing read since the last seek says nothing.
    void requireWhole() const {
        if (endTicks_ <= 0 || reachedTicks_ < 0) {
            return;
        }
        const auto toMs = [&](std::int64_t ticks) {
            return static_cast<double>(ticks - startTicks_) * 1000.0 * av_q2d(timeBase_);
        };
        if (toMs(reachedTicks_) < toMs(endTicks_) - kCutShortMs) {
            char text[96];
            std::snprintf(text, sizeof text, "(its pictures end at %.2f s of %.2f s)",
                          toMs(reachedTicks_) / 1000.0, toMs(endTicks_) / 1000.0);
            throw std::runtime_error(describe("is cut short " + std::string(text)));
        }
    }

    // Hands the decoder the next packet of the video stream, or the end of the stream.
    void feed() {
        if (draining_) {
            throw std::runtime_error(describe("decoder ended unexpectedly"));
        }
        while (true) {
            const int read = av_read_frame(format_, packet_.get());
            if (gaveUpWaiting()) {
                av_packet_unref(packet_.get());  // perhaps a part of one: a seek comes next
                return;
            }
            if (read == AVERROR_EOF) {
                requireWhole();
                draining_ = true;
                avcodec_send_packet(decoder_.get(), nullptr);
                return;
            }
            if (read < 0) {
                throw std::runtime_error(describe("is cut short or damaged (reading stopped): " +
                                                  ffmpeg::errorText(read)));
            }
            const bool ours = packet_->stream_index == stream_;
            if (ours && (packet_->flags & AV_PKT_FLAG_CORRUPT) != 0) {
                // The file ends inside this picture's data. A single decoding thread reports
                // the broken picture itself; frame threads may pass over it without a word.
                av_packet_unref(packet_.get());
                throw std::runtime_error(
                    describe("is cut short or damaged (a picture's data is "
                             "incomplete)"));
            }
            int sent = 0;
            if (ours && packet_->pts != AV_NOPTS_VALUE) {
                reachedTicks_ = std::max(reachedTicks_, packet_->pts + packet_->duration);
            }
            if (ours) {
                decoder_->skip_frame =
                    endsBeforeDiscardLimit(*packet_) ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
                sent = avcodec_send_packet(decoder_.get(), packet_.get());
            }
            av_packet_unref(packet_.get());
            if (ours) {
                if (sent < 0 && sent != AVERROR(EAGAIN)) {
                    throw std::runtime_error(
                        describe("is cut short or damaged: " + ffmpeg::errorText(sent)));
                }
                return;
            }
        }
    }

    MediaInput input_;
    AVFormatContext* format_;  // input_'s
    ffmpeg::CodecContext decoder_;
    ffmpeg::Packet packet_;
    ffmpeg::Frame picture_;
    ffmpeg::Frame held_;
    int stream_ = -1;
    AVRational timeBase_{1, 1};
    std::int64_t startTicks_ = 0;
    double frameMs_ = 0;
    double durationMs_ = 0;
    double discardBeforeMs_ = -1;
    std::int64_t endTicks_ = -1;
    // How far the packets read since the last seek reach; -1 before one was read.
    std::int64_t reachedTicks_ = -1;
    // The last picture that came out of the decoder since the last seek; -1 before one did.
    double lastStartMs_ = -1;
    double lastEndMs_ = -1;
    bool draining_ = false;
    bool drained_ = false;
};

VideoDecoder::VideoDecoder(std::filesystem::path path, std::shared_ptr<GrowingFile> growing)
    : path_(std::move(path)), growing_(std::move(growing)) {
    opening.fetch_add(1);
    thread_ = std::jthread([this](std::stop_token stop) {
        ThreadSignalStack::ensureForThisThread();
        run(stop);
    });
}

VideoDecoder::~VideoDecoder() {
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

int VideoDecoder::openingCount() {
    return opening.load();
}

void VideoDecoder::settle(State state) {
    if (state_ == State::Opening) {
        opening.fetch_sub(1);
    }
    state_ = state;
}

VideoDecoder::State VideoDecoder::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

std::string VideoDecoder::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

void VideoDecoder::fail(const std::string& reason) {
    std::lock_guard lock(mutex_);
    settle(State::Failed);
    error_ = reason;
    changed_.notify_all();
}

void VideoDecoder::seek(double positionMs) {
    std::lock_guard lock(mutex_);
    queue_.clear();
    ++generation_;
    seekTarget_ = positionMs;
    seekPending_ = true;
    endOfStream_ = false;
    changed_.notify_all();
}

std::optional<VideoFrame> VideoDecoder::takeFrame(double positionMs, bool takeEarly,
                                                  int maxWaitMs) {
    // Half a millisecond of slack, so rounding of time bases never holds a frame back.
    constexpr double kSlackMs = 0.5;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxWaitMs);
    std::unique_lock lock(mutex_);
    std::optional<VideoFrame> due;
    while (true) {
        while (!queue_.empty() &&
               (queue_.front().startMs <= positionMs + kSlackMs || (takeEarly && !due))) {
            due = std::move(queue_.front());
            queue_.pop_front();
            changed_.notify_all();
        }
        if (!queue_.empty() || endOfStream_ || state_ == State::Failed) {
            return due;
        }
        // A file still arriving holds the frame for its data no longer than for anything else:
        // that wait is the network's, not this machine's.
        if (waitingForData_.load()) {
            return due;
        }
        // The worker's wait for data is not signalled, so look again every few milliseconds.
        const auto wake = std::min(deadline, std::chrono::steady_clock::now() + kDataPoll);
        if (changed_.wait_until(lock, wake) == std::cv_status::timeout &&
            std::chrono::steady_clock::now() >= deadline) {
            return due;
        }
    }
}

void VideoDecoder::setPictureKey(std::shared_ptr<const render::ChromaKey> key) {
    std::lock_guard lock(mutex_);
    key_ = std::move(key);
}

bool VideoDecoder::waitingForData() const {
    return waitingForData_.load();
}

bool VideoDecoder::starved() const {
    std::lock_guard lock(mutex_);
    return waitingForData_.load() && queue_.empty() && !endOfStream_;
}

bool VideoDecoder::finished() const {
    std::lock_guard lock(mutex_);
    return endOfStream_ && queue_.empty();
}

void VideoDecoder::recycle(std::vector<std::uint32_t>&& pixels) {
    std::lock_guard lock(mutex_);
    if (spare_.size() < kQueueFrames) {
        spare_.push_back(std::move(pixels));
    }
}

void VideoDecoder::keyPicture(PictureConverter& converter, VideoFrame& frame) {
    {
        std::lock_guard lock(mutex_);
        if (!spare_.empty()) {
            frame.keyedPixels = std::move(spare_.back());
            spare_.pop_back();
        }
    }
    const AVFrame& picture = *frame.picture;
    frame.keyedPixels.resize(static_cast<std::size_t>(picture.width) *
                             static_cast<std::size_t>(picture.height));
    converter.convert(picture, frame.keyedPixels.data(), picture.width);
    frame.key->apply(frame.keyedPixels.data(), picture.width, picture.height, picture.width);
}

void VideoDecoder::run(std::stop_token stop) {
    std::unique_ptr<Worker> worker;
    const auto describeGrowing = [&](const std::string& fallback) {
        return growing_ && growing_->failed()
                   ? "video '" + path_.string() + "' stopped arriving: " + growing_->failure()
                   : fallback;
    };
    try {
        worker = std::make_unique<Worker>(path_, stop, growing_, waitingForData_);
        info_.width = worker->width();
        info_.height = worker->height();
        info_.durationMs = worker->durationMs();
        info_.frameMs = worker->frameMs();
        worker->giveUpWaitsWhen([this] {
            std::lock_guard lock(mutex_);
            return seekPending_;
        });
    } catch (const std::exception& e) {
        fail(describeGrowing(e.what()));
        return;
    }

    PictureConverter converter;
    std::uint64_t generation = 0;
    double target = 0;
    bool announced = false;
    bool pushedSinceSeek = false;
    try {
        while (!stop.stop_requested()) {
            {
                std::unique_lock lock(mutex_);
                if (seekPending_) {
                    seekPending_ = false;
                    generation = generation_;
                    target = seekTarget_;
                    lock.unlock();
                    if (worker->decodesOnTo(target)) {
                        worker->decodeOnTo(target);
                    } else {
                        worker->seek(target);
                    }
                    pushedSinceSeek = false;
                    continue;
                }
            }
            bool decoded = worker->next();
            if (!decoded && worker->gaveUpWaiting()) {
                continue;  // a seek came while the worker waited for data
            }
            if (!decoded && !pushedSinceSeek && worker->restoreHeld()) {
                decoded = true;  // a seek past the last picture shows the last picture
                target = -1;
            }
            if (!decoded) {
                if (!announced) {
                    throw std::runtime_error("video '" + path_.string() +
                                             "' has no picture that can be decoded");
                }
                std::unique_lock lock(mutex_);
                if (generation == generation_) {
                    endOfStream_ = true;
                    changed_.notify_all();
                }
                changed_.wait(lock, stop, [&] { return seekPending_; });
                continue;
            }
            const double startMs = worker->startMs();
            const double endMs = startMs + worker->lengthMs();
            if (endMs <= target + 0.5) {
                worker->holdPicture();  // before the seek target: decoded only to reach it
                continue;
            }
            VideoFrame frame;
            frame.picture = worker->takePicture();
            frame.startMs = startMs;
            frame.endMs = endMs;
            frame.generation = generation;
            {
                std::lock_guard lock(mutex_);
                frame.key = key_;
            }
            if (frame.key) {
                try {
                    keyPicture(converter, frame);
                } catch (const std::exception& e) {
                    throw std::runtime_error("video '" + path_.string() + "' has " + e.what());
                }
            }
            std::unique_lock lock(mutex_);
            changed_.wait(lock, stop, [&] { return queue_.size() < kQueueFrames || seekPending_; });
            if (stop.stop_requested() || seekPending_ || generation != generation_) {
                continue;
            }
            queue_.push_back(std::move(frame));
            pushedSinceSeek = true;
            if (!announced) {
                announced = true;
                settle(State::Ready);
            }
            changed_.notify_all();
        }
    } catch (const std::exception& e) {
        fail(describeGrowing(e.what()));
    }
}

}  // namespace eng::media
