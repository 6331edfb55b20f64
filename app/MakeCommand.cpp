#include "app/MakeCommand.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "app/AppTypes.h"
#include "app/EmbeddedContentServer.h"
#include "app/MainScene.h"
#include "app/MakeCommandLine.h"
#include "app/MakeDriver.h"
#include "app/MakeFrameHost.h"
#include "app/MakeInterrupt.h"
#include "app/MakeLogFile.h"
#include "app/MakeProgressBar.h"
#include "app/foundation/Const.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/host/HeadlessHost.h"
#include "engine/host/RegisterTypes.h"
#include "engine/host/ScriptRunner.h"
#include "engine/platform/DataFolderLock.h"
#include "engine/platform/Paths.h"
#include "engine/render/ImageCodec.h"

namespace zorvik {
namespace {

namespace fs = std::filesystem;

// Decoding at thumbnail size is enough to know a photo is whole, and cheap for big JPEGs.
constexpr int kPhotoCheckSize = 64;

int fail(const std::string& reason) {
    std::fprintf(stderr, "zorvik make: %s\n", reason.c_str());
    return 1;
}

// Why a photo cannot be used, or empty.
std::string photoProblem(const std::string& photo) {
    std::error_code error;
    if (!fs::is_regular_file(photo, error)) {
        return "the photo " + photo + " does not exist (or is not a file)";
    }
    eng::render::DecodeOptions options;
    options.maxSize = kPhotoCheckSize;
    options.readable = false;
    if (const auto size = fs::file_size(photo, error);
        !error && size > eng::render::kMaxEncodedBytes) {
        return "the photo " + photo + " cannot be read: its " + std::to_string(size) +
               " bytes are above the limit of " + std::to_string(eng::render::kMaxEncodedBytes);
    }
    // By its header first: a JPEG decodes scaled down for this check, the editor takes it at
    // full size.
    std::ifstream in(photo, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    int width = 0;
    int height = 0;
    if (eng::render::ImageCodec::fullSize(bytes, width, height) &&
        eng::render::ImageCodec::exceedsLimits(width, height)) {
        return "the photo " + photo + " is " + eng::render::ImageCodec::kTooLarge + ": " +
               std::to_string(width) + " x " + std::to_string(height) + " pixels";
    }
    const auto decoded = eng::render::ImageCodec::decode(bytes, options);
    if (!decoded) {
        return "the photo " + photo + " cannot be read: " + decoded.error;
    }
    return {};
}

std::string outProblem(const std::string& out) {
    if (out.empty()) {
        return {};
    }
    const fs::path folder = fs::absolute(out).parent_path();
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        return "the folder of --out does not exist: " + folder.string();
    }
    return {};
}

// Copies the video to target through a temporary name beside it, synced before the rename, so
// target is either the whole video or what it was before.
std::string copyWhole(const fs::path& video, const fs::path& target) {
    const fs::path temporary = target.parent_path() / ("." + target.filename().string() + ".part-" +
                                                       std::to_string(::getpid()));
    std::error_code error;
    fs::copy_file(video, temporary, fs::copy_options::overwrite_existing, error);
    if (!error) {
        const int fd = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::fsync(fd) != 0) {
            error = std::error_code(errno, std::generic_category());
        }
        if (fd >= 0) {
            ::close(fd);
        }
    }
    if (!error) {
        fs::rename(temporary, target, error);
    }
    if (error) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return "the video could not be written to " + target.string() + ": " + error.message();
    }
    return {};
}

MakeDriver::Result makeVideo(const MakeOptions& options, const MakeCommand::Environment& env) {
    zorvik::EmbeddedContentServer embedded;
    if (!Const::hasServer()) {
        std::string why;
        if (!embedded.start(EmbeddedContentServer::defaultSiteFolder(), why)) {
            return {{},
                    "no content server is configured and the bundled one did not start: " + why};
        }
    }
    registerAppTypes();
    eng::host::registerTypes();
    eng::SceneManager::registerScene(kMainSceneName, buildMainScene);

    eng::host::HeadlessHost::Options hostOptions;
    hostOptions.framesPerSecond = options.fps;
    eng::host::FrameHooks hooks = env.frameHooks(options.fps);
    hooks.beforeFrame.emplace_back([] {
        if (MakeInterrupt::signal() != 0) {
            eng::Application::quit();
        }
    });
    eng::host::HeadlessHost host(hostOptions, std::move(hooks));
    MakeFrameHost frameHost(host);
    MakeProgressBar progress(stderr, !options.quiet && ::isatty(STDERR_FILENO) == 1);
    MakeDriver::Result result;
    {
        // The runner listens to the log from before the scene starts.
        eng::host::ScriptRunner runner(frameHost);
        eng::SceneManager::loadScene(kMainSceneName);
        result = MakeDriver(frameHost, runner, progress).run(options);
    }
    if (MakeInterrupt::signal() != 0) {
        // The scene goes first: a recording in progress is abandoned (its work file removed)
        // instead of being waited for by the host's stop.
        eng::SceneManager::unloadAll();
    }
    host.stop();
    eng::SceneManager::unloadAll();
    eng::audio::AudioEngine::shutdown();
    return result;
}

}  // namespace

bool MakeCommand::isInvoked(int argc, const char* const* argv) {
    return argc > 1 && std::string_view(argv[1]) == "make";
}

int MakeCommand::main(int argc, const char* const* argv, const Environment& environment) {
    MakeInterrupt::install();
    // The command's own arguments, with "make" in the place of the program name.
    const auto parsed = MakeCommandLine::parse(argc - 1, argv + 1);
    if (!parsed.options) {
        std::fputs(parsed.output.c_str(), parsed.exitCode == 0 ? stdout : stderr);
        return parsed.exitCode;
    }
    const MakeOptions& options = *parsed.options;
    for (const auto& photo : options.photos) {
        if (const auto problem = photoProblem(photo); !problem.empty()) {
            return fail(problem);
        }
    }
    if (const auto problem = outProblem(options.out); !problem.empty()) {
        return fail(problem);
    }
    try {
        environment.applySettings(options);
    } catch (const eng::platform::DataFolderLock::InUse& e) {
        return fail(e.what());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zorvik make: %s\n", e.what());
        return 2;
    }
    const MakeLogFile log(fs::path(eng::platform::Paths::persistentDataPath()) / "make.log");
    // FFmpeg writes its notes (encoder statistics, decoder warnings) straight to standard error,
    // which here belongs to the progress bar and the outcome; its errors still show.
    av_log_set_level(AV_LOG_ERROR);
    const auto result = makeVideo(options, environment);
    if (MakeInterrupt::signal() != 0) {
        std::fputs("zorvik make: interrupted\n", stderr);
        return MakeInterrupt::exitCode();
    }
    if (!result) {
        return fail(result.error + log.where());
    }
    fs::path video = result.video;
    if (!options.out.empty()) {
        video = fs::absolute(options.out);
        if (const auto problem = copyWhole(result.video, video); !problem.empty()) {
            return fail(problem);
        }
    }
    std::printf("%s\n", video.c_str());
    return 0;
}

}  // namespace zorvik
