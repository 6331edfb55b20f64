#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "app/MakeOptions.h"
#include "app/MakeProgressBar.h"

namespace eng::host {
class ScriptRunner;
}

namespace zorvik {

class MakeFrameHost;

// Drives the loaded main scene through one make, as a user would: home screen, search, template
// download and opening, photo slots with the crop screen, name caption, save, and the wait for
// the recording. Each step is a generated script played by the runner; between steps the driver
// looks at the scene and the catalogue to choose the next one.
class MakeDriver {
  public:
    struct Result {
        std::filesystem::path video;  // the new MP4 in the public video folder
        std::string error;            // why there is none
        explicit operator bool() const { return error.empty(); }
    };

    MakeDriver(MakeFrameHost& host, eng::host::ScriptRunner& runner, MakeProgressBar& progress)
        : host_(host), runner_(runner), progress_(progress) {}

    Result run(const MakeOptions& options);

    // The names of the templates the cached catalogue lists, in catalogue order.
    static std::vector<std::string> catalogueTemplateNames();

  private:
    Result runSteps(const MakeOptions& options);
    // Plays script text; returns the runner's failure message, empty when it passed.
    std::string play(const std::string& stepName, const std::string& text);
    std::string openTemplate(const std::string& templateName);
    // A song file of this computer in place of the template's, through the music library.
    std::string useSong(const MakeOptions& options);
    // Runs frames until the object at path is shown or seconds of frames have passed.
    bool shownWithin(const char* path, double seconds);
    std::string setNameCaption(const std::string& name);
    std::string recordVideo(Result& result);
    void watchRecording();
    // A recording asked to be shorter than its song ends the way a finished song ends it.
    void endRecordingAfterSeconds();
    void applyFrameSize();

    MakeFrameHost& host_;
    eng::host::ScriptRunner& runner_;
    MakeProgressBar& progress_;
    MakeOptions options_;
    bool endRequested_ = false;
};

}  // namespace zorvik
