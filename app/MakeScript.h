#pragma once

#include <string>

namespace zorvik {

// The script lines `zorvik make` plays, step by step, to do what a user does on the screens:
// find the template with the home screen's search, open (and first download) it, fill the
// photo slots through the picker and the crop screen, and press save. Names are the scene's
// object names that scripts rely on.
class MakeScript {
  public:
    // Virtual seconds each step may take before the make gives up.
    static constexpr int kStartSeconds = 60;
    static constexpr int kScreenSeconds = 20;
    static constexpr int kDownloadSeconds = 600;

    // The home screen is up with its catalogue.
    static std::string waitForHome();
    // Searches the template by name and taps its tile's button.
    static std::string tapTemplate(const std::string& templateName);
    // The download popup has closed; the button now opens the template.
    static std::string openAfterDownload(const std::string& templateName);
    // The editor shows with its photo slots.
    static std::string waitForEditor();
    // Taps the slot, picks the photo and confirms the crop as the crop screen first frames it.
    static std::string fillSlot(int slot, const std::string& photo);
    // Waits until the theme's name caption has faded in, taps it, types the name into the name
    // editor (replacing what it opens with) and confirms it.
    static std::string nameCaption(const std::string& name);
    // Opens the music library and uses a song file of this computer, as "Use a song from this
    // computer" does; waits until the library closes on the new song.
    static std::string useLocalSong(const std::string& song);
    // Taps save and waits for the recording screen.
    static std::string startRecording();
    // Waits for the created video's screen, for up to seconds of recording.
    static std::string waitForVideo(int seconds);

    // The tile button of a template in the search results.
    static std::string searchTilePath(const std::string& templateName);
    // A script token: text in double quotes with \ and " escaped. Throws std::invalid_argument
    // for control characters (a line break would end the command).
    static std::string quote(const std::string& text);
};

}  // namespace zorvik
