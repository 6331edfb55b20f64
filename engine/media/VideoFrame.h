#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/FfmpegHandles.h"
#include "engine/render/ChromaKey.h"

namespace eng::media {

// One decoded picture as the decoder made it (its planes are shared with the decoder's pool,
// nothing is copied); the player converts it once, into its texture, when it is shown. A decoder
// with a picture key converts and keys it itself, on its own thread.
struct VideoFrame {
    double startMs = 0;            // presentation time from the start of the file
    double endMs = 0;              // when the next frame is due
    std::uint64_t generation = 0;  // the seek this frame belongs to
    audio::ffmpeg::Frame picture;
    // With a picture key: the picture as premultiplied BGRA rows of its width, keyed with key.
    std::vector<std::uint32_t> keyedPixels;
    std::shared_ptr<const render::ChromaKey> key;
};

}  // namespace eng::media
