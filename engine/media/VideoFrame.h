#pragma once

#include <cstdint>

#include "engine/audio/FfmpegHandles.h"

namespace eng::media {

// One decoded picture as the decoder made it (its planes are shared with the decoder's pool,
// nothing is copied); the player converts it once, into its texture, when it is shown.
struct VideoFrame {
    double startMs = 0;            // presentation time from the start of the file
    double endMs = 0;              // when the next frame is due
    std::uint64_t generation = 0;  // the seek this frame belongs to
    audio::ffmpeg::Frame picture;
};

}  // namespace eng::media
