#pragma once

#include <string>

namespace zorvik {

// Whether a freshly downloaded catalogue file can be read the way the app will read it, before
// it replaces the cached copy: an error page served with status 200, a truncated or empty body
// or a file under the wrong pass must never take the place of a working catalogue.
class CatalogueFileCheck {
  public:
    enum class Kind {
        Enveloped,   // the whole file is cipher text (home contents)
        Categories,  // plain JSON with a "HOME_CATEGORY" list
        PlainJson,   // plain JSON (magic effects, lyrics themes)
    };

    // Kind of the file a catalogue address names, by its file name.
    static Kind kindOf(const std::string& fileName);

    // Empty when the file reads; else the reason, naming the file.
    static std::string problem(const std::string& path, Kind kind);
};

}  // namespace zorvik
