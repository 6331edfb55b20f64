/*
 * Checks a video by letting headless Chromium show it and reading back what the page's script
 * sends over HTTP. play() and colours() differ only in the page, the query and how they read the
 * answer; both go through report(), which writes the page and the video into a folder, serves it,
 * runs the browser on it and waits for one request to /report. The handler and the waiting caller
 * share a key-value map under a mutex. An error text set in report() lands directly in the result
 * that play() or colours() returns.
 */
#include "HeadlessBrowser.h"

#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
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

// Seeks to ?t=SECONDS, draws that picture on a canvas of the video's size and reports the
// colours at ?points=x,y;x,y;... as r,g,b;r,g,b;...
constexpr const char* kColourPage = R"(<!doctype html>
<html><body>
<video id="v" src="video.mp4" muted preload="auto"></video>
<canvas id="c"></canvas>
<script>
const params = new URLSearchParams(location.search);
const v = document.getElementById('v');
function report(event, extra) {
  const q = new URLSearchParams(Object.assign({event: event}, extra || {}));
  fetch('/report?' + q.toString());
}
v.addEventListener('loadeddata', () => { v.currentTime = parseFloat(params.get('t')); });
v.addEventListener('seeked', () => {
  const c = document.getElementById('c');
  c.width = v.videoWidth;
  c.height = v.videoHeight;
  const g = c.getContext('2d', {willReadFrequently: true});
  g.drawImage(v, 0, 0);
  const read = params.get('points').split(';').map(p => {
    const [x, y] = p.split(',').map(Number);
    const d = g.getImageData(x, y, 1, 1).data;
    return d[0] + ',' + d[1] + ',' + d[2];
  });
  report('colours', {colours: read.join(';')});
});
v.addEventListener('error', () => report('error', {
  message: v.error ? v.error.code + ' ' + v.error.message : 'unknown' }));
</script>
</body></html>
)";

}  // namespace

// The first path that exists wins; an empty path means neither does.
fs::path HeadlessBrowser::program() {
    for (const char* candidate : {"/usr/bin/chromium", "/usr/bin/chromium-browser"}) {
        if (fs::exists(candidate)) {
            return candidate;
        }
    }
    return {};
}

// Needs program() to be non-empty, since its result goes straight into the command line. The video
// is served under the fixed name video.mp4, which both pages use as their source.
std::map<std::string, std::string> HeadlessBrowser::report(
    const char* page, const std::string& query, const fs::path& video, const fs::path& workFolder,
    std::chrono::seconds timeout, std::string& error) {
    const fs::path site = workFolder / "site";
    fs::create_directories(site);
    // The temporary stream closes at the end of the statement, so the page is fully written before
    // the server starts.
    std::ofstream(site / "index.html") << page;
    // Overwriting lets a second call use the same workFolder.
    fs::copy_file(video, site / "video.mp4", fs::copy_options::overwrite_existing);

    std::mutex mutex;
    std::condition_variable reported;
    std::map<std::string, std::string> report;
    eng::testing::LocalHttpServer server;
    server.server().set_mount_point("/", site.string());
    // Runs on a server thread while the caller waits below, hence the lock around the map.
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
    {
        ChildProcess browser(
            {program().string(), "--headless", "--no-sandbox", "--disable-gpu", "--mute-audio",
             "--no-first-run", "--autoplay-policy=no-user-gesture-required",
             "--user-data-dir=" + (workFolder / "profile").string(),
             server.baseUrl() + "index.html" + query},
            {}, workFolder / "browser.log");
        std::unique_lock lock(mutex);
        // The predicate is tested before the first wait, so a report that came in before this line
        // is not missed.
        if (!reported.wait_for(lock, timeout, [&] { return !report.empty(); })) {
            error = "no report from the page within " + std::to_string(timeout.count()) + " s";
        }
        browser.terminate();
    }
    // The map is read without the lock from here on, so the server has to stop first.
    server.stop();
    // With no report, operator[] gives an empty string here, and the timeout message set above
    // stays.
    if (report["event"] == "error") {
        error = "the video element reports an error: " + report["message"];
    }
    return report;
}

HeadlessBrowser::Playback HeadlessBrowser::play(const fs::path& video, const fs::path& workFolder,
                                                std::chrono::seconds timeout) {
    Playback playback;
    auto seen = report(kPage, "", video, workFolder, timeout, playback.error);
    // After an error or a timeout, ended stays false and the numbers keep their zeros.
    if (seen["event"] == "ended") {
        playback.ended = true;
        playback.videoWidth = std::stoi(seen["videoWidth"]);
        playback.videoHeight = std::stoi(seen["videoHeight"]);
        playback.duration = std::stod(seen["duration"]);
        playback.playedSeconds = std::stod(seen["played"]);
    }
    return playback;
}

HeadlessBrowser::Colours HeadlessBrowser::colours(const fs::path& video, double atSeconds,
                                                  const std::vector<Point>& points,
                                                  const fs::path& workFolder,
                                                  std::chrono::seconds timeout) {
    // The separators are percent-encoded and the page's URLSearchParams decodes them: points (10,
    // 20) and (30, 40) at 1.5 s give ?t=1.500000&points=10%2C20%3B30%2C40.
    std::string query = "?t=" + std::to_string(atSeconds) + "&points=";
    for (std::size_t i = 0; i < points.size(); ++i) {
        query += (i == 0 ? "" : "%3B") + std::to_string(points[i].x) + "%2C" +
                 std::to_string(points[i].y);
    }
    Colours result;
    auto seen = report(kColourPage, query, video, workFolder, timeout, result.error);
    // The error, if there was one, is already in result.error.
    if (seen["event"] != "colours") {
        return result;
    }
    // Splits the answer in the order the points were asked for: "12,34,56;7,8,9" becomes {12, 34,
    // 56} and {7, 8, 9}.
    std::istringstream list(seen["colours"]);
    for (std::string item; std::getline(list, item, ';');) {
        Rgb rgb{};
        // An item without three numbers ends the reading; colours read before it stay in the
        // result beside the error.
        if (std::sscanf(item.c_str(), "%d,%d,%d", &rgb[0], &rgb[1], &rgb[2]) != 3) {
            result.error = "the page reported \"" + seen["colours"] + "\"";
            return result;
        }
        result.colours.push_back(rgb);
    }
    return result;
}

}  // namespace zorvik::e2e
