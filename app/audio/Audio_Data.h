#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace eng::ui {
class Image;
class Text;
class Toggle;
class ToggleGroup;
}  // namespace eng::ui

namespace zorvik {

// One song row of the music library: its title, and an action area in one of three states (not
// downloaded, downloading with its percentage and fill bar, downloaded) with the preview's play
// and pause controls beside it. Rows are recycled while the list scrolls: each frame a row shows
// the state of the song it is bound to now, which the main controller's library state keeps.
class Audio_Data : public eng::Component {
  public:
    std::string audio_name;
    std::string audio_zipPath;
    eng::Ref<eng::ui::Text> audio_name_txt;
    eng::Ref<eng::Object> downloadBtn;
    eng::Ref<eng::Object> downloadingBtn;
    eng::Ref<eng::Object> useBtn;
    eng::Ref<eng::ui::Text> downloadingPercentage;
    eng::Ref<eng::ui::Image> downloadingFiller;
    eng::Ref<eng::ui::Toggle> toggleBtn;
    eng::Ref<eng::ui::ToggleGroup> toggleGroup1;
    eng::Ref<eng::Object> playBtn;
    eng::Ref<eng::Object> PauseBtn;
    bool isPlaying = false;

    // Binds the row to a song: its title shows, and its object is named by it for scripts.
    void setData(const std::string& video_name_str, const std::string& video_dataZip_path);
    // The row's download or preview action: downloads a song that is not on the device, else
    // plays its preview.
    void downloadVideoAllData();
    // Uses the song in the editor: the preview ends, the song and its lyrics replace the
    // template's, the library closes and the editor's preview starts again.
    void useBtnClick();
    void pausePreview();

    void Update() override;
    void OnDisable() override;

    static void registerType();

  private:
    enum class State { Unknown, NotDownloaded, Downloading, Downloaded };
    void showState();
    void showProgress(float ratio);

    State shown_ = State::Unknown;
    float shownRatio_ = -1.0f;
};

}  // namespace zorvik
