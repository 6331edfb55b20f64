#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>

#include "engine/audio/FfmpegHandles.h"
#include "engine/media/GrowingFile.h"
#include "engine/media/GrowingFileReader.h"

namespace eng::media {

// A demuxer on one media file for one decoder of the player: the file opened (through a
// GrowingFileReader of its own while it is still being written) and its streams probed. A stop
// on the token interrupts FFmpeg's reading, so a player that lets go is never held by a pipe or
// a stalled disk. Throws std::runtime_error naming the file when it cannot be opened or is not
// media.
class MediaInput {
  public:
    MediaInput(const std::filesystem::path& path, std::stop_token stop,
               const std::shared_ptr<GrowingFile>& growing, std::atomic<bool>& waiting);
    // FFmpeg holds on to its address (the interrupt callback's).
    MediaInput(const MediaInput&) = delete;
    MediaInput& operator=(const MediaInput&) = delete;

    AVFormatContext* format() const { return format_.get(); }

    // Reads only the stream at index: the other streams' packets are passed over unread.
    void readOnly(int index);

    // From here on a wait for more of a growing file ends as soon as wanted() says so (a seek
    // came: the decoder seeks instead of waiting for data it may not need).
    void giveUpWaitsWhen(std::function<bool()> wanted);
    // The last read was a wait given up: what it read is lost, so only a seek goes on from here.
    bool gaveUpWaiting() const { return reader_ && reader_->gaveUp(); }
    // Before that seek: the input forgets the read it gave up.
    void resume();

    // "video '<path>' <what>": how every message about the file starts.
    std::string describe(const std::string& what) const;

  private:
    std::filesystem::path path_;
    std::stop_token stop_;
    // Before format_: the demuxer is closed before its input goes.
    std::unique_ptr<GrowingFileReader> reader_;
    audio::ffmpeg::FormatContext format_;
};

}  // namespace eng::media
