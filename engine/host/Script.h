#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/host/ScriptCommand.h"

namespace eng::host {

// An automation script: one command per line, tokens separated by spaces, a token with spaces
// in double quotes (\" and \\ inside them), blank lines and lines starting with # ignored.
//
//   wait N                                   N frames
//   wait-until PATH shown|hidden|exists|gone SECONDS
//   wait-idle SECONDS                        until no transfer, decode or bundle opening runs
//   tap PATH | drag PATH DX DY | pinch PATH FACTOR | type PATH TEXT
//   key back|enter|space | pick FILE | dialog BUTTON
//   expect-log TEXT | expect-toast TEXT | expect-share TEXT | expect-text PATH TEXT
//   expect-image PATH WIDTH HEIGHT #RRGGBB | mark-textures | expect-textures-marked
//   screenshot FILE.png | quit
//
// PATH is an ObjectPath; DX DY are screen pixels with y growing downwards, as one reads a
// screenshot. expect-log, expect-toast and expect-share pass when a log line, toast or share
// request (its text or its file's path) since the last match of the same kind contains TEXT.
// expect-text passes when the Text element of the object at PATH shows a text containing TEXT.
// expect-image passes when the Image at PATH shows a picture of WIDTH x HEIGHT pixels whose most
// common colour is near #RRGGBB. expect-textures-marked passes when as many textures hold pixels
// as at the last mark-textures (a screen that frees what it made).
// wait-idle waits in real time (background work runs in real time), then runs one more frame so
// that what arrived is applied.
// The whole script is checked before anything runs.
class Script {
  public:
    // Throw ScriptError ("file:line: reason").
    static Script fromFile(const std::filesystem::path& file);
    static Script fromString(std::string_view text, std::string displayName);

    const std::string& displayName() const { return displayName_; }
    const std::vector<ScriptCommand>& commands() const { return commands_; }

    // Splits one line into tokens (quotes removed); throws std::invalid_argument.
    static std::vector<std::string> tokenize(std::string_view line);

  private:
    std::string displayName_;
    std::vector<ScriptCommand> commands_;
};

}  // namespace eng::host
