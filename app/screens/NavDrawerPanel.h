#pragma once

#include <string>
#include <string_view>

#include "app/screens/ENavigation.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"
#include "engine/ui/EventHandlers.h"

namespace eng::ui {
class Canvas;
class CanvasGroup;
class Image;
class Text;
}  // namespace eng::ui

namespace zorvik::NavigationDrawer::UI {

// The side drawer: slides in from its edge with a quintic ease-out, darkens the screen behind it
// through the backdrop, and closes on a tap on that backdrop. Its items share the app, ask for a
// rating, open the song-request mail and the privacy policy, and clear the downloaded-bundle
// cache; its footer shows the version.
//
// Follows a horizontal drag (on the drawer or anything in it) and, on release, snaps open or shut:
// a quick flick by its direction, a slow release to the nearer end.
//
// Sits on the drawer itself, inside _panelLayer: while the layer is hidden nothing of the drawer
// runs, and Open() (a button binding) shows it again. Animations run on real time, so a paused
// game clock cannot leave the drawer half open.
class NavDrawerPanel : public eng::Component,
                       public eng::ui::IBeginDragHandler,
                       public eng::ui::IDragHandler,
                       public eng::ui::IEndDragHandler {
  public:
    eng::Ref<eng::ui::Image> _imgBackground;
    eng::Ref<eng::Object> _panelLayer;
    eng::Ref<eng::ui::Canvas> _canvas;
    ENavigation _navigationType = ENavigation::Left;
    bool _darkenBackground = true;
    bool _tapBackgroundToClose = true;
    bool _openOnStart = false;
    float _animationDuration = 0.5f;
    eng::Ref<eng::ui::Text> versionText;

    static constexpr const char* kSongRequestSubject = "Zorvik - Quenlo Video: Song Request";
    // Real line breaks, so the mail app shows one prompt per line.
    static constexpr const char* kSongRequestBody =
        "Song Name: \r\n Movie Name: \r\n Song Link(if you have): ";

    void Awake() override;
    void Start() override;
    void Update() override;

    void Open();
    void Close();
    void BackgroundTap();

    // Drags move the drawer in the canvas's reference units.
    void OnBeginDrag(eng::ui::PointerEventData& data) override;
    void OnDrag(eng::ui::PointerEventData& data) override;
    void OnEndDrag(eng::ui::PointerEventData& data) override;

    static float QuintOut(float startValue, float endValue, float time, float duration);
    static eng::Vector2 QuintOut(eng::Vector2 startValue, eng::Vector2 endValue, float time,
                                 float duration);

    void rateUs();
    void shareApp();
    // Opens "mailto:" + the song-request mailbox with the subject and body above.
    void requestForSong();
    void privacyPolicy();
    // Asks first, then removes the downloaded templates and theme bundles (and clears the
    // engine's bundle cache), says how much space that gave back and lets the home tiles offer
    // their downloads again.
    void removeCache();
    // The removal itself, once confirmed.
    static void clearDownloadedThemes();

    // The mailto: URL that requestForSong opens.
    static std::string songRequestMailUrl();
    // Percent-encodes a text for a mailto: header; spaces come out as "%20", which mail apps
    // show as spaces (a "+" would stay a plus sign).
    static std::string MyEscapeURL(std::string_view url);

    // 0 idle, 1 opening, 2 closing.
    int animState() const { return _animState; }
    // Open, opening or held by a drag (not shut and not on its way shut).
    bool isOut() const;
    float maxPosition() const { return _maxPosition; }
    float minPosition() const { return _minPosition; }

    static void registerType();

  private:
    void resizeBackground();
    void recordAnimationStart(int state);
    void step(float target, float targetAlpha);
    float backgroundAlpha() const;
    void setBackgroundAlpha(float alpha);
    void showLayer(bool shown);
    float horizontalMovement(const eng::ui::PointerEventData& data) const;

    int _animState = 0;
    float _maxPosition = 0.0f;
    float _minPosition = 0.0f;
    float _animStartTime = 0.0f;
    float _animDeltaTime = 0.0f;
    eng::Vector2 _currentPos;
    float _currentBackgroundAlpha = 0.0f;
    eng::Ref<eng::ui::CanvasGroup> backgroundGroup_;
};

}  // namespace zorvik::NavigationDrawer::UI
