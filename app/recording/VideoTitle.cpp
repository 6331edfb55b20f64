/*
 * Builds the title of a video and stores it in a JSON sidecar, so that it can be shown later
 * without knowing the template. Writing composes the title from the template name and the time the
 * video was made; reading returns that stored text, or composes a date alone when no usable
 * sidecar exists. Both paths take the time from the file name first and from the file system
 * second. Nothing is cached between calls: each read goes to the disk again.
 */
#include "app/recording/VideoTitle.h"

#include <array>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <span>
#include <system_error>
#include <vector>

#include "app/recording/ThumbnailFile.h"
#include "engine/core/Log.h"
#include "engine/core/RegularFile.h"

namespace zorvik {
namespace fs = std::filesystem;

namespace {

// A sidecar holds two short strings; anything larger is not one of ours.
constexpr std::uint64_t kMaxSidecarBytes = 64 * 1024;

std::tm localTime(VideoTitle::Clock::time_point when) {
    const std::time_t seconds = VideoTitle::Clock::to_time_t(when);
    std::tm local{};
    localtime_r(&seconds, &local);
    return local;
}

// strftime returns 0 when the text does not fit the buffer, which gives an empty string here.
std::string formatted(const std::tm& when, const char* pattern) {
    std::array<char, 64> text{};
    const std::size_t length = std::strftime(text.data(), text.size(), pattern, &when);
    return std::string(text.data(), length);
}

}  // namespace

// Only the file name counts, not its folder, and the extension stays: "a.mp4" gets "a.mp4.json".
std::string VideoTitle::sidecarPath(const std::string& videoPath) {
    return fs::path(ThumbnailFile::pathFor("")).string() + fs::path(videoPath).filename().string() +
           ".json";
}

bool VideoTitle::write(const std::string& videoPath, const std::string& templateName) {
    const nlohmann::json sidecar{{"template", templateName},
                                 {"title", compose(templateName, madeAt(videoPath))}};
    // A template name with invalid UTF-8 would make dump throw by default; the replace handler
    // writes a substitute character instead.
    const std::string text = sidecar.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return ThumbnailFile::writeBytes(
        std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size()),
        sidecarPath(videoPath));
}

std::string VideoTitle::read(const std::string& videoPath) {
    const std::string path = sidecarPath(videoPath);
    std::error_code missing;
    if (fs::exists(path, missing)) {
        std::string why;
        const std::optional<std::vector<std::uint8_t>> bytes =
            eng::RegularFile::readAll(path, kMaxSidecarBytes, why);
        // With exceptions turned off, broken JSON becomes a discarded value, and unreadable bytes
        // become null. Neither is an object, so both fail the check below and end at the date
        // alone.
        const nlohmann::json sidecar =
            bytes ? nlohmann::json::parse(*bytes, nullptr, false) : nlohmann::json();
        if (sidecar.is_object() && sidecar.contains("title") && sidecar["title"].is_string()) {
            return sidecar["title"].get<std::string>();
        }
        eng::Log::log("video title " + path +
                      " not used: " + (bytes ? std::string("not a title file") : why));
    }
    return compose("", madeAt(videoPath));
}

VideoTitle::Clock::time_point VideoTitle::madeAt(const std::string& videoPath) {
    // Compiled once. The pattern is tied to the start of the name but not to its end, so a
    // numbered name such as "..._250-2.mp4" still gives its time.
    static const std::regex kStamp(
        R"(^Zorvik_(\d{4})_(\d{2})_(\d{2})_(\d{2})_(\d{2})_(\d{2})_(\d{3}))");
    const std::string name = fs::path(videoPath).filename().string();
    std::smatch stamp;
    if (std::regex_search(name, stamp, kStamp)) {
        std::tm local{};
        // tm counts years from 1900 and months from 0: 2024_01 becomes 124 and 0.
        local.tm_year = std::stoi(stamp[1]) - 1900;
        local.tm_mon = std::stoi(stamp[2]) - 1;
        local.tm_mday = std::stoi(stamp[3]);
        local.tm_hour = std::stoi(stamp[4]);
        local.tm_min = std::stoi(stamp[5]);
        local.tm_sec = std::stoi(stamp[6]);
        // A negative value lets mktime work out whether daylight saving time applied on that date.
        local.tm_isdst = -1;
        const std::time_t seconds = std::mktime(&local);
        if (seconds != static_cast<std::time_t>(-1)) {
            // time_t holds whole seconds here, so the milliseconds are added afterwards.
            return Clock::from_time_t(seconds) + std::chrono::milliseconds(std::stoi(stamp[7]));
        }
    }
    std::error_code error;
    const fs::file_time_type modified = fs::last_write_time(videoPath, error);
    if (error) {
        // With neither a stamp nor a readable file, the time is the clock's epoch.
        return Clock::time_point{};
    }
    // The file clock may count from another epoch than the system clock, so the time is converted,
    // then cut to the system clock's resolution.
    return std::chrono::time_point_cast<Clock::duration>(std::chrono::file_clock::to_sys(modified));
}

std::string VideoTitle::compose(const std::string& templateName, Clock::time_point madeAt,
                                Clock::time_point now) {
    const std::tm made = localTime(madeAt);
    // Both years are taken in local time, so around New Year the local calendar decides whether
    // the year is shown.
    const bool thisYear = made.tm_year == localTime(now).tm_year;
    // strftime's %e pads the day with a space; the title has none.
    std::string date = formatted(made, thisYear ? "%e %b, %H:%M" : "%e %b %Y, %H:%M");
    // For 3 January the text starts as " 3 Jan"; a day of two digits has no padding to drop.
    if (!date.empty() && date.front() == ' ') {
        date.erase(0, 1);
    }
    return templateName.empty() ? date : templateName + " \u00b7 " + date;
}

}  // namespace zorvik
