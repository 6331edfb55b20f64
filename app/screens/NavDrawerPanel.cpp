/*
 * Moves the side drawer between a shut and an open position, fades the backdrop with it, and
 * carries out the drawer's menu actions. Open and Close only record a starting point and a state;
 * Update then advances the slide each frame through step() until the end is reached. A drag sets
 * the state to idle and moves the drawer directly, and its release starts one of the same two
 * slides. Start must have computed the two end positions before any of this movement makes sense.
 */
#include "app/screens/NavDrawerPanel.h"

#include <algorithm>
#include <cmath>

#include "app/catalogue/HomeVideo_Data.h"
#include "app/foundation/Const.h"
#include "app/screens/DownloadedThemes.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/net/UrlEscape.h"
#include "engine/platform/BundleCache.h"
#include "engine/platform/Services.h"
#include "engine/render/RenderFieldCodecs.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFieldCodecs.h"

namespace eng {
// The names stand in the order of the enum's values, Left 0 and Right 1.
ZORVIK_NAMED_ENUM_CODEC(zorvik::NavigationDrawer::UI::ENavigation, "Left", "Right");
}  // namespace eng

namespace zorvik::NavigationDrawer::UI {

namespace {
constexpr const char* kNothingToClear = "No downloaded themes to clear.";
constexpr const char* kThemeInUse = "A template is open: close it to clear downloaded themes.";

float now() {
    return eng::Time::realtimeSinceStartup();
}
}  // namespace

void NavDrawerPanel::Awake() {
    if (_imgBackground) {
        // The backdrop fades through a group so its own colour stays as the scene set it.
        eng::Object& backdrop = _imgBackground->gameObject();
        // With no backdrop the group stays empty; backgroundAlpha() then reads 0 and
        // setBackgroundAlpha() does nothing.
        backgroundGroup_ = backdrop.getComponent<eng::ui::CanvasGroup>();
        if (!backgroundGroup_) {
            backgroundGroup_ = &backdrop.addComponent<eng::ui::CanvasGroup>();
        }
    }
    if (versionText) {
        versionText->setText("V: " + Const::appVersion);
    }
}

void NavDrawerPanel::Start() {
    const float width = rectTransform().size().x;
    // _maxPosition is the open end and _minPosition the shut one, whichever is larger. A drawer
    // 600 wide opens at 300 and shuts at -300 on the left, but opens at -300 and shuts at 300 on
    // the right.
    _maxPosition = (_navigationType == ENavigation::Left ? 0.5f : -0.5f) * width;
    _minPosition = -_maxPosition;
    resizeBackground();
    if (_openOnStart) {
        Open();
    } else {
        // Start may run on the first Open() of a drawer the scene keeps hidden: leave it open then.
        if (_animState == 0) {
            showLayer(false);
        }
    }
}

void NavDrawerPanel::showLayer(bool shown) {
    if (_imgBackground) {
        _imgBackground->gameObject().setActive(shown);
    }
    if (_panelLayer) {
        _panelLayer->setActive(shown);
    }
}

float NavDrawerPanel::backgroundAlpha() const {
    return backgroundGroup_ ? backgroundGroup_->alpha : 0.0f;
}

void NavDrawerPanel::setBackgroundAlpha(float alpha) {
    if (backgroundGroup_) {
        backgroundGroup_->alpha = alpha;
    }
}

// The slide starts from wherever the drawer and backdrop are now, so reversing halfway does not
// jump. A left drawer caught at 120 while closing glides from 120 back to its open end, over the
// full duration.
void NavDrawerPanel::recordAnimationStart(int state) {
    _currentPos = rectTransform().anchoredPosition();
    _currentBackgroundAlpha = backgroundAlpha();
    _animStartTime = now();
    _animDeltaTime = 0.0f;
    _animState = state;
}

void NavDrawerPanel::resizeBackground() {
    if (!_imgBackground || !_canvas) {
        return;
    }
    // As wide as the canvas whatever its anchors (height kept). The backdrop is the drawer's
    // sibling over the whole screen, so a drawer from the right needs no shift of it.
    eng::RectTransform& backdrop = _imgBackground->rectTransform();
    const float width = _canvas->rectTransform().size().x;
    const eng::Vector2 sizeDelta = backdrop.sizeDelta();
    // The rendered width is the anchored part plus sizeDelta, so adding the missing width to
    // sizeDelta works for any anchors. With a canvas of 1080, a width of 1000 and a sizeDelta of
    // -80, the new value is -80 + 1080 - 1000 = 0.
    backdrop.setSizeDelta({sizeDelta.x + width - backdrop.size().x, sizeDelta.y});
}

void NavDrawerPanel::Open() {
    resizeBackground();
    // The layer has to be active before the slide, because the drawer sits inside it and gets no
    // Update while it is hidden.
    showLayer(true);
    recordAnimationStart(1);
}

// Only starts the slide; step() hides the layer once the drawer has arrived.
void NavDrawerPanel::Close() {
    recordAnimationStart(2);
}

bool NavDrawerPanel::isOut() const {
    return _panelLayer && _panelLayer->activeSelf() && _animState != 2;
}

void NavDrawerPanel::BackgroundTap() {
    if (_tapBackgroundToClose) {
        Close();
    }
}

float NavDrawerPanel::horizontalMovement(const eng::ui::PointerEventData& data) const {
    // Converts the pointer's movement to canvas units: 10 at a scale factor of 2 moves the drawer
    // by 5. A missing canvas or a zero factor falls back to 1, which avoids a division by zero.
    const float scale = _canvas && _canvas->scaleFactor() > 0.0f ? _canvas->scaleFactor() : 1.0f;
    return data.delta.x / scale;
}

void NavDrawerPanel::OnBeginDrag(eng::ui::PointerEventData&) {
    resizeBackground();
    // Stops a slide in progress, otherwise Update would keep pulling the drawer away from the
    // finger.
    _animState = 0;
    showLayer(true);
}

void NavDrawerPanel::OnDrag(eng::ui::PointerEventData& data) {
    eng::RectTransform& rect = rectTransform();
    eng::Vector2 position = rect.anchoredPosition();
    position.x += horizontalMovement(data);
    rect.setAnchoredPosition(position);
    // The two ends are equal until Start has run or when the drawer has no width, and the division
    // below would then be by zero.
    if (_darkenBackground && _maxPosition != _minPosition) {
        // The backdrop follows the drawer's share of the way out, for either side. On the left
        // with ends -300 and 300, x = 0 gives 1 - 300/600 = 0.5; on the right with the ends
        // swapped, x = 150 gives 1 - 450/600 = 0.25.
        setBackgroundAlpha(1.0f - (_maxPosition - position.x) / (_maxPosition - _minPosition));
    }
}

void NavDrawerPanel::OnEndDrag(eng::ui::PointerEventData& data) {
    const float dx = horizontalMovement(data);
    const float x = rectTransform().anchoredPosition().x;
    // The movement in the release event decides whether this is a flick; below half a unit the
    // position counts instead.
    const bool flick = std::abs(dx) >= 0.5f;
    bool open = false;
    if (_navigationType == ENavigation::Left) {
        // A slow release at x = 100 with ends -300 and 300 compares 400 with 200 and opens.
        // Exactly in the middle both sides are equal, and the drawer closes.
        open = flick ? dx > 0.5f : (x - _minPosition) > (_maxPosition - x);
    } else {
        // Mirrored for the right side, where the open end is the smaller x. As a flick is at least
        // 0.5 either way, only a leftward one passes this test.
        open = flick ? dx < 0.5f : (x - _minPosition) < (_maxPosition - x);
    }
    if (open) {
        Open();
    } else {
        Close();
    }
}

// Eases out along 1 + (u - 1)^5, fast at first and slow near the end. From -300 to 300, halfway
// through the time, the factor is 1 - 0.03125 = 0.96875 and the result 281.25. A duration of zero
// or less gives the end value at once.
float NavDrawerPanel::QuintOut(float startValue, float endValue, float time, float duration) {
    const float u = duration > 0.0f ? std::clamp(time, 0.0f, duration) / duration : 1.0f;
    if (u <= 0.0f) {
        return startValue;
    }
    // Returning the end value itself avoids a rounding error in the last position.
    if (u >= 1.0f) {
        return endValue;
    }
    const float v = u - 1.0f;
    return startValue + (endValue - startValue) * (1.0f + v * v * v * v * v);
}

eng::Vector2 NavDrawerPanel::QuintOut(eng::Vector2 startValue, eng::Vector2 endValue, float time,
                                      float duration) {
    return {QuintOut(startValue.x, endValue.x, time, duration),
            QuintOut(startValue.y, endValue.y, time, duration)};
}

void NavDrawerPanel::step(float target, float targetAlpha) {
    eng::RectTransform& rect = rectTransform();
    // Only x is animated; the target keeps the drawer's current height.
    const eng::Vector2 end{target, rect.anchoredPosition().y};
    _animDeltaTime = now() - _animStartTime;
    if (_animDeltaTime <= _animationDuration) {
        rect.setAnchoredPosition(QuintOut(_currentPos, end, _animDeltaTime, _animationDuration));
        if (_darkenBackground) {
            setBackgroundAlpha(
                QuintOut(_currentBackgroundAlpha, targetAlpha, _animDeltaTime, _animationDuration));
        }
        return;
    }
    // Past the duration the exact end is set, so a late or skipped frame cannot leave the drawer
    // short of it.
    rect.setAnchoredPosition(end);
    if (_darkenBackground) {
        setBackgroundAlpha(targetAlpha);
    }
    // Read before the state is cleared, since the state is what tells a finished close from a
    // finished open. Only a close hides the layer, and only now, so the whole slide stays visible.
    const bool closed = _animState == 2;
    _animState = 0;
    if (closed) {
        showLayer(false);
    }
}

void NavDrawerPanel::Update() {
    if (_animState == 1) {
        step(_maxPosition, 1.0f);
    } else if (_animState == 2) {
        step(_minPosition, 0.0f);
    }
    eng::RectTransform& rect = rectTransform();
    eng::Vector2 position = rect.anchoredPosition();
    // The shut end is the larger one for a right drawer, and std::clamp needs its bounds in
    // ascending order.
    const float low = std::min(_minPosition, _maxPosition);
    const float high = std::max(_minPosition, _maxPosition);
    // Drags add movement without a limit of their own, so this is where the drawer is held between
    // its ends.
    if (position.x < low || position.x > high) {
        position.x = std::clamp(position.x, low, high);
        rect.setAnchoredPosition(position);
    }
}

void NavDrawerPanel::rateUs() {
    eng::platform::Services::storeReview().requestReview(Const::storeLink);
}

void NavDrawerPanel::shareApp() {
    eng::platform::Services::shareSheet().share({.text = Const::shareText(), .subject = "Share"});
}

std::string NavDrawerPanel::MyEscapeURL(std::string_view url) {
    // The engine's escaping already writes a space as "%20" (never "+", which a mail app would
    // show as a plus sign) and a typed "+" as "%2B", so no second pass is needed.
    return eng::net::UrlEscape(url);
}

std::string NavDrawerPanel::songRequestMailUrl() {
    // Subject and body are escaped because they contain spaces and line breaks, which may not
    // stand raw in a URL.
    return "mailto:" + Const::songRequestMailbox + "?subject=" + MyEscapeURL(kSongRequestSubject) +
           "&body=" + MyEscapeURL(kSongRequestBody);
}

void NavDrawerPanel::requestForSong() {
    eng::platform::Services::urlOpener().open(songRequestMailUrl());
}

void NavDrawerPanel::privacyPolicy() {
    eng::platform::Services::urlOpener().open(Const::privacyPolicyUrl);
}

void NavDrawerPanel::removeCache() {
    const DownloadedThemes::Usage usage = DownloadedThemes::measure(Const::appDataStorePath);
    // Empty template folders take up no bytes but can still be cleared, so both counts must be
    // zero to stop here.
    if (usage.bytes == 0 && usage.templates == 0) {
        eng::platform::Services::toast().show(kNothingToClear);
        return;
    }
    const std::string size = " (" + DownloadedThemes::sizeText(usage.bytes) + ")";
    // Worded by count: three templates of 12345678 bytes read "The 3 downloaded templates and
    // their themes (12.3 MB)". With no template, leftover bundles are just called downloaded
    // themes.
    const std::string what = usage.templates == 0 ? "The downloaded themes" + size
                             : usage.templates == 1
                                 ? "The downloaded template and its theme" + size
                                 : "The " + std::to_string(usage.templates) +
                                       " downloaded templates and their themes" + size;
    eng::platform::Services::dialog().show(
        {"Clear downloaded themes?",
         what + " will be removed from this device. You can download them again at any time.",
         {"Clear", "Cancel"},
         [](int button) {
             // Button 0 is "Clear", the first in the list above; any other answer leaves
             // everything in place. The removal is static, so this callback holds no pointer to
             // the drawer.
             if (button == 0) {
                 clearDownloadedThemes();
             }
         }});
}

void NavDrawerPanel::clearDownloadedThemes() {
    eng::BundleCache::setCompressionEnabled(true);
    // The engine's cache goes first because it can refuse while a theme is open; returning then
    // means none of the folders has been touched.
    if (!eng::BundleCache::ClearCache()) {
        eng::Log::warning("downloaded themes not cleared: a theme is open");
        eng::platform::Services::toast().show(kThemeInUse);
        return;
    }
    const DownloadedThemes::Cleared cleared = DownloadedThemes::clear(Const::appDataStorePath);
    // Tiles of removed templates offer the download again.
    HomeVideo_Data::refreshShownButtons();
    const std::string freed = DownloadedThemes::sizeText(cleared.freedBytes);
    // The tiles were refreshed before this check, as a partial removal may also have taken
    // templates away. The log gets every failure, while the toast gives only the space freed.
    if (!cleared.failures.empty()) {
        for (const std::string& failure : cleared.failures) {
            eng::Log::error("downloaded theme not removed: " + failure);
        }
        eng::platform::Services::toast().show(
            "Some downloaded themes could not be removed (" + freed + " freed).",
            eng::platform::ToastService::Length::Long);
        return;
    }
    eng::Log::log("downloaded themes cleared: " + std::to_string(cleared.freedBytes) + " bytes");
    eng::platform::Services::toast().show("Downloaded themes cleared: " + freed + " freed.");
}

void NavDrawerPanel::registerType() {
    // Only scene settings and bindable actions are registered; the end positions and slide state
    // are worked out at run time.
    eng::Registry::instance()
        .add<NavDrawerPanel>("NavDrawerPanel")
        .field("_imgBackground", &NavDrawerPanel::_imgBackground)
        .field("_panelLayer", &NavDrawerPanel::_panelLayer)
        .field("_canvas", &NavDrawerPanel::_canvas)
        .field("_navigationType", &NavDrawerPanel::_navigationType)
        .field("_darkenBackground", &NavDrawerPanel::_darkenBackground)
        .field("_tapBackgroundToClose", &NavDrawerPanel::_tapBackgroundToClose)
        .field("_openOnStart", &NavDrawerPanel::_openOnStart)
        .field("_animationDuration", &NavDrawerPanel::_animationDuration)
        .field("versionText", &NavDrawerPanel::versionText)
        .method("Open", &NavDrawerPanel::Open)
        .method("Close", &NavDrawerPanel::Close)
        .method("BackgroundTap", &NavDrawerPanel::BackgroundTap)
        .method("rateUs", &NavDrawerPanel::rateUs)
        .method("shareApp", &NavDrawerPanel::shareApp)
        .method("requestForSong", &NavDrawerPanel::requestForSong)
        .method("privacyPolicy", &NavDrawerPanel::privacyPolicy)
        .method("removeCache", &NavDrawerPanel::removeCache);
}

}  // namespace zorvik::NavigationDrawer::UI
