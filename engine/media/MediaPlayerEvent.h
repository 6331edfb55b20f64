#pragma once

namespace eng::media {

// What a MediaPlayer tells its listeners, always on the main thread.
enum class MediaPlayerEvent {
    ReadyToPlay,      // the file is open and its first frame is decoded
    FirstFrameReady,  // the first frame of the file is in the texture
    Started,          // playback began (or resumed)
    FinishedPlaying,  // playback reached the end
    Error,            // the file cannot be played; the message says why
};

const char* toString(MediaPlayerEvent event);

}  // namespace eng::media
