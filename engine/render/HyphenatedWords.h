#pragma once

#include <pango/pango.h>

#include <string_view>

namespace eng::render {

// Line breaking for texts that people read: Unicode allows a break after a hyphen, so "Wi-Fi" may
// end one line with "Wi-" and start the next with "Fi". A hyphenated word (letters or digits
// joined by "-") is kept on one line instead; other breaks are Pango's.
class HyphenatedWords {
  public:
    // Sets on the layout, which holds text as plain text, attributes that forbid breaks inside
    // every hyphenated word of text (replacing the layout's attributes).
    static void keepTogether(PangoLayout* layout, std::string_view text);
};

}  // namespace eng::render
