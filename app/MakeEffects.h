#pragma once

#include <functional>
#include <string>
#include <vector>

namespace zorvik {

// The Magic and Lyrics steps of `zorvik make`: finds the effect a name chooses among the editor's
// buttons and applies it as a user does, opening the panel (and the effect's category), tapping
// the button, waiting for its download and tapping it again.
class MakeEffects {
  public:
    // Plays script text as a named step; returns the failure, empty when it passed.
    using Play = std::function<std::string(const std::string& step, const std::string& script)>;

    struct Effect {
        std::string bundle;    // the button's name, as the catalogue lists the effect
        std::string category;  // magic effects: the category whose list holds it
    };

    explicit MakeEffects(Play play) : play_(std::move(play)) {}

    // Empty when the effect is in place; else why not.
    std::string apply(const std::string& name, bool isLyrics);

    // The effects the editor's lists hold, in list order.
    static std::vector<Effect> listed(bool isLyrics);
    // The one effect a name chooses: the one so named (letter case aside, as --template reads
    // names), else the only one whose name contains it. Null with the reason in why.
    static const Effect* choose(const std::vector<Effect>& effects, const std::string& name,
                                bool isLyrics, std::string& why);

  private:
    // Opens the panel (and the category's list) until the button shows.
    static std::string openPanel(const Effect& effect, bool isLyrics);
    // Drags the list until the button is in view, as a finger does.
    std::string scrollIntoView(const Effect& effect, bool isLyrics, const std::string& step);
    // One tap, or two with the download between them.
    static std::string tapButton(const Effect& effect, bool downloads);
    static bool placed(const Effect& effect, bool isLyrics);

    Play play_;
};

}  // namespace zorvik
