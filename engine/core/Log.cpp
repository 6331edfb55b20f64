#include "engine/core/Log.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

namespace eng {
namespace {

Log::Sink& currentSink() {
    static Log::Sink sink;
    return sink;
}

std::atomic<Log::Tap>& currentTap() {
    static std::atomic<Log::Tap> tap{nullptr};
    return tap;
}

Log::Level levelFromEnvironment() {
    const char* value = std::getenv("ZORVIK_LOG_LEVEL");
    return value != nullptr && std::string_view(value) == "debug" ? Log::Level::Debug
                                                                  : Log::Level::Log;
}

Log::Level& currentConsoleLevel() {
    static Log::Level level = levelFromEnvironment();
    return level;
}

}  // namespace

Log::Level Log::consoleLevel() {
    return currentConsoleLevel();
}

void Log::setConsoleLevel(Level level) {
    currentConsoleLevel() = level;
}

const char* Log::prefix(Level level) {
    switch (level) {
        case Level::Warning:
            return "warning: ";
        case Level::Error:
            return "error: ";
        case Level::Debug:
            return "debug: ";
        case Level::Log:
            break;
    }
    return "";
}

void Log::debug(std::string_view text) {
    write(Level::Debug, text);
}
void Log::log(std::string_view text) {
    write(Level::Log, text);
}
void Log::warning(std::string_view text) {
    write(Level::Warning, text);
}
void Log::error(std::string_view text) {
    write(Level::Error, text);
}

void Log::write(Level level, std::string_view text) {
    if (const Tap tap = currentTap().load(std::memory_order_acquire)) {
        tap(level, text);
    }
    if (const Sink& sink = currentSink()) {
        sink(Line{level, std::string(text)});
        return;
    }
    writeToConsole(Line{level, std::string(text)});
}

void Log::writeToConsole(const Line& line) {
    if (line.level < consoleLevel()) {
        return;
    }
    std::fprintf(stderr, "%s%s\n", prefix(line.level), line.text.c_str());
}

Log::Sink Log::setSink(Sink sink) {
    return std::exchange(currentSink(), std::move(sink));
}

void Log::setTap(Tap tap) {
    currentTap().store(tap, std::memory_order_release);
}

Log::Capture::Capture() {
    previous_ = setSink([this](const Line& line) {
        lines_.push_back(line);
        if (previous_) {
            previous_(line);
        }
    });
}

Log::Capture::~Capture() {
    setSink(std::move(previous_));
}

bool Log::Capture::contains(std::string_view fragment) const {
    return count(fragment) > 0;
}

bool Log::Capture::contains(Level level, std::string_view fragment) const {
    for (const Line& line : lines_) {
        if (line.level == level && line.text.find(fragment) != std::string::npos) {
            return true;
        }
    }
    return false;
}

int Log::Capture::count(std::string_view fragment) const {
    int found = 0;
    for (const Line& line : lines_) {
        if (line.text.find(fragment) != std::string::npos) {
            ++found;
        }
    }
    return found;
}

}  // namespace eng
