#include "engine/host/Script.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "engine/host/ScriptError.h"

namespace eng::host {
namespace {

using Kind = ScriptCommand::Kind;
using Tokens = std::vector<std::string>;

void expectArguments(const Tokens& t, std::size_t count, const char* usage) {
    if (t.size() != count + 1) {
        throw std::invalid_argument(std::string("usage: ") + usage);
    }
}

double number(const std::string& token, const char* what) {
    double value = 0.0;
    const char* end = token.data() + token.size();
    const auto [ptr, ec] = std::from_chars(token.data(), end, value);
    if (ec != std::errc{} || ptr != end || !std::isfinite(value)) {
        throw std::invalid_argument(std::string(what) + " must be a number, got \"" + token + "\"");
    }
    return value;
}

long wholeNumber(const std::string& token, const char* what) {
    long value = 0;
    const char* end = token.data() + token.size();
    const auto [ptr, ec] = std::from_chars(token.data(), end, value);
    if (ec != std::errc{} || ptr != end || value < 0) {
        throw std::invalid_argument(std::string(what) + " must be a whole number >= 0, got \"" +
                                    token + "\"");
    }
    return value;
}

ScriptCommand::Condition condition(const std::string& token) {
    static const std::map<std::string, ScriptCommand::Condition, std::less<>> conditions{
        {"shown", ScriptCommand::Condition::Shown},
        {"hidden", ScriptCommand::Condition::Hidden},
        {"exists", ScriptCommand::Condition::Exists},
        {"gone", ScriptCommand::Condition::Gone}};
    const auto it = conditions.find(token);
    if (it == conditions.end()) {
        throw std::invalid_argument("condition must be shown, hidden, exists or gone, got \"" +
                                    token + "\"");
    }
    return it->second;
}

// Fills the command for its verb from the tokens after it.
void readArguments(ScriptCommand& c, const Tokens& t) {
    const std::string& verb = t.front();
    if (verb == "wait") {
        expectArguments(t, 1, "wait FRAMES");
        c.kind = Kind::Wait;
        c.frames = wholeNumber(t[1], "FRAMES");
    } else if (verb == "wait-idle") {
        expectArguments(t, 1, "wait-idle SECONDS");
        c.kind = Kind::WaitIdle;
        c.seconds = number(t[1], "SECONDS");
        if (c.seconds < 0.0) {
            throw std::invalid_argument("SECONDS must not be negative");
        }
    } else if (verb == "wait-until") {
        expectArguments(t, 3, "wait-until PATH shown|hidden|exists|gone SECONDS");
        c.kind = Kind::WaitUntil;
        c.path = ObjectPath::parse(t[1]);
        c.condition = condition(t[2]);
        c.seconds = number(t[3], "SECONDS");
        if (c.seconds < 0.0) {
            throw std::invalid_argument("SECONDS must not be negative");
        }
    } else if (verb == "tap") {
        expectArguments(t, 1, "tap PATH");
        c.kind = Kind::Tap;
        c.path = ObjectPath::parse(t[1]);
    } else if (verb == "drag") {
        expectArguments(t, 3, "drag PATH DX DY");
        c.kind = Kind::Drag;
        c.path = ObjectPath::parse(t[1]);
        c.delta = {static_cast<float>(number(t[2], "DX")), static_cast<float>(number(t[3], "DY"))};
    } else if (verb == "pinch") {
        expectArguments(t, 2, "pinch PATH FACTOR");
        c.kind = Kind::Pinch;
        c.path = ObjectPath::parse(t[1]);
        c.factor = number(t[2], "FACTOR");
        if (c.factor <= 0.0) {
            throw std::invalid_argument("FACTOR must be greater than 0");
        }
    } else if (verb == "expect-image") {
        expectArguments(t, 4, "expect-image PATH WIDTH HEIGHT #RRGGBB");
        c.kind = Kind::ExpectImage;
        c.path = ObjectPath::parse(t[1]);
        c.delta = {static_cast<float>(wholeNumber(t[2], "WIDTH")),
                   static_cast<float>(wholeNumber(t[3], "HEIGHT"))};
        if (t[4].size() != 7 || t[4][0] != '#' ||
            t[4].find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) {
            throw std::invalid_argument("COLOR must be written #RRGGBB, got \"" + t[4] + "\"");
        }
        c.text = t[4];
    } else if (verb == "mark-textures") {
        expectArguments(t, 0, "mark-textures");
        c.kind = Kind::MarkTextures;
    } else if (verb == "expect-textures-marked") {
        expectArguments(t, 0, "expect-textures-marked");
        c.kind = Kind::ExpectTextures;
    } else if (verb == "type") {
        expectArguments(t, 2, "type PATH TEXT");
        c.kind = Kind::Type;
        c.path = ObjectPath::parse(t[1]);
        c.text = t[2];
    } else if (verb == "expect-text") {
        expectArguments(t, 2, "expect-text PATH TEXT");
        c.kind = Kind::ExpectText;
        c.path = ObjectPath::parse(t[1]);
        c.text = t[2];
    } else if (verb == "key") {
        expectArguments(t, 1, "key back|enter|space");
        if (t[1] != "back" && t[1] != "enter" && t[1] != "space") {
            throw std::invalid_argument("unknown key \"" + t[1] + "\" (known: back, enter, space)");
        }
        c.kind = Kind::Key;
        c.text = t[1];
    } else if (verb == "pick" || verb == "dialog" || verb == "expect-log" ||
               verb == "expect-toast" || verb == "expect-share") {
        static const std::map<std::string, std::pair<Kind, const char*>, std::less<>> textVerbs{
            {"pick", {Kind::Pick, "pick FILE"}},
            {"dialog", {Kind::Dialog, "dialog BUTTON"}},
            {"expect-log", {Kind::ExpectLog, "expect-log TEXT"}},
            {"expect-toast", {Kind::ExpectToast, "expect-toast TEXT"}},
            {"expect-share", {Kind::ExpectShare, "expect-share TEXT"}}};
        const auto& [kind, usage] = textVerbs.at(verb);
        expectArguments(t, 1, usage);
        c.kind = kind;
        c.text = t[1];
    } else if (verb == "screenshot") {
        expectArguments(t, 1, "screenshot FILE.png");
        if (!t[1].ends_with(".png")) {
            throw std::invalid_argument("screenshot file must end in .png, got \"" + t[1] + "\"");
        }
        c.kind = Kind::Screenshot;
        c.text = t[1];
    } else if (verb == "quit") {
        expectArguments(t, 0, "quit");
        c.kind = Kind::Quit;
    } else {
        throw std::invalid_argument("unknown command \"" + verb + "\"");
    }
}

std::string_view trimmed(std::string_view line) {
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = line.find_last_not_of(" \t\r");
    return line.substr(first, last - first + 1);
}

}  // namespace

std::vector<std::string> Script::tokenize(std::string_view line) {
    std::vector<std::string> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
            continue;
        }
        std::string token;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char ch = line[i++];
                if (ch == '"') {
                    closed = true;
                    break;
                }
                if (ch == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
                    token += line[i++];
                } else {
                    token += ch;
                }
            }
            if (!closed) {
                throw std::invalid_argument("unterminated quote");
            }
            if (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
                throw std::invalid_argument("a closing quote must end its token");
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
                if (line[i] == '"') {
                    throw std::invalid_argument("a quote may only start a token");
                }
                token += line[i++];
            }
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

Script Script::fromString(std::string_view text, std::string displayName) {
    Script script;
    script.displayName_ = std::move(displayName);
    std::istringstream lines{std::string(text)};
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        const std::string_view content = trimmed(line);
        if (content.empty() || content.front() == '#') {
            continue;
        }
        ScriptCommand command;
        command.line = number;
        command.source = std::string(content);
        try {
            readArguments(command, tokenize(content));
        } catch (const std::invalid_argument& e) {
            throw ScriptError(script.displayName_ + ":" + std::to_string(number) + ": " + e.what());
        }
        script.commands_.push_back(std::move(command));
    }
    return script;
}

Script Script::fromFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw ScriptError(file.string() + ": cannot open the script");
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        throw ScriptError(file.string() + ": cannot read the script");
    }
    return fromString(text.str(), file.string());
}

}  // namespace eng::host
