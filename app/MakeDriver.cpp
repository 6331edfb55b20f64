#include "app/MakeDriver.h"

#include <algorithm>
#include <optional>
#include <set>
#include <stdexcept>

#include "app/MakeEffects.h"
#include "app/MakeFrameHost.h"
#include "app/MakeScript.h"
#include "app/audio/AudioManager.h"
#include "app/catalogue/HomeCatalogue.h"
#include "app/catalogue/TemplateNameMatcher.h"
#include "app/editor/AddingText.h"
#include "app/editor/FetchServerData.h"
#include "app/foundation/Const.h"
#include "app/recording/VideoRecord.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/host/ObjectPath.h"
#include "engine/host/ObjectVisibility.h"
#include "engine/host/ScriptRunner.h"
#include "engine/ui/Text.h"

namespace zorvik {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDownloadPopup = "//downLoadVideoDataPopup";
constexpr const char* kMainScreen = "//mainScreen";
constexpr const char* kRecordingScreen = "//videoRendering";
constexpr const char* kCreatedVideoScreen = "//createdVideoPreviewScreen";
// Without a song to go by, a recording may take this long on the virtual clock.
constexpr double kRecordingSecondsWithoutSong = 900.0;

bool isShown(const char* path) {
    const eng::Scene* scene = eng::SceneManager::activeScene();
    if (scene == nullptr) {
        return false;
    }
    const eng::Object* object = eng::host::ObjectPath::parse(path).resolve(*scene);
    return object != nullptr && eng::host::ObjectVisibility::isShown(*object);
}

// What keeps an object off the screen, for messages.
std::string describe(const char* path) {
    const eng::Scene* scene = eng::SceneManager::activeScene();
    const eng::Object* object =
        scene != nullptr ? eng::host::ObjectPath::parse(path).resolve(*scene) : nullptr;
    return object != nullptr ? eng::host::ObjectVisibility::describe(*object)
                             : std::string("not found");
}

// The song of the editor, or null before one is loaded.
const eng::audio::AudioSource* editorSong() {
    if (!FetchServerData::_instance || !FetchServerData::_instance->video_audioSource ||
        !FetchServerData::_instance->video_audioSource->clip()) {
        return nullptr;
    }
    return FetchServerData::_instance->video_audioSource.get();
}

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& name : names) {
        text += "\n  " + name;
    }
    return text;
}

}  // namespace

std::vector<std::string> MakeDriver::catalogueTemplateNames() {
    const auto catalogue = HomeCatalogue::read(Const::appDataStorePath);
    return catalogue.allTemplates.homeContent_videoName;
}

std::string MakeDriver::play(const std::string& stepName, const std::string& text) {
    const auto result = runner_.run(eng::host::Script::fromString(text, "make " + stepName));
    return result.exitCode == 0 ? std::string() : result.message;
}

bool MakeDriver::shownWithin(const char* path, double seconds) {
    const double start = host_.frameClock().now();
    while (!isShown(path)) {
        if (host_.frameClock().now() - start >= seconds || eng::Application::isQuitRequested()) {
            return false;
        }
        host_.runOneFrame();
    }
    return true;
}

MakeDriver::Result MakeDriver::run(const MakeOptions& options) {
    options_ = options;
    try {
        return runSteps(options);
    } catch (const std::invalid_argument& e) {
        return {{}, e.what()};
    }
}

MakeDriver::Result MakeDriver::runSteps(const MakeOptions& options) {
    Result result;
    if (const auto failure = play("start", MakeScript::waitForHome()); !failure.empty()) {
        result.error = "the app did not reach its home screen: " + failure;
        return result;
    }
    if (const auto failure = openTemplate(options.templateName); !failure.empty()) {
        result.error = failure;
        return result;
    }
    for (std::size_t slot = 0; slot < options.photos.size(); ++slot) {
        const std::string photo = fs::absolute(options.photos[slot]).string();
        const auto failure = play("photo " + std::to_string(slot + 1),
                                  MakeScript::fillSlot(static_cast<int>(slot), photo));
        if (!failure.empty()) {
            result.error = "the photo " + options.photos[slot] + " did not go into slot " +
                           std::to_string(slot + 1) + ": " + failure;
            return result;
        }
    }
    if (!options.song.empty()) {
        if (const auto failure = useSong(options); !failure.empty()) {
            result.error = failure;
            return result;
        }
    }
    if (!options.name.empty()) {
        if (const auto failure = setNameCaption(options.name); !failure.empty()) {
            result.error =
                "the name \"" + options.name + "\" did not go into the caption: " + failure;
            return result;
        }
    }
    MakeEffects effects(
        [this](const std::string& step, const std::string& script) { return play(step, script); });
    for (const auto& [name, isLyrics] :
         {std::pair{options.magic, false}, std::pair{options.lyricsTheme, true}}) {
        if (name.empty()) {
            continue;
        }
        if (const auto failure = effects.apply(name, isLyrics); !failure.empty()) {
            result.error = failure;
            return result;
        }
    }
    applyFrameSize();
    result.error = recordVideo(result);
    return result;
}

std::string MakeDriver::useSong(const MakeOptions& options) {
    const std::string song = fs::absolute(options.song).string();
    std::error_code ec;
    if (!fs::is_regular_file(song, ec)) {
        return "the song " + options.song + " is not a file";
    }
    if (!options.lyrics.empty() && !fs::is_regular_file(options.lyrics, ec)) {
        return "the lyrics " + options.lyrics + " are not a file";
    }
    if (AudioManager* library = AudioManager::_instance.get()) {
        library->setLocalSongChoice(options.songStart, options.lyrics.empty()
                                                           ? std::string()
                                                           : fs::absolute(options.lyrics).string());
    }
    if (const auto failure = play("song", MakeScript::useLocalSong(song)); !failure.empty()) {
        return "the song " + options.song + " could not be used (" +
               std::string(FetchServerData::kSongNotOpened) + "): " + failure;
    }
    return {};
}

std::string MakeDriver::openTemplate(const std::string& typedName) {
    const auto names = catalogueTemplateNames();
    if (names.empty()) {
        const std::string server = Const::hasServer() ? Const::serverUrl : std::string("none");
        return FetchServerData::isInternetAvailable
                   ? "the catalogue of the content server " + server + " lists no templates"
                   : "the content server " + server +
                         " cannot be reached and no catalogue is cached from an earlier run";
    }
    const TemplateNameMatcher matcher(names);
    const std::optional<std::string> found = matcher.find(typedName);
    if (!found) {
        const std::vector<std::string> near = matcher.closeTo(typedName);
        return near.empty()
                   ? "no template is called \"" + typedName +
                         "\"; the catalogue has:" + joined(names)
                   : "no template is called \"" + typedName + "\"; did you mean:" + joined(near);
    }
    // From here on the catalogue's own spelling: it is what the search shows and the tile's name.
    const std::string& templateName = *found;
    if (templateName.find('/') != std::string::npos) {
        return "the template \"" + templateName +
               "\" has a '/' in its name, which the screens' "
               "object names cannot hold";
    }
    if (const auto failure = play("open", MakeScript::tapTemplate(templateName));
        !failure.empty()) {
        return "the template \"" + templateName + "\" was not found by the search: " + failure;
    }
    // A template on the device opens at the tap; one that is not downloads first, and the same
    // button then opens it.
    const double start = host_.frameClock().now();
    while (!isShown(kDownloadPopup) && isShown(kMainScreen) &&
           host_.frameClock().now() - start < MakeScript::kScreenSeconds) {
        host_.runOneFrame();
    }
    if (isShown(kDownloadPopup)) {
        if (const auto failure = play("download", MakeScript::openAfterDownload(templateName));
            !failure.empty()) {
            return "the template \"" + templateName + "\" did not download: " + failure;
        }
    }
    if (const auto failure = play("editor", MakeScript::waitForEditor()); !failure.empty()) {
        return "the template \"" + templateName + "\" did not open in the editor: " + failure;
    }
    return {};
}

// The name goes in as a user types it: through the caption's name editor. A theme without a
// caption still keeps the name for captions shown later in the edit.
std::string MakeDriver::setNameCaption(const std::string& name) {
    eng::Scene* scene = eng::SceneManager::activeScene();
    if (scene != nullptr &&
        eng::host::ObjectPath::parse("//captionText").resolve(*scene) != nullptr) {
        return play("name", MakeScript::nameCaption(name));
    }
    eng::PlayerPrefs::SetString(AddingText::kNameKey, name);
    return {};
}

void MakeDriver::applyFrameSize() {
    if (options_.width <= 0 || options_.height <= 0) {
        return;
    }
    if (VideoRecord* recorder = VideoRecord::_instance.get()) {
        // The same bits per pixel as the recording screen's own size gets.
        const double share = static_cast<double>(options_.width) * options_.height /
                             (static_cast<double>(recorder->videoWidth) * recorder->videoHeight);
        recorder->videoBitrate =
            static_cast<std::int64_t>(static_cast<double>(recorder->videoBitrate) * share);
        recorder->videoWidth = options_.width;
        recorder->videoHeight = options_.height;
    }
}

void MakeDriver::watchRecording() {
    if (!isShown(kRecordingScreen)) {
        return;
    }
    if (const auto* song = editorSong()) {
        const double whole = static_cast<double>(song->clip()->length());
        const double length = options_.seconds > 0.0 ? std::min(options_.seconds, whole) : whole;
        progress_.frame(std::min(static_cast<double>(song->time()), length), length);
    }
    endRecordingAfterSeconds();
}

void MakeDriver::endRecordingAfterSeconds() {
    FetchServerData* controller = FetchServerData::_instance.get();
    const auto* song = editorSong();
    if (options_.seconds <= 0.0 || endRequested_ || controller == nullptr || song == nullptr ||
        !controller->isStartRecord || !song->isPlaying() ||
        static_cast<double>(song->time()) < options_.seconds) {
        return;
    }
    endRequested_ = true;
    controller->stopVideo();
}

std::string MakeDriver::recordVideo(Result& result) {
    VideoRecord::lastVideoPath.clear();
    if (const auto failure = play("save", MakeScript::startRecording()); !failure.empty()) {
        return "the recording did not start: " + failure;
    }
    const auto* song = editorSong();
    const double limit = song != nullptr ? 2.0 * song->clip()->length() + MakeScript::kStartSeconds
                                         : kRecordingSecondsWithoutSong;
    host_.setFrameWatcher([this] { watchRecording(); });
    const double start = host_.frameClock().now();
    // The recording screen may go a moment before the created video's screen comes; only a
    // recording screen gone for longer means the recording ended without a video.
    double goneSince = -1.0;
    bool finished = false;
    while (!(finished = isShown(kCreatedVideoScreen))) {
        const double now = host_.frameClock().now();
        // While the recorder finishes its file (which takes real time, not frames) the path of
        // the pending video stays set.
        if (isShown(kRecordingScreen) || !VideoRecord::videoPath.empty()) {
            goneSince = -1.0;
        } else if (goneSince < 0.0) {
            goneSince = now;
        }
        if ((goneSince >= 0.0 && now - goneSince >= MakeScript::kScreenSeconds) ||
            now - start >= limit || eng::Application::isQuitRequested()) {
            break;
        }
        host_.runOneFrame();
    }
    host_.setFrameWatcher({});
    progress_.finish(finished);
    if (!finished && !VideoRecord::lastFailure.empty()) {
        return "the video could not be saved: " + VideoRecord::lastFailure;
    }
    if (!finished) {
        return isShown(kRecordingScreen)
                   ? "the recording did not end within " + std::to_string(static_cast<int>(limit)) +
                         " s of song time"
                   : "the recording stopped before the video was finished (the app's message "
                     "is in its log; the created videos' screen: " +
                         describe(kCreatedVideoScreen) + ")";
    }
    // The recorder says where its own file went: other makes may add videos to the same folder
    // meanwhile.
    if (VideoRecord::lastVideoPath.empty()) {
        return "the recording ended, but the recorder delivered no video";
    }
    result.video = VideoRecord::lastVideoPath;
    return {};
}

}  // namespace zorvik
