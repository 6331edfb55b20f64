#pragma once

#include <chrono>
#include <string>

namespace zorvik {

// The title a created video shows in the library: the template's name and when it was made
// ("Golden Hour · 3 Jan, 14:17"). It is kept in a small JSON sidecar beside the video's
// thumbnail ("/VideoThumbnail/<video file name>.json"), written when the recording is done; a
// video without one (made with another data folder, copied in) shows its date alone.
class VideoTitle {
  public:
    using Clock = std::chrono::system_clock;

    // The sidecar of the video at videoPath.
    static std::string sidecarPath(const std::string& videoPath);
    // Writes the sidecar of the video at videoPath, a video of templateName, through a
    // temporary name; false (and why in the log) when it cannot be written.
    static bool write(const std::string& videoPath, const std::string& templateName);
    // The title of the video at videoPath: from its sidecar, else its date.
    static std::string read(const std::string& videoPath);

    // When the video was made: the time stamp in its name ("Zorvik_yyyy_MM_dd_HH_mm_ss_fff",
    // local time), else the file's modification time.
    static Clock::time_point madeAt(const std::string& videoPath);
    // "Golden Hour · 3 Jan, 14:17"; the date alone without a name; the year is added for a
    // video of another year than now's.
    static std::string compose(const std::string& templateName, Clock::time_point madeAt,
                               Clock::time_point now = Clock::now());
};

}  // namespace zorvik
