/*
 * Applies a magic effect or lyrics theme by reading the editor's buttons from the live scene and
 * playing generated script text against them. Control runs from listing the buttons and choosing
 * one by name, through opening its panel, dragging its row into view and tapping it, to checking
 * the scene for the placed bundle. Failures travel as strings, empty meaning success, and the
 * first one stops the steps after it. The scene is reached through the LyricsThemeManager and
 * FetchServerData instances, which may be null, so the lookups test them first.
 */
#include "app/MakeEffects.h"

#include <fmt/format.h>

#include <cmath>
#include <filesystem>
#include <optional>

#include "app/MakeScript.h"
#include "app/catalogue/TemplateNameMatcher.h"
#include "app/editor/FetchServerData.h"
#include "app/editor/LyricsThemeManager.h"
#include "app/editor/SetThemeDetailsOnButton.h"
#include "engine/core/Object.h"
#include "engine/ui/ScrollRect.h"

namespace zorvik {
namespace {

// listed() strips this from a list object's name to get the category, and scrollIntoView() adds
// the same text back, so the two spellings must stay equal.
constexpr std::string_view kListSuffix = "_ContentScroll";

// Appends to effects instead of replacing it, so listed() can call it once per category list and
// keep the lists' order.
void collect(const eng::Object& holder, const std::string& category, bool isLyrics,
             std::vector<MakeEffects::Effect>& effects) {
    for (auto* button : holder.getComponentsInChildren<SetThemeDetailsOnButton>(true)) {
        if (button->isLyrics == isLyrics) {
            effects.push_back({button->gameObject().name(), category});
        }
    }
}

// The first name gets a leading space and the later ones a comma, because the message in choose()
// ends in a bare colon: two names A and B give " A, B".
std::string joined(const std::vector<MakeEffects::Effect>& effects) {
    std::string text;
    for (const auto& effect : effects) {
        text += (text.empty() ? " " : ", ") + effect.bundle;
    }
    return text;
}

const char* kindOf(bool isLyrics) {
    return isLyrics ? "lyrics theme" : "magic effect";
}

}  // namespace

// Lyrics themes sit in one flat holder and get an empty category; magic effects sit one level
// deeper, in a list per category. A missing manager or holder gives an empty result, which
// choose() turns into a message.
std::vector<MakeEffects::Effect> MakeEffects::listed(bool isLyrics) {
    std::vector<Effect> effects;
    const LyricsThemeManager* themes = LyricsThemeManager::_instance.get();
    if (themes == nullptr) {
        return effects;
    }
    if (isLyrics) {
        if (themes->setLyricsParentButton) {
            collect(*themes->setLyricsParentButton, {}, true, effects);
        }
        return effects;
    }
    if (themes->theme_catButton_ScrollerParent) {
        for (const auto& list : themes->theme_catButton_ScrollerParent->children()) {
            std::string category = list->name();
            // A list named "Love_ContentScroll" gives the category "Love", the name openPanel()
            // taps. A name without the suffix is kept whole.
            if (category.ends_with(kListSuffix)) {
                category.resize(category.size() - kListSuffix.size());
            }
            collect(*list, category, false, effects);
        }
    }
    return effects;
}

// The result points into effects, so that vector must outlive it and stay unchanged; apply() holds
// it in a local for this reason. The reason in why is written only when null is returned.
const MakeEffects::Effect* MakeEffects::choose(const std::vector<Effect>& effects,
                                               const std::string& name, bool isLyrics,
                                               std::string& why) {
    if (effects.empty()) {
        why = fmt::format("the catalogue lists no {}s", kindOf(isLyrics));
        return nullptr;
    }
    // Names compare as --template's do (letter case aside, either Unicode form); an exact
    // name wins, else the one name that contains what was typed.
    std::vector<std::string> bundles;
    for (const Effect& effect : effects) {
        bundles.push_back(effect.bundle);
    }
    // If two categories hold a bundle of the same name, the first in list order is returned.
    if (const std::optional<std::string> exact = TemplateNameMatcher(bundles).find(name)) {
        for (const Effect& effect : effects) {
            if (effect.bundle == *exact) {
                return &effect;
            }
        }
    }
    // Both sides are folded before the substring search. Typing "rain" finds "Rain Drops" if no
    // other name contains it; with "Heavy Rain" also listed there are two hits and the choice is
    // refused.
    const std::string typed = TemplateNameMatcher::folded(name);
    std::vector<const Effect*> found;
    for (const Effect& effect : effects) {
        if (TemplateNameMatcher::folded(effect.bundle).find(typed) != std::string::npos) {
            found.push_back(&effect);
        }
    }
    if (found.size() == 1) {
        return found.front();
    }
    why = fmt::format("{} {} is called \"{}\"; the catalogue has:{}",
                      found.empty() ? "no" : "more than one", kindOf(isLyrics), name,
                      joined(effects));
    return nullptr;
}

std::string MakeEffects::apply(const std::string& name, bool isLyrics) {
    std::string why;
    const std::vector<Effect> effects = listed(isLyrics);
    const Effect* effect = choose(effects, name, isLyrics, why);
    if (effect == nullptr) {
        return why;
    }
    // Looked up before anything is tapped, since the first tap starts the download and the answer
    // decides whether tapButton() writes one tap or two.
    const bool downloads =
        !std::filesystem::exists(LyricsThemeManager::bundleFolder(isLyrics) + effect->bundle);
    const std::string step = std::string(isLyrics ? "lyrics " : "magic ") + effect->bundle;
    std::string failure = play_(step, openPanel(*effect, isLyrics));
    if (failure.empty()) {
        failure = scrollIntoView(*effect, isLyrics, step);
    }
    if (failure.empty()) {
        failure = play_(step, tapButton(*effect, downloads));
    }
    if (!failure.empty()) {
        return fmt::format("the {} {} was not applied: {}", kindOf(isLyrics), effect->bundle,
                           failure);
    }
    // A script that passed only shows that its waits ended, so the scene itself is asked whether
    // the bundle arrived.
    if (!placed(*effect, isLyrics)) {
        return fmt::format("the {} {} could not be downloaded or opened (the app's log says why)",
                           kindOf(isLyrics), effect->bundle);
    }
    return {};
}

// Magic needs one more tap than lyrics, because its buttons show only after their category is
// opened. Both branches then share the wait for the button itself.
std::string MakeEffects::openPanel(const Effect& effect, bool isLyrics) {
    std::string text;
    if (isLyrics) {
        text = fmt::format("tap //lyricsTab\nwait-until //lyricsSelection shown {}\nwait 2\n",
                           MakeScript::kScreenSeconds);
    } else {
        text = fmt::format(
            "tap //magicTab\n"
            "wait-until //magicSelection shown {1}\n"
            "wait 2\n"
            "tap {0}\n",
            MakeScript::quote("//" + effect.category), MakeScript::kScreenSeconds);
    }
    // The list lays its buttons out in the frame after it shows.
    text += fmt::format("wait-until {} shown {}\nwait 2\n", MakeScript::quote("//" + effect.bundle),
                        MakeScript::kScreenSeconds);
    return text;
}

std::string MakeEffects::tapButton(const Effect& effect, bool downloads) {
    const std::string button = MakeScript::quote("//" + effect.bundle);
    const std::string percentage = MakeScript::quote("//" + effect.bundle + "/percentage");
    std::string text;
    // A bundle not on the device takes two taps: the first downloads it, the second applies it.
    text += fmt::format("tap {}\n", button);
    // The hidden percentage label marks the end of the download, which may take up to
    // kDownloadSeconds (600); the other waits allow kScreenSeconds (20). Without this wait the
    // second tap could land while the bundle is still loading.
    if (downloads) {
        text += fmt::format(
            "wait-until {3} hidden {1}\n"
            "wait-idle {2}\n"
            "tap {0}\n",
            button, MakeScript::kDownloadSeconds, MakeScript::kScreenSeconds, percentage);
    }
    // Runs after one tap or two, so that placed() looks at the scene only once the loading object
    // is hidden.
    text += fmt::format(
        "wait-until //DataSettingLoading hidden {0}\n"
        "wait-idle {0}\n"
        "wait 2\n",
        MakeScript::kScreenSeconds);
    return text;
}

// An empty return means only that no drag failed. It is also the result when the manager, the
// button or an enclosing ScrollRect is not found, and the tap that follows then shows whether the
// button can be reached.
std::string MakeEffects::scrollIntoView(const Effect& effect, bool isLyrics,
                                        const std::string& step) {
    const LyricsThemeManager* themes = LyricsThemeManager::_instance.get();
    if (themes == nullptr) {
        return {};
    }
    const eng::Object* lists = isLyrics ? themes->setLyricsParentButton.get()
                                        : themes->theme_catButton_ScrollerParent.get();
    const eng::Object* button = lists != nullptr ? lists->findDeep(effect.bundle) : nullptr;
    auto* scroll =
        button != nullptr ? button->getComponentInParent<eng::ui::ScrollRect>() : nullptr;
    if (scroll == nullptr) {
        return {};
    }
    const std::string viewport =
        MakeScript::quote(isLyrics ? std::string("//lyricsScroll")
                                   : "//" + effect.category + "_ContentScroll/Scroll");
    // Both centres go through transformPoint() so that they can be subtracted in one space,
    // although button and view have different parents.
    const auto centreX = [](const eng::Object& object) {
        const eng::RectTransform& rect = object.rectTransform();
        return rect.transformPoint(rect.rect().center()).x;
    };
    // A finger drags the row until the button sits well inside the view (the row glides on a
    // little after the finger lifts, so it may take another drag).
    for (int attempt = 0; attempt < 4; ++attempt) {
        const eng::RectTransform& view = scroll->gameObject().rectTransform();
        // The largest distance between the centres at which the button still lies wholly inside
        // the view. With a view 600 wide and a button 100 wide this is 300 - 50 = 250: an offset
        // of 240 is accepted, one of 400 leads to a drag of -400.
        const float half =
            view.rect().width() * 0.5f - button->rectTransform().rect().width() * 0.5f;
        const float offset = centreX(*button) - centreX(scroll->gameObject());
        if (std::abs(offset) <= half) {
            return {};
        }
        // The drag is opposite in sign to the offset, which brings the button towards the middle.
        // The wait lets the row settle before the next pass measures it again.
        if (const auto failure = play_(step, fmt::format("drag {} {} 0\nwait 30\n", viewport,
                                                         static_cast<int>(std::lround(-offset))));
            !failure.empty()) {
            return failure;
        }
    }
    // Four drags that leave the button outside the range are not reported as a failure; the tap
    // and placed() decide the outcome.
    return {};
}

// Only the layer's first child counts, and its name must equal the bundle's exactly. A missing or
// empty layer means not placed.
bool MakeEffects::placed(const Effect& effect, bool isLyrics) {
    const eng::Object* layer = nullptr;
    if (isLyrics) {
        const LyricsThemeManager* themes = LyricsThemeManager::_instance.get();
        layer = themes != nullptr ? themes->lyricsThemeHolder.get() : nullptr;
    } else {
        const FetchServerData* controller = FetchServerData::_instance.get();
        layer = controller != nullptr ? controller->themeBundleParent.get() : nullptr;
    }
    return layer != nullptr && layer->childCount() > 0 && layer->child(0).name() == effect.bundle;
}

}  // namespace zorvik
