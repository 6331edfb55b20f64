/*
 * Builds the command text for the steps of a make; nothing is played here. Outside text passes
 * through quote(), while object names and most time limits are fixed. Taps that change the screen
 * are followed by a wait for the result, so the next command does not run too early.
 */
#include "app/MakeScript.h"

#include <fmt/format.h>

#include <stdexcept>

namespace zorvik {

std::string MakeScript::quote(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
        // Without the cast, the bytes of non-ASCII UTF-8 letters would be negative where char is
        // signed, and would be rejected as control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            throw std::invalid_argument("a control character cannot be part of a script token");
        }
        // Escaped so that a quote inside a name does not end the token: a"b becomes "a\"b".
        if (c == '"' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    return quoted + "\"";
}

// The name goes in unquoted; callers quote the finished path as one token.
std::string MakeScript::searchTilePath(const std::string& templateName) {
    return "//SearchCategory_ContentScroll/GridWithNameElements2/Content/CellViewRow/" +
           templateName + "/ActionButton";
}

std::string MakeScript::waitForHome() {
    return fmt::format(
        "wait-until //mainScreen shown {0}\n"
        "wait-until //loadingScreen gone {0}\n",
        kStartSeconds);
}

std::string MakeScript::tapTemplate(const std::string& templateName) {
    const std::string tile = quote(searchTilePath(templateName));
    return fmt::format(
        "type //searchExistingVideoNameInput {0}\n"
        "wait-until //SearchCategory_ContentScroll shown {2}\n"
        "wait-until {1} shown {2}\n"
        "tap {1}\n"
        "wait 2\n",
        quote(templateName), tile, kScreenSeconds);
}

// The popup must go first, under the long download limit, before the same tile is tapped a second
// time to open the template.
std::string MakeScript::openAfterDownload(const std::string& templateName) {
    const std::string tile = quote(searchTilePath(templateName));
    return fmt::format(
        "wait-until //downLoadVideoDataPopup gone {1}\n"
        "wait-until {0} shown {2}\n"
        "wait 2\n"
        "tap {0}\n",
        tile, kDownloadSeconds, kScreenSeconds);
}

// Object 0 is the first photo slot, since fillSlot() taps slots by their number. Each wait may
// take 3 * 20 = 60 seconds.
std::string MakeScript::waitForEditor() {
    return fmt::format(
        "wait-until //videoEditingScreen shown {0}\n"
        "wait-until //0 shown {0}\n"
        "wait-idle {0}\n",
        kScreenSeconds * 3);
}

// The pick precedes the tap, so the photo is already set when the slot asks for one;
// useLocalSong() keeps the same order.
std::string MakeScript::fillSlot(int slot, const std::string& photo) {
    return fmt::format(
        "pick {0}\n"
        "tap //{1}\n"
        "wait-until //cropScreen shown {2}\n"
        "wait-idle {2}\n"
        "tap //cropDone\n"
        "wait-until //cropScreen hidden {2}\n"
        "wait-idle {2}\n",
        quote(photo), slot, kScreenSeconds);
}

std::string MakeScript::nameCaption(const std::string& name) {
    return fmt::format(
        "wait-until //captionText shown {1}\n"
        "tap //captionText\n"
        "wait-until //TextEditPopup shown {1}\n"
        "type //inputName {0}\n"
        "tap //nameConfirmBtn\n"
        "wait-until //TextEditPopup gone {1}\n",
        quote(name), kScreenSeconds);
}

std::string MakeScript::useLocalSong(const std::string& song) {
    return fmt::format(
        "tap //musicBtn\n"
        "wait-until //changeAudioObject shown {1}\n"
        "pick {0}\n"
        "tap //localSongBtn\n"
        "wait-until //changeAudioObject hidden {1}\n"
        "wait-idle {1}\n",
        quote(song), kScreenSeconds * 3);
}

std::string MakeScript::startRecording() {
    return fmt::format(
        "tap //saveBtn\n"
        "wait-until //videoRendering shown {0}\n",
        kScreenSeconds);
}

// The caller gives the limit because it depends on the length of the recording.
std::string MakeScript::waitForVideo(int seconds) {
    return fmt::format("wait-until //createdVideoPreviewScreen shown {}\n", seconds);
}

}  // namespace zorvik
