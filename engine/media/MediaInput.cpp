/*
 * Opens and probes a demuxer in the constructor, then lets its decoder narrow it to one stream. A
 * growing file is read through a GrowingFileReader; otherwise FFmpeg opens the path itself, and
 * the calls about waiting do nothing.
 */
#include "engine/media/MediaInput.h"

#include <stdexcept>
#include <utility>

namespace eng::media {

namespace ffmpeg = audio::ffmpeg;

MediaInput::MediaInput(const std::filesystem::path& path, std::stop_token stop,
                       const std::shared_ptr<GrowingFile>& growing, std::atomic<bool>& waiting)
    : path_(path), stop_(std::move(stop)) {
    AVFormatContext* raw = avformat_alloc_context();
    if (raw == nullptr) {
        throw std::runtime_error(describe("cannot be opened: out of memory"));
    }
    if (growing) {
        // The download may have finished and renamed the file since the player opened it.
        const std::string renamed = growing->renamedPath();
        reader_ = std::make_unique<GrowingFileReader>(
            renamed.empty() ? path : std::filesystem::path(renamed), growing, stop_, waiting);
        if (reader_->context() == nullptr) {
            // format_ does not own raw yet, so this exit has to free it by hand.
            avformat_free_context(raw);
            throw std::runtime_error(describe("cannot be opened for reading"));
        }
        raw->pb = reader_->context();
    }
    // Set before the open so that a stop also interrupts opening and probing: a nonzero return
    // makes FFmpeg abort blocking I/O with an error code.
    raw->interrupt_callback.callback = [](void* self) {
        return static_cast<MediaInput*>(self)->stop_.stop_requested() ? 1 : 0;
    };
    raw->interrupt_callback.opaque = this;
    // On failure avformat_open_input frees the context (not the custom input: reader_ keeps it).
    if (const int code = avformat_open_input(&raw, path.c_str(), nullptr, nullptr); code < 0) {
        throw std::runtime_error(describe("cannot be opened: " + ffmpeg::errorText(code)));
    }
    // Ownership moves only after a successful open; if probing then throws, format_ releases the
    // context.
    format_.reset(raw);
    if (const int code = avformat_find_stream_info(format_.get(), nullptr); code < 0) {
        throw std::runtime_error(
            describe("is not a readable media file: " + ffmpeg::errorText(code)));
    }
}

void MediaInput::readOnly(int index) {
    for (unsigned i = 0; i < format_->nb_streams; ++i) {
        // Calling again with another index re-enables that stream, and an index that matches none,
        // such as -1, discards them all.
        format_->streams[i]->discard =
            static_cast<int>(i) == index ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }
}

void MediaInput::giveUpWaitsWhen(std::function<bool()> wanted) {
    if (reader_) {
        reader_->giveUpWaitingWhen(std::move(wanted));
    }
}

void MediaInput::resume() {
    if (reader_) {
        reader_->resume();
    }
}

std::string MediaInput::describe(const std::string& what) const {
    return "video '" + path_.string() + "' " + what;
}

}  // namespace eng::media
