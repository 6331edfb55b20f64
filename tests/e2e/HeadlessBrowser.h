#pragma once

#include <array>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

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

    struct Point {
        int x = 0;
        int y = 0;
    };
    using Rgb = std::array<int, 3>;
    struct Colours {
        std::vector<Rgb> colours;  // one for each point asked for, as the page's canvas read it
        std::string error;         // the element's error, or why nothing was reported
    };

    // Plays the file; waits up to timeout for the page's report. workFolder receives the page,
    // the browser's profile and its log.
    static Playback play(const std::filesystem::path& video,
                         const std::filesystem::path& workFolder, std::chrono::seconds timeout);

    // Shows the picture of the file at the given time and reads the colours at the points (in
    // the video's pixels) back from a canvas the picture was drawn on, as a web page would.
    static Colours colours(const std::filesystem::path& video, double atSeconds,
                           const std::vector<Point>& points,
                           const std::filesystem::path& workFolder, std::chrono::seconds timeout);

  private:
    // Serves page as index.html?query beside the video, runs the browser on it and returns what
    // the page reported (empty, with error set, when it reported nothing in time).
    static std::map<std::string, std::string> report(const char* page, const std::string& query,
                                                     const std::filesystem::path& video,
                                                     const std::filesystem::path& workFolder,
                                                     std::chrono::seconds timeout,
                                                     std::string& error);
};

}  // namespace zorvik::e2e
