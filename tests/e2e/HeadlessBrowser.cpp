#include "HeadlessBrowser.h"

#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>
#include <vector>

#include "ChildProcess.h"
#include "tests/support/LocalHttpServer.h"

namespace zorvik::e2e {
namespace {

namespace fs = std::filesystem;

// Reports go back as GET /report?event=...&key=value..., so the page needs nothing but fetch().
constexpr const char* kPage = R"(<!doctype html>
<html><body>
<video id="v" src="video.mp4" muted autoplay playsinline></video>
<script>
const v = document.getElementById('v');
let playingAt = null;
function report(event, extra) {
  const q = new URLSearchParams(Object.assign({event: event}, extra || {}));
  fetch('/report?' + q.toString());
}
v.addEventListener('playing', () => { if (playingAt === null) playingAt = performance.now(); });
v.addEventListener('ended', () => report('ended', {
  videoWidth: v.videoWidth, videoHeight: v.videoHeight, duration: v.duration,
  played: (performance.now() - (playingAt === null ? performance.now() : playingAt)) / 1000 }));
v.addEventListener('error', () => report('error', {
  message: v.error ? v.error.code + ' ' + v.error.message : 'unknown' }));
</script>
</body></html>
)";

}  // namespace

fs::path HeadlessBrowser::program() {
    for (const char* candidate : {"/usr/bin/chromium", "/usr/bin/chromium-browser"}) {
        if (fs::exists(candidate)) {
            return candidate;
        }
    }
    return {};
}

HeadlessBrowser::Playback HeadlessBrowser::play(const fs::path& video, const fs::path& workFolder,
                                                std::chrono::seconds timeout) {
    const fs::path site = workFolder / "site";
    fs::create_directories(site);
    std::ofstream(site / "index.html") << kPage;
    fs::copy_file(video, site / "video.mp4", fs::copy_options::overwrite_existing);

    std::mutex mutex;
    std::condition_variable reported;
    std::map<std::string, std::string> report;
    eng::testing::LocalHttpServer server;
    server.server().set_mount_point("/", site.string());
    server.server().Get("/report",
                        [&](const httplib::Request& request, httplib::Response& response) {
                            {
                                std::lock_guard lock(mutex);
                                for (const auto& [key, value] : request.params) {
                                    report[key] = value;
                                }
                            }
                            reported.notify_all();
                            response.set_content("ok", "text/plain");
                        });
    server.start();

    Playback playback;
    {
        ChildProcess browser(
            {program().string(), "--headless", "--no-sandbox", "--disable-gpu", "--mute-audio",
             "--no-first-run", "--autoplay-policy=no-user-gesture-required",
             "--user-data-dir=" + (workFolder / "profile").string(),
             server.baseUrl() + "index.html"},
            {}, workFolder / "browser.log");
        std::unique_lock lock(mutex);
        if (!reported.wait_for(lock, timeout, [&] { return !report.empty(); })) {
            playback.error =
                "no report from the page within " + std::to_string(timeout.count()) + " s";
        }
        browser.terminate();
    }
    server.stop();
    if (report["event"] == "ended") {
        playback.ended = true;
        playback.videoWidth = std::stoi(report["videoWidth"]);
        playback.videoHeight = std::stoi(report["videoHeight"]);
        playback.duration = std::stod(report["duration"]);
        playback.playedSeconds = std::stod(report["played"]);
    } else if (report["event"] == "error") {
        playback.error = "the video element reports an error: " + report["message"];
    }
    return playback;
}

}  // namespace zorvik::e2e
