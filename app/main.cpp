// zorvik: the app. Parses the command line, settles paths and settings, builds the main scene (or
// a scene file) and hands it to a host, the window or the headless one, with an optional script.
#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/AppTypes.h"
#include "app/EmbeddedContentServer.h"
#include "app/MainScene.h"
#include "app/MakeCommand.h"
#include "app/audio/LocalSong.h"
#include "app/catalogue/HomeCatalogue.h"
#include "app/editor/FetchServerData.h"
#include "app/foundation/Const.h"
#include "app/recording/WindowExport.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Prefab.h"
#include "engine/core/PrefabError.h"
#include "engine/core/SceneManager.h"
#include "engine/host/HeadlessHost.h"
#include "engine/host/RegisterTypes.h"
#include "engine/host/Script.h"
#include "engine/host/ScriptError.h"
#include "engine/host/ScriptRunner.h"
#include "engine/host/WindowHost.h"
#include "engine/media/MediaEvents.h"
#include "engine/media/MediaPlayer.h"
#include "engine/net/Network.h"
#include "engine/platform/AssetBundle.h"
#include "engine/platform/CrashReporter.h"
#include "engine/platform/DataFolderLock.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Services.h"
#include "engine/platform/SystemNetworkStatus.h"
#include "engine/render/ImageFileLoader.h"

namespace {

constexpr const char* kSceneFileName = "scene-file";
constexpr int kHeadlessFramesPerSecond = 30;

struct Size {
    int width = 0;
    int height = 0;
};

struct Options {
    bool headless = false;
    bool realtimeRecording = false;
    std::optional<std::int64_t> frames;
    std::string dataDir;
    std::string videosDir;
    std::string server;
    std::string probe;
    std::string script;
    std::string scene;
    std::optional<Size> size;
    std::vector<std::string> screenshotAfter;  // FRAMES FILE
};

// "WxH" with both sides between 1 and 8192 pixels.
std::string parseSize(const std::string& text, std::optional<Size>& out) {
    int w = 0;
    int h = 0;
    char x = 0;
    char extra = 0;
    if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X') ||
        w < 1 || h < 1 || w > 8192 || h > 8192) {
        return "expected WIDTHxHEIGHT in pixels (e.g. 405x720), got " + text;
    }
    out = Size{w, h};
    return {};
}

void addOptions(CLI::App& cli, Options& o) {
    cli.add_flag("--headless", o.headless, "Run without a window on a fixed-step clock");
    cli.add_flag("--realtime-recording", o.realtimeRecording,
                 "In the window, record in real time with the live preview and sound (default: "
                 "as fast as the machine allows, on the fixed-step clock)");
    cli.add_option("--frames", o.frames, "Stop after this many frames")->check(CLI::PositiveNumber);
    cli.add_option("--data-dir", o.dataDir,
                   "Persistent data folder (default: $XDG_DATA_HOME/zorvik)");
    cli.add_option("--videos-dir", o.videosDir,
                   "Video folder for created videos (default: $XDG_VIDEOS_DIR or ~/Videos)");
    cli.add_option("--server", o.server, "Content server base URL (overrides ZORVIK_SERVER_URL)");
    cli.add_option("--probe", o.probe, "Reachability probe URL (overrides ZORVIK_PROBE_URL)");
    cli.add_option("--script", o.script, "Play an automation script (headless or in the window)")
        ->check(CLI::ExistingFile);
    cli.add_option("--scene", o.scene, "Load this scene file instead of the app's main scene")
        ->check(CLI::ExistingFile);
    cli.add_option_function<std::string>(
           "--size",
           [&o](const std::string& text) {
               if (const std::string error = parseSize(text, o.size); !error.empty()) {
                   throw CLI::ValidationError("--size", error);
               }
           },
           "Window size WxH (default 405x720; headless frames default to 720x1280)")
        ->type_name("WxH");
    // For window tests: save the window after N frames to FILE and quit.
    cli.add_option("--screenshot-after", o.screenshotAfter)->expected(2)->group("");
    cli.set_version_flag("--version", zorvik::Const::appVersion);
}

void applySettings(const Options& o) {
    eng::platform::Paths::configure({o.dataDir, o.videosDir});
    eng::platform::DataFolderLock::acquire(eng::platform::Paths::persistentDataPath());
    zorvik::Const::configureFromEnvironment();
    if (!o.server.empty()) {
        zorvik::Const::configure(o.server, o.probe);
    } else if (!o.probe.empty()) {
        zorvik::Const::configureProbe(o.probe);
    }
    eng::Application::setVersion(zorvik::Const::appVersion);
    eng::PlayerPrefs::open(eng::platform::Paths::persistentDataPath() + "/prefs.json");
}

std::string crashReportFolder() {
    return eng::platform::Paths::persistentDataPath() + "/crash";
}

void installCrashReporter() {
    try {
        eng::platform::CrashReporter::install(crashReportFolder(), zorvik::Const::appVersion);
    } catch (const std::exception& e) {
        eng::Log::warning(std::string("the app runs without crash reports: ") + e.what());
    }
}

// Once the host has put its toast service in place: a report left by the last run is announced
// once, naming where it is.
void announcePreviousCrash() {
    const auto reports = eng::platform::CrashReporter::takeNewReports(crashReportFolder());
    if (reports.empty()) {
        return;
    }
    eng::Log::warning("the last run crashed; its report: " + reports.back());
    eng::platform::Services::toast().show(
        "Zorvik closed unexpectedly last time. A crash report was saved to " + reports.back(),
        eng::platform::ToastService::Length::Long);
}

// How long a headless frame waits for work on this machine before it runs anyway.
constexpr auto kLocalWorkWaitLimit = std::chrono::seconds(30);

// Network polling and the audio mixer around every frame. Offline audio mixes exactly one
// frame of samples per frame (headless); the device pulls its own blocks (window).
eng::host::FrameHooks frameHooks(bool offlineAudio,
                                 int framesPerSecond = kHeadlessFramesPerSecond) {
    if (offlineAudio) {
        eng::audio::AudioEngine::startOffline(framesPerSecond);
    } else {
        eng::audio::AudioEngine::startDevice();
    }
    eng::host::FrameHooks hooks;
    hooks.beforeFrame.emplace_back([] { eng::net::Network::poll(); });
    // Finished (or failed) recordings report to the app on the main thread.
    hooks.beforeFrame.emplace_back([] { eng::media::MediaEvents::poll(); });
    hooks.afterFrame.emplace_back([] { eng::audio::AudioEngine::renderFrame(); });
    // Transfers, bundle openings, video openings, photo decodes and videos being finished run in
    // real time while the frames run on the virtual clock. A headless frame waits for the work on
    // this machine (openings, decodes, finishing) until it is done, so the same run always spends
    // the same frames on it and a make gives the same pictures every time; a window frame waits
    // at most a step (its clock is the real one). Transfers depend on the network, so a frame
    // waits up to a step for them and the clock runs on.
    const auto localWorkPending = [] {
        return eng::AssetBundleCreateRequest::openingCount() > 0 ||
               eng::media::MediaPlayer::openingCount() > 0 ||
               eng::render::ImageFileLoader::runningCount() > 0 ||
               eng::media::MediaEvents::finishingCount() > 0 ||
               zorvik::LocalSong::importingCount() > 0;
    };
    hooks.ioPending = [localWorkPending] {
        return eng::net::Network::activeCount() > 0 || localWorkPending();
    };
    hooks.waitForIo = [localWorkPending, offlineAudio](int ms) {
        if (offlineAudio && localWorkPending()) {
            // Bounded all the same, so a stuck decode cannot hang a headless run.
            const auto giveUp = std::chrono::steady_clock::now() + kLocalWorkWaitLimit;
            while (localWorkPending() && std::chrono::steady_clock::now() < giveUp) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            if (localWorkPending()) {
                // Said, so that a run whose pictures then differ tells why.
                eng::Log::warning("a headless frame waited " +
                                  std::to_string(kLocalWorkWaitLimit.count()) +
                                  " s for a decode or an opening on this machine and runs on "
                                  "without it");
            }
        } else if (eng::net::Network::activeCount() > 0) {
            eng::net::Network::waitForActivity(ms);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        }
    };
    hooks.atExit.emplace_back([] { eng::net::Network::shutdown(); });
    // A file still being finished is completed (or abandoned) before the process ends.
    hooks.atExit.emplace_back([] { eng::media::MediaEvents::shutdown(); });
    return hooks;
}

void printSummary() {
    std::printf("storage root:  %s\n", zorvik::Const::appDataStorePath.c_str());
    std::printf("video folder:  %s\n", zorvik::FetchServerData::publicVideoFolder().c_str());
    std::printf("content server: %s (%s)\n",
                zorvik::Const::hasServer() ? zorvik::Const::serverUrl.c_str() : "none configured",
                zorvik::FetchServerData::isInternetAvailable ? "reachable" : "offline");
    const auto catalogue = zorvik::HomeCatalogue::read(zorvik::Const::appDataStorePath);
    std::printf("catalogue:     %zu categories, %zu templates in the cache\n",
                catalogue.categories.size(), catalogue.allTemplates.size());
    for (const auto& category : catalogue.categories) {
        std::printf("  %-12s %zu templates\n", category.name.c_str(), category.templates.size());
    }
}

// Registers the scene the options ask for and returns its name; throws PrefabError for a scene
// file that does not load.
std::string registerScene(const Options& o) {
    if (o.scene.empty()) {
        eng::SceneManager::registerScene(zorvik::kMainSceneName, zorvik::buildMainScene);
        return zorvik::kMainSceneName;
    }
    auto prefab = std::make_shared<eng::Prefab>(eng::Prefab::fromFile(o.scene));
    prefab->validate();
    eng::SceneManager::registerScene(
        kSceneFileName, [prefab](eng::Scene& scene) { prefab->instantiateAll(&scene.root()); });
    return kSceneFileName;
}

// The script of --script, or empty after printing why it cannot be played.
std::optional<eng::host::Script> readScript(const std::string& file) {
    try {
        return eng::host::Script::fromFile(file);
    } catch (const eng::host::ScriptError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return std::nullopt;
    }
}

// Loads the scene and plays the script on the host; returns the script's exit code.
int playScript(eng::host::ScriptHost& host, const eng::host::Script& script,
               const std::string& sceneName) {
    // The runner listens before the scene starts, so start-up lines count for expect-log.
    eng::host::ScriptRunner runner(host);
    announcePreviousCrash();
    eng::SceneManager::loadScene(sceneName);
    const auto result = runner.run(script);
    if (!result.message.empty()) {
        std::fprintf(stderr, "%s\n", result.message.c_str());
    }
    return result.exitCode;
}

// Late sound blocks are heard as clicks; the count goes to the log when the window closes.
void logAudioUnderruns() {
    eng::Log::log("audio underruns: " + std::to_string(eng::audio::AudioEngine::underrunCount()));
}

int runHeadless(const Options& o, const std::string& sceneName) {
    eng::host::HeadlessHost::Options hostOptions;
    hostOptions.frames = o.frames;
    if (o.size) {
        hostOptions.width = o.size->width;
        hostOptions.height = o.size->height;
    }
    if (o.script.empty()) {
        eng::host::HeadlessHost host(hostOptions, frameHooks(true));
        announcePreviousCrash();
        eng::SceneManager::loadScene(sceneName);
        host.run();
        if (o.scene.empty()) {
            printSummary();
        }
        return 0;
    }
    const auto script = readScript(o.script);
    if (!script) {
        return 2;
    }
    eng::host::HeadlessHost host(hostOptions, frameHooks(true));
    const int code = playScript(host, *script, sceneName);
    host.stop();
    return code;
}

int runWindow(const Options& o, const std::string& sceneName) {
    eng::host::WindowHost::Options windowOptions;
    windowOptions.frames = o.frames;
    if (o.size) {
        windowOptions.width = o.size->width;
        windowOptions.height = o.size->height;
    }
    if (!o.screenshotAfter.empty()) {
        try {
            windowOptions.screenshotAfter = std::stoll(o.screenshotAfter[0]);
        } catch (const std::exception&) {
            std::fprintf(stderr, "zorvik: --screenshot-after needs FRAMES FILE\n");
            return 2;
        }
        windowOptions.screenshotFile = o.screenshotAfter[1];
    }
    std::unique_ptr<eng::host::WindowHost> host;
    try {
        host = std::make_unique<eng::host::WindowHost>(windowOptions, frameHooks(false));
    } catch (const eng::host::WindowHostError& e) {
        std::fprintf(stderr,
                     "zorvik: cannot open the window: %s\n"
                     "Run with --headless to use zorvik without a display.\n",
                     e.what());
        return 1;
    }
    if (!o.realtimeRecording) {
        zorvik::WindowExport::install(*host);
    }
    std::optional<eng::host::Script> script;
    if (!o.script.empty() && !(script = readScript(o.script))) {
        return 2;
    }
    int code = 0;
    try {
        if (script) {
            code = playScript(*host, *script, sceneName);
            host->stop();
        } else {
            announcePreviousCrash();
            eng::SceneManager::loadScene(sceneName);
            host->run();
        }
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "zorvik: %s\n", e.what());
        code = 1;
    }
    zorvik::WindowExport::uninstall();
    logAudioUnderruns();
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    // Told apart when the content server does not answer: no network, or only the server.
    eng::platform::Services::setNetworkStatus(
        std::make_unique<eng::platform::SystemNetworkStatus>());
    if (zorvik::MakeCommand::isInvoked(argc, argv)) {
        const auto settings = [](const zorvik::MakeOptions& make) {
            Options o;
            o.dataDir = make.dataDir;
            o.videosDir = make.videosDir;
            o.server = make.server;
            applySettings(o);
            installCrashReporter();
        };
        const auto hooks = [](int framesPerSecond) { return frameHooks(true, framesPerSecond); };
        return zorvik::MakeCommand::main(argc, argv, {settings, hooks});
    }

    CLI::App cli{"Zorvik turns a few photos into a lyrical music video.", "zorvik"};
    Options options;
    addOptions(cli, options);
    cli.footer(
        "Commands:\n"
        "  zorvik make --template NAME --photo FILE...\n"
        "          Make a video from photos and a template without a window, and print the\n"
        "          path of the MP4 ('zorvik make --help' for its options)\n");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(cli.help().c_str(), stdout);
        return 0;
    } catch (const CLI::CallForVersion&) {
        std::printf("%s\n", zorvik::Const::appVersion.c_str());
        return 0;
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "zorvik: %s\nRun 'zorvik --help' for the options.\n", e.what());
        return 2;
    }
    try {
        applySettings(options);
    } catch (const eng::platform::DataFolderLock::InUse& e) {
        std::fprintf(stderr, "zorvik: %s\n", e.what());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zorvik: %s\n", e.what());
        return 2;
    }
    installCrashReporter();

    // With no server configured, the bundled sample site is served in-process.
    zorvik::EmbeddedContentServer embedded;
    if (!zorvik::Const::hasServer()) {
        std::string why;
        if (!embedded.start(zorvik::EmbeddedContentServer::defaultSiteFolder(), why)) {
            eng::Log::warning("no content server: " + why + "; the app starts offline");
        }
    }

    zorvik::registerAppTypes();
    eng::host::registerTypes();
    std::string sceneName;
    try {
        sceneName = registerScene(options);
    } catch (const eng::PrefabError& e) {
        std::fprintf(stderr, "zorvik: %s\n", e.what());
        return 2;
    }
    const int code =
        options.headless ? runHeadless(options, sceneName) : runWindow(options, sceneName);
    eng::SceneManager::unloadAll();
    eng::audio::AudioEngine::shutdown();
    return code;
}
