#pragma once

#include <chrono>
#include <filesystem>
#include <string>

namespace zorvik::e2e {

// Plays a video file in headless Chromium: a page served on 127.0.0.1 holds it in a <video>
// that starts by itself (muted), and reports back to the server what the element saw: when it
// started playing, and then either its end (with videoWidth and duration) or its error.
class HeadlessBrowser {
  public:
    struct Playback {
        bool ended = false;
        int videoWidth = 0;
        int videoHeight = 0;
        double duration = 0.0;       // seconds, as the element reports it
        double playedSeconds = 0.0;  // from "playing" to "ended", on the page's clock
        std::string error;           // the element's error, or why nothing was reported
    };

    // The browser program, or empty when none is installed.
    static std::filesystem::path program();

    // Plays the file; waits up to timeout for the page's report. workFolder receives the page,
    // the browser's profile and its log.
    static Playback play(const std::filesystem::path& video,
                         const std::filesystem::path& workFolder, std::chrono::seconds timeout);
};

}  // namespace zorvik::e2e
