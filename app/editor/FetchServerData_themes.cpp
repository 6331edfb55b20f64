// The editor controller's side of magic effects and lyrics themes: placing the chosen object in the
// preview, connecting it to the song, its lyrics and the animation clock, and playing on from where
// the song stood.
#include <algorithm>
#include <exception>

#include "app/audio/LyricalSync.h"
#include "app/editor/FetchServerData.h"
#include "app/editor/LyricsThemeManager.h"
#include "engine/anim/Animation.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationState.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/platform/AssetBundle.h"
#include "engine/platform/Services.h"

namespace zorvik {
namespace {

// The song's length, or 0 without a song.
float songLength(const std::shared_ptr<eng::audio::AudioClip>& song) {
    return song ? song->length() : 0.0f;
}

// A theme animator's clip is stretched over the song; its name, or empty without a clip.
std::string stretchOverSong(eng::Animator& animator, float songSeconds) {
    const std::shared_ptr<eng::AnimationClip> clip = FetchServerData::getAnimatorClipInfo(animator);
    if (!clip) {
        return {};
    }
    // The animator is sped up or slowed so that one pass of the clip lasts as long as the song: a
    // 10 s clip over a 200 s song gets speed 10 / 200 = 0.05. Without a song the length is 0, and
    // the check keeps that out of the division; the speed then stays as it was.
    if (clip->length() != songSeconds && songSeconds > 0.0f) {
        animator.speed = clip->length() / songSeconds;
    }
    return clip->name();
}

}  // namespace

// Notes where the song stands so that playMusicPlayerAt can go back there. A song that is not
// playing gives 0, which means a start from the beginning.
void FetchServerData::rememberPreviewTime() {
    themeLayers.wasPlaying = video_audioSource && video_audioSource->isPlaying();
    themeLayers.resumeAt = themeLayers.wasPlaying ? video_audioSource->time() : 0.0f;
}

// Goes on only if the song was playing at the last rememberPreviewTime, the editing screen is
// still visible and no recording is running.
void FetchServerData::resumePreview() {
    if (themeLayers.wasPlaying && videoEditingScreen && videoEditingScreen->activeInHierarchy() &&
        !isStartRecord) {
        playMusicPlayerAt(themeLayers.resumeAt);
    }
}

void FetchServerData::setNewLyricsTheme(std::shared_ptr<eng::BundleAsset> newEffect,
                                        eng::Object* newParent, bool isDestroy, bool isLyrics) {
    // For a magic effect the layer to clear is themeBundleParent, whatever newParent says, because
    // the routine falls back to that same parent when newParent is null.
    eng::Object* layer = isLyrics ? newParent : themeBundleParent.get();
    if (isDestroy && layer != nullptr && layer->childCount() > 0) {
        // Removed at once, so the old object is gone before the routine places its copy. Only the
        // first child goes; others in the layer stay.
        eng::destroyImmediate(layer->child(0));
    }
    startRoutine("setNewLyricsThemes",
                 setNewLyricsThemes(std::move(newEffect), newParent, isLyrics));
}

eng::Routine FetchServerData::setNewLyricsThemes(std::shared_ptr<eng::BundleAsset> newEffect,
                                                 eng::Ref<eng::Object> newParent, bool isLyrics) {
    if (!newParent) {
        newParent = themeBundleParent;
    }
    eng::Object* copy = nullptr;
    try {
        copy = &newEffect->instantiate(newParent.get());
    } catch (const std::exception& error) {
        eng::Log::warning(std::string("effect not placed: ") + error.what());
        eng::platform::Services::toast().show(LyricsThemeManager::kNotOpened);
    }
    if (copy == nullptr) {
        if (LyricsThemeManager* themes = LyricsThemeManager::_instance.get()) {
            themes->hideSettingOverlay();
        }
        // Nothing was placed, so the members for theme, animator and lyrics are left alone and the
        // song goes on if it was playing.
        resumePreview();
        co_return;
    }
    copy->rectTransform().setLocalScale({1.0f, 1.0f, 1.0f});
    LyricalSync* lyrics = copy->getComponent<LyricalSync>();
    if (lyrics != nullptr) {
        // Cleared before the call, so an answer given during setDetailsButtons itself is not
        // overwritten.
        isDone1 = false;
        lyrics->setDetailsButtons(lyrics_path, [this](bool loaded) { isDone1 = loaded; });
    }
    // The wait below gives other code a chance to destroy the copy. The Ref shows that, while the
    // plain pointer would dangle, so copy may be used again only after this check.
    const eng::Ref<eng::Object> placed = copy;
    co_await eng::endOfFrame();
    if (!placed) {
        co_return;  // the edit was left meanwhile
    }
    const float songSeconds = songLength(videoAudioClip);
    eng::Animator* animator = copy->getComponent<eng::Animator>();
    if (isLyrics) {
        themeLayers.lyricsTheme = copy;
        themeLayers.lyricsThemeLyrics = lyrics;
        themeLayers.lyricsThemeAnimator = animator;
        if (animator != nullptr) {
            stretchOverSong(*animator, songSeconds);
        }
        // The lyrics layer shows the lyrics now; the theme's own player stays quiet.
        if (_lyrics && _lyrics.get() != lyrics) {
            _lyrics->stopLyrics();
        }
        // This may be null when the theme has no LyricalSync; playMusicPlayerAt then starts no
        // lines.
        _lyrics = lyrics;
    } else {
        currentThemeBundleObject = copy;
        placeThemeObject(*copy);
        videoAnimator = animator;
        // An empty name keeps playMusicPlayerAt from calling Play on an effect without an animator
        // or clip.
        m_ClipName = animator != nullptr ? stretchOverSong(*animator, songSeconds) : std::string();
        // A lyrics theme in its layer keeps showing the lyrics over the new effect.
        if (themeLayers.lyricsThemeLyrics) {
            if (_lyrics) {
                _lyrics->stopLyrics();
            }
            _lyrics = themeLayers.lyricsThemeLyrics;
        }
    }
    if (LyricsThemeManager* themes = LyricsThemeManager::_instance.get()) {
        themes->hideSettingOverlay();
    }
    // Unlike resumePreview, this starts the song even if it was not playing before, from the start
    // in that case.
    playMusicPlayerAt(themeLayers.resumeAt);
}

void FetchServerData::playMusicPlayerAt(float seconds) {
    // The lines start where the song stands, not from the first one.
    const eng::Ref<LyricalSync> lyrics = _lyrics;
    // With _lyrics empty, playMusicPlayer cannot start the lines itself; they are put back right
    // after and started at the end of this method.
    _lyrics = nullptr;
    playMusicPlayer();
    _lyrics = lyrics;
    const float songSeconds = songLength(videoAudioClip);
    if (seconds > 0.0f && seconds < songSeconds) {
        if (video_audioSource) {
            video_audioSource->setTime(seconds);
        }
        // Clips are placed by their share of the song, not by seconds: 90 s into a 180 s song is
        // 0.5, and a transition state of 8 s is then set to 4 s.
        const float share = seconds / songSeconds;
        if (videoAnimator && !m_ClipName.empty()) {
            videoAnimator->Play(m_ClipName, -1, share);
        }
        if (mainAnimator && !currentTransitionName.empty()) {
            if (eng::AnimationState* state = mainAnimator->state(currentTransitionName)) {
                state->time = share * state->length();
            }
        }
    } else {
        // A time outside the song counts as the start, also for the decoration and the lyrics
        // below.
        seconds = 0.0f;
    }
    if (eng::Animator* decoration = themeLayers.lyricsThemeAnimator.get()) {
        const std::shared_ptr<eng::AnimationClip> decorationClip = getAnimatorClipInfo(*decoration);
        decoration->setEnabled(true);
        if (decorationClip) {
            // Without a song the divisor is 0.001 rather than 0, and seconds is already 0 by then,
            // so the clip starts at its beginning.
            decoration->Play(decorationClip->name(), -1, seconds / std::max(songSeconds, 1e-3f));
        }
    }
    if (_lyrics) {
        _lyrics->stopLyrics();
        _lyrics->playLyricsFrom(seconds);
    }
}

}  // namespace zorvik
