#include "engine/platform/CrashReporter.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/core/ThreadSignalStack.h"
#include "engine/platform/CrashLogRing.h"
#include "engine/platform/CrashSymbols.h"

namespace eng::platform {
namespace fs = std::filesystem;
namespace {

constexpr std::array kFatalSignals{SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr std::size_t kPathBytes = 4096;
constexpr std::size_t kVersionBytes = 64;
constexpr int kMaxFrames = 64;
constexpr const char* kAnnouncedIndex = ".announced";

// Everything the handler touches, made before any signal can arrive.
struct HandlerState {
    std::array<char, kPathBytes> folder{};
    std::array<char, kVersionBytes> version{};
    std::array<char, kVersionBytes> buildId{};
    long utcOffsetSeconds = 0;
    CrashLogRing log;
    std::array<struct sigaction, kFatalSignals.size()> previous{};
    bool installed = false;
    // Threads writing a report right now: the process goes only when all of them are done.
    std::atomic<int> reporting{0};
};

HandlerState& state() {
    static HandlerState* s = new HandlerState();  // never destroyed: a late signal still finds it
    return *s;
}

// Set while this thread is in the handler: a fault inside the handler itself ends the process.
thread_local volatile sig_atomic_t inHandler = 0;

void writeText(int fd, const char* text) {
    std::size_t size = std::strlen(text);
    while (size > 0) {
        const ssize_t written = ::write(fd, text, size);
        if (written <= 0) {
            return;
        }
        text += written;
        size -= static_cast<std::size_t>(written);
    }
}

// Appends the decimal digits of value, zero-padded to width, at out[at]; returns the new end.
std::size_t appendNumber(char* out, std::size_t at, long value, int width) {
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0 && n < 23);
    while (n < width) {
        digits[n++] = '0';
    }
    while (n > 0) {
        out[at++] = digits[--n];
    }
    return at;
}

std::size_t appendText(char* out, std::size_t at, const char* text) {
    while (*text != '\0') {
        out[at++] = *text++;
    }
    return at;
}

// Civil date from days since 1970-01-01 (Howard Hinnant's algorithm): no libc time zone calls,
// which are not async-signal-safe.
void civilFromDays(long days, long& year, long& month, long& day) {
    days += 719468;
    const long era = (days >= 0 ? days : days - 146096) / 146097;
    const long dayOfEra = days - era * 146097;
    const long yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long mp = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

// "<folder>/zorvik-yyyy_MM_dd_HH_mm_ss_fff.txt" in local time (the offset taken at install).
void reportPath(char* out, const HandlerState& s) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const long local = static_cast<long>(now.tv_sec) + s.utcOffsetSeconds;
    long year = 0;
    long month = 0;
    long day = 0;
    civilFromDays(local / 86400 - (local % 86400 < 0 ? 1 : 0), year, month, day);
    const long secondOfDay = ((local % 86400) + 86400) % 86400;
    std::size_t at = appendText(out, 0, s.folder.data());
    at = appendText(out, at, "/zorvik-");
    const long fields[] = {
        year, month, day, secondOfDay / 3600, secondOfDay / 60 % 60, secondOfDay % 60};
    for (int i = 0; i < 6; ++i) {
        at = appendNumber(out, at, fields[i], i == 0 ? 4 : 2);
        out[at++] = '_';
    }
    at = appendNumber(out, at, now.tv_nsec / 1000000, 3);
    at = appendText(out, at, ".txt");
    out[at] = '\0';
}

const char* signalName(int signal) {
    switch (signal) {
        case SIGSEGV:
            return "SIGSEGV (invalid memory access)";
        case SIGABRT:
            return "SIGABRT (abort)";
        case SIGBUS:
            return "SIGBUS (bus error)";
        case SIGFPE:
            return "SIGFPE (arithmetic error)";
        case SIGILL:
            return "SIGILL (illegal instruction)";
        default:
            return "unknown signal";
    }
}

void writeReport(int signal) {
    HandlerState& s = state();
    // Everything here lives on this thread's own signal stack: threads crashing at once each
    // write their own report through their own ".part-<thread>" name.
    void* frames[kMaxFrames];
    char path[kPathBytes + 64];
    char partPath[kPathBytes + 100];
    char ownPath[kPathBytes + 100];
    reportPath(path, s);
    const long thread = ::syscall(SYS_gettid);
    std::size_t at = appendText(partPath, appendText(partPath, 0, path), ".part-");
    partPath[appendNumber(partPath, at, thread, 1)] = '\0';
    const int fd = ::open(partPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return;
    }
    writeText(fd, "Zorvik crash report\nversion: ");
    writeText(fd, s.version.data());
    writeText(fd, "\nbuild: ");
    writeText(fd, s.buildId.data());
    writeText(fd, "\nsignal: ");
    writeText(fd, signalName(signal));
    writeText(fd, "\n\nbacktrace:\n");
    const int count = ::backtrace(frames, kMaxFrames);
    ::backtrace_symbols_fd(frames, count, fd);
    writeText(fd, "\nlast log lines:\n");
    s.log.writeTo(fd);
    ::fsync(fd);
    ::close(fd);
    // The report's name is its time; a second report of the same millisecond adds its thread.
    if (::link(partPath, path) != 0) {
        const std::size_t end = std::strlen(path) - 4;  // before ".txt"
        path[end] = '\0';
        at = appendText(ownPath, appendText(ownPath, 0, path), "-");
        at = appendNumber(ownPath, at, thread, 1);
        ownPath[appendText(ownPath, at, ".txt")] = '\0';
        ::link(partPath, ownPath);
    }
    ::unlink(partPath);
}

void dieOf(int signal) {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    // SA_NODEFER: the default action acts at once.
    ::raise(signal);
    ::_exit(128 + signal);
}

void onFatalSignal(int signal) {
    HandlerState& s = state();
    if (inHandler != 0) {
        dieOf(signal);  // the handler itself failed
    }
    inHandler = 1;
    s.reporting.fetch_add(1);
    writeReport(signal);
    s.reporting.fetch_sub(1);
    // Another thread that crashed at the same moment finishes its report first (for at most a
    // second: a report takes milliseconds).
    for (int wait = 0; wait < 1000 && s.reporting.load() > 0; ++wait) {
        const timespec millisecond{0, 1'000'000};
        ::nanosleep(&millisecond, nullptr);
    }
    dieOf(signal);
}

void keepLogLine(eng::Log::Level level, std::string_view text) {
    state().log.add(eng::Log::prefix(level), text);
}

void copyInto(auto& buffer, const std::string& text, const char* what) {
    if (text.size() >= buffer.size()) {
        throw std::runtime_error(std::string("crash reports: the ") + what +
                                 " is too long: " + text);
    }
    std::copy(text.begin(), text.end(), buffer.begin());
    buffer[text.size()] = '\0';
}

long localUtcOffset() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_gmtoff;
}

std::set<std::string> readAnnounced(const fs::path& index) {
    std::set<std::string> names;
    std::ifstream in(index);
    for (std::string line; std::getline(in, line);) {
        names.insert(line);
    }
    return names;
}

void writeAtomically(const fs::path& target, const std::string& text) {
    const fs::path part = target.string() + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) {
            throw std::runtime_error("cannot write " + part.string());
        }
    }
    fs::rename(part, target);
}

void symbolise(const fs::path& report) {
    std::ifstream in(report);
    std::vector<std::string> lines;
    std::string buildId;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("build: ")) {
            buildId = line.substr(7);
        }
        lines.push_back(CrashReporter::demangleLine(line));
    }
    in.close();
    std::string text;
    for (const std::string& line : CrashSymbols::nameFrames(lines, buildId)) {
        text += line + "\n";
    }
    writeAtomically(report, text);
}

// A process that died while writing its report (a second fault, a kill) leaves its ".part-"
// file; the data folder is this process's alone, so any such file is from a run that is over.
void removeTornReports(const std::string& folder) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("zorvik-") && name.find(".txt.part") != std::string::npos) {
            std::error_code ignored;
            fs::remove(entry.path(), ignored);
            eng::Log::log("removed the unfinished crash report " + entry.path().string());
        }
    }
}

}  // namespace

void CrashReporter::install(const std::string& folder, const std::string& version) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        throw std::runtime_error("crash reports: cannot make " + folder + ": " + error.message());
    }
    HandlerState& s = state();
    copyInto(s.folder, folder, "folder");
    copyInto(s.version, version, "version");
    copyInto(s.buildId, CrashSymbols::programBuildId(), "build id");
    s.utcOffsetSeconds = localUtcOffset();
    // backtrace() loads libgcc on its first call, which allocates: do it now, not in the handler.
    std::array<void*, kMaxFrames> frames{};
    ::backtrace(frames.data(), kMaxFrames);
    eng::ThreadSignalStack::ensureForThisThread();
    eng::Log::setTap(keepLogLine);
    if (s.installed) {
        return;
    }
    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    // Not SA_RESETHAND: a second thread crashing meanwhile reports too (dieOf resets it).
    action.sa_flags = SA_ONSTACK | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < kFatalSignals.size(); ++i) {
        sigaction(kFatalSignals[i], &action, &s.previous[i]);
    }
    s.installed = true;
}

void CrashReporter::uninstall() {
    HandlerState& s = state();
    if (!s.installed) {
        return;
    }
    for (std::size_t i = 0; i < kFatalSignals.size(); ++i) {
        sigaction(kFatalSignals[i], &s.previous[i], nullptr);
    }
    eng::Log::setTap(nullptr);
    s.installed = false;
}

std::vector<std::string> CrashReporter::takeNewReports(const std::string& folder) {
    removeTornReports(folder);
    const fs::path index = fs::path(folder) / kAnnouncedIndex;
    std::set<std::string> announced = readAnnounced(index);
    std::vector<fs::path> fresh;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name.starts_with("zorvik-") && name.ends_with(".txt") &&
            !announced.contains(name)) {
            fresh.push_back(entry.path());
        }
    }
    std::sort(fresh.begin(), fresh.end());  // the names sort by time
    std::vector<std::string> paths;
    for (const fs::path& report : fresh) {
        try {
            symbolise(report);
        } catch (const std::exception& e) {
            eng::Log::warning("crash report " + report.string() +
                              " could not be symbolised: " + e.what());
        }
        announced.insert(report.filename().string());
        paths.push_back(report.string());
    }
    if (!fresh.empty()) {
        std::string text;
        for (const std::string& name : announced) {
            text += name + "\n";
        }
        try {
            writeAtomically(index, text);
        } catch (const std::exception& e) {
            eng::Log::warning(std::string("crash reports: ") + e.what());
        }
    }
    return paths;
}

std::string CrashReporter::demangleLine(const std::string& line) {
    // backtrace_symbols_fd writes "binary(symbol+0xoffset) [0xaddress]".
    const auto open = line.find('(');
    const auto plus = line.find('+', open == std::string::npos ? 0 : open);
    if (open == std::string::npos || plus == std::string::npos || plus == open + 1) {
        return line;
    }
    const std::string mangled = line.substr(open + 1, plus - open - 1);
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> readable(
        abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status), &std::free);
    if (status != 0 || !readable) {
        return line;
    }
    return line.substr(0, open + 1) + readable.get() + line.substr(plus);
}

}  // namespace eng::platform
