/*
 * Opens, controls and closes the template preview, and decides which of its screens and buttons
 * show. The path is set first, then one of the two setup calls opens the player and starts the
 * timer that fades the controls out. Player events arrive through OnMediaPlayerEvent, while Update
 * watches for stalls and the play/pause key. The loading screen serves the first load, stalls and
 * failures alike, so showingStall_ records when a stall put it up. onbackBtnClick closes the
 * player and resets this state, and the failure and use-template paths go through it too.
 */
#include "app/recording/VideoPreviewScreen.h"

#include "app/recording/PlayPauseKey.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Routine.h"

namespace zorvik {

namespace {
constexpr float kFadeOutDelaySeconds = 2.5f;
constexpr const char* kFadeOutTimer = "fadeOutLater";
}  // namespace

void VideoPreviewScreen::Awake() {
    if (!_instance) {
        _instance = this;
    }
}

// The path is held by the player, not here. openAndShowPlayer reads it back from there, so it has
// to be set before either setup call.
void VideoPreviewScreen::setVideoPath(std::string path) {
    if (mediaPlayer) {
        mediaPlayer->setPath(std::move(path));
    }
}

std::string VideoPreviewScreen::videoPath() const {
    return mediaPlayer ? mediaPlayer->path() : std::string();
}

void VideoPreviewScreen::setupVideoPlayer() {
    openAndShowPlayer(nullptr);
}

void VideoPreviewScreen::setupArrivingVideoPlayer(
    std::shared_ptr<eng::media::GrowingFile> growing) {
    openAndShowPlayer(std::move(growing));
}

// Shared by both setup calls: a null growing opens the path as an ordinary file, otherwise the
// player reads a file that is still downloading.
void VideoPreviewScreen::openAndShowPlayer(std::shared_ptr<eng::media::GrowingFile> growing) {
    eng::setActive(mediaPlayerScreen, true);
    eng::setActive(previewControlScreen, true);
    // Starts the stall count afresh, so a stall in the previous video cannot affect this one.
    stalledFrames_ = 0;
    showingStall_ = false;
    if (mediaPlayer) {
        const std::string path = mediaPlayer->path();
        if (growing) {
            eng::Log::log("preview video opened while it downloads: " + path);
            mediaPlayer->openGrowing(path, std::move(growing), true);
        } else {
            eng::Log::log("preview video opened: " + path);
            mediaPlayer->open(path, true);
        }
    }
    eng::setActive(playBtn, false);
    eng::setActive(pauseBtn, true);
    startFadeOutTimer();
}

void VideoPreviewScreen::Update() {
    // Runs before the key test, so a stall screen put up in this frame already blocks the key.
    followStalls();
    if (mediaPlayerScreen && mediaPlayerScreen->activeInHierarchy() && !isLoadingShown() &&
        PlayPauseKey::pressed()) {
        togglePause();
    }
}

void VideoPreviewScreen::followStalls() {
    // A few frames of grace, so a wait that ends at once does not flash the screen.
    constexpr int kStallFramesBeforeShowing = 3;
    // A paused video does not count as stalled, so pausing during a wait also takes the stall
    // screen down.
    const bool stalled = mediaPlayer && mediaPlayer->isStalled() && mediaPlayer->isPlaying();
    stalledFrames_ = stalled ? stalledFrames_ + 1 : 0;
    // The count reaches 3 on the third stalled frame in a row, and one good frame resets it. If
    // the loading screen is already up for another reason, showingStall_ stays false, so the
    // branch below will not hide a screen it did not show.
    if (stalled && !showingStall_ && stalledFrames_ >= kStallFramesBeforeShowing &&
        !isLoadingShown()) {
        showingStall_ = true;
        showLoading();
    } else if (!stalled && showingStall_) {
        showingStall_ = false;
        // If the player is not ready, the loading screen stays up until FirstFrameReady hides it.
        if (mediaPlayer && mediaPlayer->isReady()) {
            eng::setActive(loadingScreen, false);
        }
    }
}

void VideoPreviewScreen::playVideo() {
    if (mediaPlayer) {
        mediaPlayer->play();
        eng::setActive(playBtn, false);
        eng::setActive(pauseBtn, true);
    }
}

void VideoPreviewScreen::pauseVideo() {
    // Does nothing unless the video is playing, so the buttons are not switched for a pause that
    // did not happen.
    if (mediaPlayer && mediaPlayer->isPlaying()) {
        mediaPlayer->pause();
        eng::setActive(playBtn, true);
        eng::setActive(pauseBtn, false);
    }
}

void VideoPreviewScreen::togglePause() {
    if (mediaPlayer && mediaPlayer->isPlaying()) {
        pauseVideo();
    } else {
        playVideo();
    }
    // Brings the controls back whichever way the toggle went, and starts their fade-out delay
    // again.
    activateControlInPanel();
}

void VideoPreviewScreen::offerTemplate(std::function<void()> use) {
    useTemplate_ = std::move(use);
    // The button shows only while there is something to run, so passing nullptr both drops the
    // action and hides the button.
    eng::setActive(useTemplateBtn, static_cast<bool>(useTemplate_));
}

void VideoPreviewScreen::useThisTemplate() {
    // Taken out first, because onbackBtnClick clears useTemplate_ through offerTemplate(nullptr)
    // and the action would be lost.
    std::function<void()> use = std::move(useTemplate_);
    onbackBtnClick();
    // onbackBtnClick leaves the loading screen alone, so it is hidden here.
    eng::setActive(loadingScreen, false);
    // Run last, once the preview is closed, so whatever the action opens is not shut again by the
    // steps above.
    if (use) {
        use();
    }
}

void VideoPreviewScreen::activateControlInPanel() {
    // Stops a pending fade-out before the fade-in starts, so the old timer cannot cut it short.
    stopRoutine(kFadeOutTimer);
    if (animator) {
        animator->setEnabled(true);
        animator->Play("canvasGroupFadingIn", -1, 0.0f);
    }
    startFadeOutTimer();
}

void VideoPreviewScreen::activateControlOutPanel() {
    if (animator) {
        animator->setEnabled(true);
        animator->Play("canvasGroupFadingOut", -1, 0.0f);
    }
}

void VideoPreviewScreen::setupVideoControlPanel() {
    // Reached through VideoPreviewControl when a fade clip ends. The animator then rests until one
    // of the two fade methods enables it again, which is why both do so before Play.
    if (animator) {
        animator->setEnabled(false);
    }
}

void VideoPreviewScreen::startFadeOutTimer() {
    // Replaces a timer already running, so the delay counts from the latest call: calls at 0 s and
    // 2 s fade the controls out once, at 4.5 s.
    stopRoutine(kFadeOutTimer);
    startRoutine(kFadeOutTimer, fadeOutLater());
}

eng::Routine VideoPreviewScreen::fadeOutLater() {
    co_await eng::seconds(kFadeOutDelaySeconds);
    activateControlOutPanel();
}

void VideoPreviewScreen::onbackBtnClick() {
    // Without this, the fade-out could still start after the preview has been closed.
    stopRoutine(kFadeOutTimer);
    stalledFrames_ = 0;
    showingStall_ = false;
    if (mediaPlayer) {
        // Empties the stored path, so the next preview must call setVideoPath before its setup.
        mediaPlayer->setPath("");
        mediaPlayer->stop();
        mediaPlayer->close();
    }
    eng::setActive(previewControlScreen, false);
    eng::setActive(mediaPlayerScreen, false);
    offerTemplate(nullptr);
}

void VideoPreviewScreen::OnMediaPlayerEvent(eng::media::MediaPlayerEvent event) {
    using Event = eng::media::MediaPlayerEvent;
    switch (event) {
        case Event::FirstFrameReady:
            eng::setActive(loadingScreen, false);
            activateControlInPanel();
            break;
        case Event::FinishedPlaying:
            // When looping, the video restarts and leaves the switch early, so the pause button
            // stays and the controls are not brought up at each round.
            if (loop && mediaPlayer) {
                mediaPlayer->rewind();
                mediaPlayer->play();
                break;
            }
            eng::setActive(playBtn, true);
            eng::setActive(pauseBtn, false);
            activateControlInPanel();
            break;
        case Event::Error:
            // A preview that arrived but cannot be played: the loading screen says so and
            // keeps its way back, instead of waiting for a first picture that never comes.
            showingStall_ = false;
            eng::setActive(loadingScreen, true);
            showPreviewNotAvailable();
            break;
        default:
            break;
    }
}

void VideoPreviewScreen::showLoading() {
    // Undoes showPreviewNotAvailable. The parts are set before the screen is shown, so it does not
    // come up with an old failure message.
    eng::setActive(previewNotAvailable, false);
    eng::setActive(loadingSpinner, true);
    eng::setActive(loadingProgress, true);
    eng::setActive(loadingScreen, true);
}

void VideoPreviewScreen::showPreviewNotAvailable() {
    eng::setActive(loadingSpinner, false);
    eng::setActive(loadingProgress, false);
    eng::setActive(previewNotAvailable, true);
}

void VideoPreviewScreen::showPreviewFailed() {
    // Closes the player first, unlike the Error event, which leaves it open. The loading screen is
    // shown afterwards to carry the message.
    onbackBtnClick();
    eng::setActive(loadingScreen, true);
    showPreviewNotAvailable();
}

bool VideoPreviewScreen::isShown() const {
    // The loading screen counts as shown by itself, since it can be up while the player screen is
    // off, as after showPreviewFailed.
    return isLoadingShown() || (mediaPlayerScreen && mediaPlayerScreen->activeInHierarchy());
}

bool VideoPreviewScreen::isLoadingShown() const {
    // Asks for activity in the hierarchy, so a loading screen under an inactive parent counts as
    // hidden.
    return loadingScreen && loadingScreen->activeInHierarchy();
}

void VideoPreviewScreen::registerType() {
    eng::Registry::instance()
        .add<VideoPreviewScreen>("VideoPreviewScreen")
        .field("mediaPlayer", &VideoPreviewScreen::mediaPlayer)
        .field("loadingScreen", &VideoPreviewScreen::loadingScreen)
        .field("mediaPlayerScreen", &VideoPreviewScreen::mediaPlayerScreen)
        .field("previewControlScreen", &VideoPreviewScreen::previewControlScreen)
        .field("animator", &VideoPreviewScreen::animator)
        .field("playBtn", &VideoPreviewScreen::playBtn)
        .field("pauseBtn", &VideoPreviewScreen::pauseBtn)
        .field("previewNotAvailable", &VideoPreviewScreen::previewNotAvailable)
        .field("loadingSpinner", &VideoPreviewScreen::loadingSpinner)
        .field("loadingProgress", &VideoPreviewScreen::loadingProgress)
        .field("loop", &VideoPreviewScreen::loop)
        .field("useTemplateBtn", &VideoPreviewScreen::useTemplateBtn)
        .method("setupVideoPlayer", &VideoPreviewScreen::setupVideoPlayer)
        .method("playVideo", &VideoPreviewScreen::playVideo)
        .method("pauseVideo", &VideoPreviewScreen::pauseVideo)
        .method("togglePause", &VideoPreviewScreen::togglePause)
        .method("useThisTemplate", &VideoPreviewScreen::useThisTemplate)
        .method("activateControlInPanel", &VideoPreviewScreen::activateControlInPanel)
        .method("activateControlOutPanel", &VideoPreviewScreen::activateControlOutPanel)
        .method("setupVideoControlPanel", &VideoPreviewScreen::setupVideoControlPanel)
        .method("onbackBtnClick", &VideoPreviewScreen::onbackBtnClick);
}

}  // namespace zorvik
