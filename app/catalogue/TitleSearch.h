#pragma once

#include <string>

namespace zorvik {

// The search rule of the home screen and the music library: a title matches when it contains
// the query as typed, or its lower-case or upper-case form does. Both sides are compared in the
// composed Unicode form (a typed "é" may be one code point or "e" and a combining accent), and
// case mapping is Unicode's, so "Été" and "ДРУГ" have lower-case forms too. Text that is not
// UTF-8 is compared as it stands.
class TitleSearch {
  public:
    explicit TitleSearch(const std::string& query);

    bool matches(const std::string& title) const;
    // The title as a result shows it: every "[" and "]" removed.
    static std::string withoutBrackets(std::string title);

  private:
    std::string query_;
};

}  // namespace zorvik
