#include "engine/media/Mp4Recorder.h"
#include "engine/core/ThreadSignalStack.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/media/FileMover.h"
#include "engine/media/MediaEvents.h"
#include "engine/media/Mp4Writer.h"

namespace eng::media {
namespace fs = std::filesystem;

namespace {

struct Job {
    enum class Kind { Frame, Samples, Finish, Abandon };
    Kind kind = Kind::Frame;
    std::vector<std::uint8_t> pixels;  // frames: tightly packed BGRA rows
    std::vector<float> samples;
    std::int64_t position = 0;  // frame index, or first sample
};

std::atomic<int>& workCounter() {
    static std::atomic<int> counter{0};
    return counter;
}

// A name in the work folder no other recording of this or another process uses.
fs::path workFile(const Mp4RecorderSettings& settings) {
    const std::string name = ".recording-" + std::to_string(::getpid()) + "-" +
                             std::to_string(workCounter().fetch_add(1)) + ".mp4";
    return fs::path(settings.workFolder) / name;
}

}  // namespace

struct Mp4Recorder::Impl {
    Mp4RecorderSettings settings;
    fs::path workPath;
    // Where the finished file went: outputPath, or the next free name when that was taken.
    std::string finishedPath;

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Job> jobs;
    std::vector<std::vector<std::uint8_t>> freeFrames;  // reused pixel buffers
    std::vector<std::uint8_t> drawing;                  // lent by frameToDraw (main thread)
    bool lent = false;
    std::int64_t lastFramePosition = -1;  // main thread: the place of the last committed frame
    int queuedFrames = 0;
    bool closed = false;  // no more commits
    std::optional<std::string> error;

    std::atomic<std::int64_t> framesCommitted{0};
    std::atomic<std::int64_t> backPressureWaits{0};
    std::thread worker;

    void push(Job job) {
        {
            const std::lock_guard lock(mutex);
            jobs.push_back(std::move(job));
        }
        changed.notify_all();
    }

    void run();
    void finish(Mp4Writer* writer, bool abandoned);
    // Before the last job is queued, so the worker that takes it always sees the mark.
    void markFinishing() {
        finishing = true;
        MediaEvents::beginFinishing();
    }
    std::atomic<bool> finishing{false};
    void report(const std::optional<std::string>& failure, bool abandoned);
};

void Mp4Recorder::Impl::run() {
    std::unique_ptr<Mp4Writer> writer;
    try {
        fs::create_directories(workPath.parent_path());
        writer = std::make_unique<Mp4Writer>(workPath.string(), settings);
    } catch (const std::exception& e) {
        const std::lock_guard lock(mutex);
        error = e.what();
    }
    while (true) {
        Job job;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return !jobs.empty(); });
            job = std::move(jobs.front());
            jobs.pop_front();
        }
        if (job.kind == Job::Kind::Finish || job.kind == Job::Kind::Abandon) {
            finish(writer.get(), job.kind == Job::Kind::Abandon);
            return;
        }
        const bool failed = [&] {
            const std::lock_guard lock(mutex);
            return error.has_value();
        }();
        try {
            if (!failed && job.kind == Job::Kind::Frame) {
                writer->writeVideo(job.pixels.data(), settings.width * 4, job.position);
            } else if (!failed && job.kind == Job::Kind::Samples) {
                writer->writeAudio(job.samples, job.position);
            }
        } catch (const std::exception& e) {
            const std::lock_guard lock(mutex);
            error = e.what();
        }
        if (job.kind == Job::Kind::Frame) {
            {
                const std::lock_guard lock(mutex);
                --queuedFrames;
                freeFrames.push_back(std::move(job.pixels));
            }
            changed.notify_all();
        }
    }
}

void Mp4Recorder::Impl::finish(Mp4Writer* writer, bool abandoned) {
    std::optional<std::string> failure;
    {
        const std::lock_guard lock(mutex);
        failure = error;
    }
    if (!failure && !abandoned) {
        try {
            writer->finish();
            if (writer->videoFrames() == 0) {
                throw std::runtime_error(settings.outputPath + ": no frame was recorded");
            }
            finishedPath = FileMover::moveIntoPlace(workPath, settings.outputPath).string();
        } catch (const std::exception& e) {
            failure = e.what();
        }
    }
    std::error_code ignored;
    fs::remove(workPath, ignored);  // gone already after a successful move
    report(failure, abandoned);
}

void Mp4Recorder::Impl::report(const std::optional<std::string>& failure, bool abandoned) {
    if (!abandoned) {
        if (failure) {
            MediaEvents::post([callback = settings.onFailure, reason = *failure] {
                if (callback) {
                    callback(reason);
                }
            });
        } else {
            MediaEvents::post([callback = settings.onComplete, path = finishedPath] {
                if (callback) {
                    callback(path);
                }
            });
        }
    }
    if (finishing) {
        MediaEvents::endFinishing();
    }
    MediaEvents::untrackWorker();
}

Mp4Recorder::Mp4Recorder(Mp4RecorderSettings settings) : impl_(std::make_shared<Impl>()) {
    impl_->settings = std::move(settings);
    if (impl_->settings.queuedFrames < 1) {
        impl_->settings.queuedFrames = 1;
    }
    impl_->workPath = workFile(impl_->settings);
    MediaEvents::trackWorker();
    // The worker holds the state: it lives on after dispose() until the file is finished.
    impl_->worker = std::thread([state = impl_] {
        ThreadSignalStack::ensureForThisThread();
        state->run();
    });
    impl_->worker.detach();
}

Mp4Recorder::~Mp4Recorder() {
    bool open = false;
    {
        const std::lock_guard lock(impl_->mutex);
        open = !impl_->closed;
        impl_->closed = true;
    }
    if (open) {
        impl_->markFinishing();
        impl_->push(Job{Job::Kind::Abandon, {}, {}, 0});
    }
}

void Mp4Recorder::commitFrame(const std::uint8_t* bgra, int stride, double seconds) {
    std::uint8_t* pixels = frameToDraw();
    if (pixels == nullptr) {
        return;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(impl_->settings.width) * 4;
    for (int y = 0; y < impl_->settings.height; ++y) {
        std::memcpy(pixels + rowBytes * static_cast<std::size_t>(y),
                    bgra + static_cast<std::ptrdiff_t>(stride) * y, rowBytes);
    }
    commitDrawnFrame(seconds);
}

std::uint8_t* Mp4Recorder::frameToDraw() {
    Impl& state = *impl_;
    if (state.lent) {
        return state.drawing.data();
    }
    {
        std::unique_lock lock(state.mutex);
        if (state.closed || state.error) {
            return nullptr;
        }
        if (state.queuedFrames >= state.settings.queuedFrames) {
            ++state.backPressureWaits;
            state.changed.wait(lock,
                               [&] { return state.queuedFrames < state.settings.queuedFrames; });
        }
        ++state.queuedFrames;
        if (!state.freeFrames.empty()) {
            state.drawing = std::move(state.freeFrames.back());
            state.freeFrames.pop_back();
        }
    }
    state.drawing.resize(static_cast<std::size_t>(state.settings.width) * 4 *
                         static_cast<std::size_t>(state.settings.height));
    state.lent = true;
    return state.drawing.data();
}

bool Mp4Recorder::wantsFrameAt(double seconds) const {
    return std::llround(seconds * impl_->settings.framesPerSecond) > impl_->lastFramePosition;
}

void Mp4Recorder::commitDrawnFrame(double seconds) {
    Impl& state = *impl_;
    if (!state.lent) {
        return;
    }
    state.lent = false;
    Job job;
    job.pixels = std::move(state.drawing);
    job.position = std::max<std::int64_t>(state.lastFramePosition + 1,
                                          std::llround(seconds * state.settings.framesPerSecond));
    state.lastFramePosition = job.position;
    {
        const std::lock_guard lock(state.mutex);
        if (state.closed || state.error) {  // closed while the frame was drawn: not recorded
            --state.queuedFrames;
            state.freeFrames.push_back(std::move(job.pixels));
            return;
        }
        state.jobs.push_back(std::move(job));
    }
    ++state.framesCommitted;
    state.changed.notify_all();
}

void Mp4Recorder::commitSamples(std::span<const float> interleaved, double seconds) {
    {
        const std::lock_guard lock(impl_->mutex);
        if (impl_->closed || impl_->error) {
            return;
        }
    }
    Job job;
    job.kind = Job::Kind::Samples;
    job.samples.assign(interleaved.begin(), interleaved.end());
    job.position = std::llround(seconds * impl_->settings.sampleRate);
    impl_->push(std::move(job));
}

void Mp4Recorder::dispose() {
    {
        const std::lock_guard lock(impl_->mutex);
        if (impl_->closed) {
            return;
        }
        impl_->closed = true;
    }
    impl_->markFinishing();
    impl_->push(Job{Job::Kind::Finish, {}, {}, 0});
}

std::int64_t Mp4Recorder::framesCommitted() const {
    return impl_->framesCommitted.load();
}

std::int64_t Mp4Recorder::backPressureWaits() const {
    return impl_->backPressureWaits.load();
}

}  // namespace eng::media
