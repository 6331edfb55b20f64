// End-to-end runs of `zorvik make`, the built program on the bundled sample content: its command
// line, its refusals before the app starts, an unknown template, and a whole make.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "HeadlessBrowser.h"
#include "ZorvikE2ETest.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Texture.h"
#include "tests/support/ClaimedSizeJpeg.h"
#include "tests/support/LocalHttpServer.h"

namespace zorvik::e2e {
namespace {

namespace fs = std::filesystem;

class MakeCommandE2E : public ZorvikE2ETest {
  protected:
    // zorvik make with args, its data folders inside the test's folder; no server is given, so
    // it serves the bundled sample site itself.
    // launcher comes before the program (e.g. taskset).
    int runMake(const std::vector<std::string>& args, const std::string& logName = "make.out",
                const std::vector<std::string>& launcher = {}) {
        std::vector<std::string> argv = launcher;
        argv.insert(argv.end(), {kZorvik.string(), "make"});
        argv.insert(argv.end(), args.begin(), args.end());
        for (const char* option : {"--data-dir", "--videos-dir"}) {
            argv.push_back(option);
            argv.push_back(
                (dir / (option == std::string("--data-dir") ? "data" : "videos")).string());
        }
        const int code = ChildProcess::run(argv, {{"ZORVIK_SERVER_URL", ""}}, dir / logName);
        log = readFile(dir / logName);
        return code;
    }

    // A photo of one colour, made here.
    fs::path photo(const std::string& name, eng::Color colour) const {
        auto texture = eng::render::Texture::create(64, 48);
        texture->fill(colour);
        const auto bytes = eng::render::ImageCodec::encodePng(*texture);
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return dir / name;
    }
};

TEST_F(MakeCommandE2E, UsageErrorsExitTwoWithTheirReasonAndHelpExitsZero) {
    const std::string a = photo("a.png", {1, 0, 0, 1}).string();
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* says;
    };
    const std::vector<Case> cases = {
        {{"--help"}, 0, "--template"},
        {{"--photo", a}, 2, "--template is required"},
        {{"--template", "Golden Hour"}, 2, "--photo is required"},
        {{"--template", "Golden Hour", "--photo", a, "--colour", "red"}, 2, "--colour"},
        {{"--template", "Golden Hour", "--photo", a, "--fps", "0"}, 2, "--fps"},
        {{"--template", "Golden Hour", "--photo", a, "--fps", "many"}, 2, "--fps"},
        // An unknown option is named, whatever else is missing.
        {{"--bogus"}, 2, "unknown option --bogus"},
        {{"--template", "Golden Hour", "--photo", a, "--bogus", "1"}, 2, "unknown option --bogus"},
        {{"stray", "--template", "Golden Hour", "--photo", a}, 2, "unexpected argument \"stray\""},
        // Seconds within a bound a reader can take in, and only finite ones.
        {{"--template", "Golden Hour", "--photo", a, "--seconds", "0"},
         2,
         "--seconds must be a number more than 0 and at most 3600, got 0"},
        {{"--template", "Golden Hour", "--photo", a, "--seconds", "-2"}, 2, "got -2"},
        {{"--template", "Golden Hour", "--photo", a, "--seconds", "nan"}, 2, "got nan"},
        {{"--template", "Golden Hour", "--photo", a, "--seconds", "inf"}, 2, "got inf"},
        {{"--template", "Golden Hour", "--photo", a, "--seconds", "1e400"}, 2, "got 1e400"},
        {{"--template", "Golden Hour", "--photo", a, "--seconds", "3601"}, 2, "got 3601"},
        {{"--template", "Golden Hour", "--photo", a, "--seconds", "2s"}, 2, "got 2s"},
        {{"--template", "Golden Hour", "--photo", a, "--size", "361x640"},
         2,
         "--size must be WIDTHxHEIGHT with even numbers"},
        {{"--template", "Golden Hour", "--photo", a, "--size", "360"}, 2, "--size must be"},
        {{"--template", "Golden Hour", "--photo", a, "--size", "8x8"}, 2, "--size must be"},
        {{"--template", "Golden Hour", "--photo", a, "--out", "video.mov"},
         2,
         "--out must name an .mp4"},
        {{"--template", "Golden Hour", "--photo", a, "--song-start", "40"},
         2,
         "--song-start and --lyrics go with --song"},
        {{"--template", "Golden Hour", "--photo", a, "--song", "x", "--song-start", "-1"},
         2,
         "--song-start"},
        {{"--template", "Golden Hour", "--photo", a, "--photo", a, "--photo", a, "--photo", a,
          "--photo", a, "--photo", a, "--photo", a},
         2,
         "6 photo slots, got 7"},
        {{"--template", "", "--photo", a}, 2, "--template is required"},
        // The steps are script lines: a line break must not start a command of its own.
        {{"--template", "Golden Hour\ntap //saveBtn", "--photo", a}, 2, "control character"},
        {{"--template", "Golden Hour", "--photo", a + "\nquit"}, 2, "control character"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(runMake(c.args), c.exitCode) << log;
        EXPECT_NE(log.find(c.says), std::string::npos) << log;
        if (c.exitCode == 2) {
            EXPECT_NE(log.find("zorvik make --help"), std::string::npos) << log;
        }
    }
    // The help names every option of the command.
    runMake({"--help"});
    for (const char* option :
         {"--template", "--photo", "--name", "--song", "--song-start", "--lyrics", "--out",
          "--server", "--data-dir", "--videos-dir", "--fps", "--seconds", "--size", "--quiet"}) {
        EXPECT_NE(log.find(option), std::string::npos) << option;
    }
}

TEST_F(MakeCommandE2E, TheProgramsHelpTellsOfTheMakeCommand) {
    ASSERT_EQ(ChildProcess::run({kZorvik.string(), "--help"}, {}, dir / "help.out"), 0);
    const std::string help = readFile(dir / "help.out");
    EXPECT_NE(help.find("zorvik make --template NAME --photo FILE"), std::string::npos) << help;
    EXPECT_NE(help.find("zorvik make --help"), std::string::npos) << help;
}

TEST_F(MakeCommandE2E, APhotoThatIsMissingOrDoesNotDecodeFailsNamingItBeforeTheAppStarts) {
    const std::string good = photo("good.png", {0, 1, 0, 1}).string();
    std::ofstream(dir / "notes.jpg") << "these are words, not a JPEG";
    const std::string png = photo("cut.png", {0, 0, 1, 1}).string();
    fs::resize_file(png, fs::file_size(png) / 2);
    fs::create_directories(dir / "folder.jpg");
    const auto huge = eng::testing::jpegClaimingSize(10000, 9000);
    std::ofstream(dir / "huge.jpg", std::ios::binary)
        .write(reinterpret_cast<const char*>(huge.data()),
               static_cast<std::streamsize>(huge.size()));
    struct Case {
        fs::path photo;
        const char* says;
    };
    const std::vector<Case> cases = {
        {dir / "missing.jpg", "does not exist"},
        {dir / "notes.jpg", "cannot be read"},
        {fs::path(png), "cannot be read"},
        {dir / "folder.jpg", "does not exist (or is not a file)"},
        // The editor would refuse it at full size; the check says so in the editor's words.
        {dir / "huge.jpg", "is too large (at most 64 megapixels)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.photo.string());
        EXPECT_EQ(
            runMake({"--template", "Golden Hour", "--photo", good, "--photo", c.photo.string()}), 1)
            << log;
        EXPECT_NE(log.find(c.photo.string()), std::string::npos) << log;
        EXPECT_NE(log.find(c.says), std::string::npos) << log;
        // Refused before the app ran: no storage root was made.
        EXPECT_FALSE(fs::exists(dir / "data" / "app_cacheFile")) << log;
    }
}

TEST_F(MakeCommandE2E, AnUnknownTemplateFailsListingTheCataloguesTemplates) {
    const std::string a = photo("a.png", {1, 1, 0, 1}).string();
    EXPECT_EQ(runMake({"--template", "No Such Hour", "--photo", a}), 1) << log;
    EXPECT_NE(log.find("No Such Hour"), std::string::npos) << log;
    EXPECT_NE(log.find("Golden Hour"), std::string::npos) << log;
    EXPECT_TRUE(fs::is_empty(dir / "videos" / "Zorvik - Quenlo Video")) << log;

    // A near miss offers the name that was meant, and only that.
    EXPECT_EQ(runMake({"--template", "golden hr", "--photo", a}), 1) << log;
    EXPECT_NE(log.find("did you mean:\n  Golden Hour"), std::string::npos) << log;
    EXPECT_EQ(log.find("Disco Fever"), std::string::npos) << log;
}

TEST_F(MakeCommandE2E, AServerThatDoesNotAnswerFailsNamingIt) {
    const std::string a = photo("a.png", {1, 1, 0, 1}).string();
    const std::string server =
        "http://127.0.0.1:" + std::to_string(eng::testing::LocalHttpServer::closedPort()) + "/";
    EXPECT_EQ(runMake({"--template", "Golden Hour", "--photo", a, "--server", server}), 1) << log;
    EXPECT_NE(log.find(server + " cannot be reached"), std::string::npos) << log;
}

// The whole path: photos picked and cropped through the real screens, saved, and the file played.
TEST_F(MakeCommandE2E, MakesAnMp4FromPhotosAndPrintsItsPath) {
    const std::string a = photo("a.png", {1, 0, 0, 1}).string();
    const std::string b = photo("b.png", {0, 0, 1, 1}).string();
    const fs::path out = dir / "made.mp4";
    ASSERT_EQ(runMake({"--template", "Golden Hour", "--photo", a, "--photo", b, "--name", "Ada",
                       "--out", out.string(), "--quiet"}),
              0)
        << log;
    // The path is the last line printed (the app's log goes to the data folder; there is no
    // bar, as the output is not a terminal).
    ASSERT_FALSE(log.empty());
    const std::string lastLine = log.substr(log.rfind('\n', log.size() - 2) + 1);
    EXPECT_EQ(lastLine, out.string() + "\n") << log;
    ASSERT_TRUE(fs::is_regular_file(out));
    // The video is in the public folder as well, and nothing half-written beside --out.
    std::vector<fs::path> created;
    for (const auto& entry : fs::directory_iterator(dir / "videos" / "Zorvik - Quenlo Video")) {
        if (entry.path().extension() == ".mp4") {
            created.push_back(entry.path());
        }
    }
    ASSERT_EQ(created.size(), 1u);
    EXPECT_TRUE(created[0].filename().string().starts_with("Zorvik_"));
    EXPECT_EQ(fs::file_size(created[0]), fs::file_size(out));
    for (const auto& entry : fs::directory_iterator(dir)) {
        EXPECT_EQ(entry.path().string().find(".part-"), std::string::npos) << entry.path();
    }
    const fs::path probe = dir / "probe.txt";
    ASSERT_EQ(ChildProcess::run(
                  {"/usr/bin/ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                   "stream=codec_name,width,height", "-of", "default=nw=1", out.string()},
                  {}, probe),
              0);
    const std::string streams = readFile(probe);
    EXPECT_NE(streams.find("codec_name=h264"), std::string::npos) << streams;
    EXPECT_NE(streams.find("width=720"), std::string::npos) << streams;
    EXPECT_NE(streams.find("height=1280"), std::string::npos) << streams;

    // It plays in a real browser, to its end.
    if (HeadlessBrowser::program().empty()) {
        GTEST_SKIP() << "Chromium is not installed: the browser half of this check did not run";
    }
    const auto playback = HeadlessBrowser::play(out, dir / "browser", std::chrono::seconds(120));
    ASSERT_TRUE(playback.ended) << playback.error;
    EXPECT_EQ(playback.videoWidth, 720);
    EXPECT_GE(playback.playedSeconds, 0.9 * playback.duration);
}

// One frame of a video as RGB bytes, decoded by FFmpeg at the given second.
std::vector<std::uint8_t> frameAt(const fs::path& video, double second, const fs::path& raw) {
    const int code = ChildProcess::run(
        {"/usr/bin/ffmpeg", "-v", "error", "-y", "-ss", std::to_string(second), "-i",
         video.string(), "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", raw.string()},
        {}, raw.string() + ".log");
    if (code != 0) {
        return {};
    }
    const std::string bytes = readFile(raw);
    return {bytes.begin(), bytes.end()};
}

// Two videos of one make, one with the name Sunrise and one without: at 3 s (the caption is whole
// from 1.4 s on) the caption's white letters show in the named one only, in the top band of the
// picture (the caption's rect, with room for its slide-in), and the rest of the pictures agree.
void expectOnlyTheCaptionDiffers(const fs::path& namedVideo, const fs::path& unnamedVideo) {
    const auto named = frameAt(namedVideo, 3.0, namedVideo.string() + ".rgb");
    const auto unnamed = frameAt(unnamedVideo, 3.0, unnamedVideo.string() + ".rgb");
    constexpr int kWidth = 720, kHeight = 1280;
    ASSERT_EQ(named.size(), std::size_t{kWidth * kHeight * 3});
    ASSERT_EQ(unnamed.size(), named.size());
    const auto white = [](const std::vector<std::uint8_t>& f, std::size_t i) {
        return f[i] > 215 && f[i + 1] > 215 && f[i + 2] > 215;
    };
    int onlyNamed = 0, onlyUnnamed = 0, changedElsewhere = 0;
    for (int y = 0; y < kHeight; ++y) {
        const bool band = y >= 30 && y < 180;
        for (int x = 0; x < kWidth; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * kWidth + x) * 3;
            if (band && x >= 60 && x < 660) {
                onlyNamed += white(named, i) && !white(unnamed, i);
                onlyUnnamed += white(unnamed, i) && !white(named, i);
            } else {
                changedElsewhere += std::abs(named[i] - unnamed[i]) > 48;
            }
        }
    }
    EXPECT_GT(onlyNamed, 800) << "Sunrise's letters are drawn";
    EXPECT_LT(onlyUnnamed, onlyNamed / 20) << "the placeholder Name is not drawn";
    EXPECT_LT(changedElsewhere, kWidth * kHeight / 200) << "the rest of the two videos agree";
}

// The name goes in through the caption's name editor, as a user types it, and the video shows
// it; without a name the caption's placeholder is left out of the video. The two makes differ
// only there: both take the same real photos.
TEST_F(MakeCommandE2E, TheNameTypedIntoTheCaptionIsInTheVideoAndThePlaceholderIsNot) {
    const fs::path photoA = "/usr/share/wallpapers/Flow/contents/images/720x1440.jpg";
    if (!fs::exists(photoA)) {
        GTEST_SKIP() << "the sample wallpapers are not installed";
    }
    const auto make = [&](const std::string& out, const std::vector<std::string>& more) {
        std::vector<std::string> args = {"--template",    "Golden Hour",        "--photo",
                                         photoA.string(), "--seconds",          "3.5",
                                         "--out",         (dir / out).string(), "--quiet"};
        args.insert(args.end(), more.begin(), more.end());
        return runMake(args, out + ".log");
    };
    ASSERT_EQ(make("named.mp4", {"--name", "Sunrise"}), 0) << log;
    ASSERT_EQ(make("unnamed.mp4", {}), 0) << log;
    expectOnlyTheCaptionDiffers(dir / "named.mp4", dir / "unnamed.mp4");
}

// --magic and --lyrics-theme pick from the catalogue's effects by the whole name or a part of it,
// in any letter case, and go through the panels' buttons: downloaded by a first tap, applied by a
// second.
TEST_F(MakeCommandE2E, MagicAndLyricsThemesAreAppliedByNameAndUnknownNamesListTheKnownOnes) {
    const std::string a = photo("a.png", {0.9f, 0.5f, 0.2f, 1}).string();
    struct Case {
        std::vector<std::string> more;
        std::string listed;  // in the error
    };
    for (const Case& c : {Case{{"--magic", "nothing"}, "stardust_magic"},
                          Case{{"--lyrics-theme", "nothing"}, "typewriter_lyrics"},
                          Case{{"--magic", "magic"}, "more than one magic effect"}}) {
        SCOPED_TRACE(c.more[1]);
        std::vector<std::string> args = {"--template", "Golden Hour", "--photo", a, "--quiet"};
        args.insert(args.end(), c.more.begin(), c.more.end());
        EXPECT_EQ(runMake(args), 1) << log;
        EXPECT_NE(log.find(c.listed), std::string::npos) << log;
    }
    // Stardust carries a name caption of its own, which takes the name given before it came. The
    // two makes spell the effects differently: the same effects come, so only the caption differs.
    for (const std::string name : {"named", "unnamed"}) {
        const bool named = name == "named";
        std::vector<std::string> args = {
            "--template",     "Golden Hour",
            "--photo",        a,
            "--magic",        named ? "Stardust" : "stardust",
            "--lyrics-theme", named ? "TYPEWRITER_Lyrics" : "typewriter",
            "--seconds",      "3.5",
            "--out",          (dir / (name + ".mp4")).string(),
            "--quiet"};
        if (named) {
            args.insert(args.end(), {"--name", "Sunrise"});
        }
        ASSERT_EQ(runMake(args, name + ".log"), 0) << log;
    }
    expectOnlyTheCaptionDiffers(dir / "named.mp4", dir / "unnamed.mp4");
    EXPECT_TRUE(fs::exists(dir / "data" / "app_cacheFile" / "magic" / "stardust_magic"));
    EXPECT_TRUE(fs::exists(dir / "data" / "app_cacheFile" / "beats" / "typewriter_lyrics"));
}

// Makes started at once into one videos folder, each with its own data folder, in the same
// millisecond or not: each prints the path of its own video, no video replaces another, and a
// make given --out receives its own video.
TEST_F(MakeCommandE2E, MakesAtOnceIntoOneFolderEachDeliverTheirOwnVideo) {
    struct Make {
        eng::Color colour;
        bool out;
        std::unique_ptr<ChildProcess> process;
        fs::path log;
    };
    std::vector<Make> makes(4);
    const eng::Color colours[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}};
    for (std::size_t i = 0; i < makes.size(); ++i) {
        makes[i].colour = colours[i];
        makes[i].out = i % 2 == 1;
    }
    for (std::size_t i = 0; i < makes.size(); ++i) {
        const std::string n = std::to_string(i);
        std::vector<std::string> argv{kZorvik.string(),
                                      "make",
                                      "--template",
                                      "Golden Hour",
                                      "--photo",
                                      photo("photo" + n + ".png", makes[i].colour).string(),
                                      "--seconds",
                                      "1",
                                      "--size",
                                      "180x320",
                                      "--quiet",
                                      "--data-dir",
                                      (dir / ("data" + n)).string(),
                                      "--videos-dir",
                                      (dir / "videos").string()};
        if (makes[i].out) {
            argv.insert(argv.end(), {"--out", (dir / ("out" + n + ".mp4")).string()});
        }
        makes[i].log = dir / ("make" + n + ".out");
        makes[i].process = std::make_unique<ChildProcess>(
            argv, std::map<std::string, std::string>{{"ZORVIK_SERVER_URL", ""}}, makes[i].log);
    }
    std::set<std::string> printed;
    std::set<std::string> outContents;
    for (std::size_t i = 0; i < makes.size(); ++i) {
        const int code = makes[i].process->wait();
        const std::string text = readFile(makes[i].log);
        ASSERT_EQ(code, 0) << text;
        // The path is the line printed on standard output (a sanitizer build may add notes).
        std::string path;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            if (line.ends_with(".mp4")) {
                path = line;
            }
        }
        EXPECT_TRUE(fs::is_regular_file(path)) << text;
        printed.insert(path);
        if (makes[i].out) {
            EXPECT_EQ(path, (dir / ("out" + std::to_string(i) + ".mp4")).string());
            outContents.insert(readFile(path));
        }
    }
    EXPECT_EQ(printed.size(), makes.size());
    std::set<std::string> created;
    for (const auto& entry : fs::directory_iterator(dir / "videos" / "Zorvik - Quenlo Video")) {
        created.insert(readFile(entry.path()));
    }
    // Four photos of four colours: four different videos, every one of them kept, and each
    // --out holds one of them (its own: no two are the same).
    EXPECT_EQ(created.size(), makes.size());
    EXPECT_EQ(outContents.size(), 2u);
    for (const std::string& out : outContents) {
        EXPECT_TRUE(created.contains(out));
    }
}

// A make interrupted by SIGTERM, SIGINT or SIGHUP while it records says so, exits as a process
// ended by that signal would, and leaves neither its work file nor a video; while it ran, a second
// make on its data folder was refused with the reason instead of sharing it.
TEST_F(MakeCommandE2E, ASignalEndsAMakeSayingSoAndLeavesNoWorkFile) {
    const std::string a = photo("a.png", {1, 0, 0, 1}).string();
    const fs::path work = dir / "data" / "app_cacheFile" / ".recording";
    const auto workFiles = [&] {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(work, error)) {
            if (entry.path().filename().string().starts_with(".recording-")) {
                names.push_back(entry.path().filename().string());
            }
        }
        return names;
    };
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        ChildProcess make(
            {kZorvik.string(), "make", "--template", "Golden Hour", "--photo", a, "--quiet",
             "--data-dir", (dir / "data").string(), "--videos-dir", (dir / "videos").string()},
            {{"ZORVIK_SERVER_URL", ""}}, dir / "make.out");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (workFiles().empty() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_FALSE(workFiles().empty()) << "the make did not start recording";
        if (signal == SIGTERM) {
            EXPECT_EQ(runMake({"--template", "Golden Hour", "--photo", a, "--quiet"}, "second.out"),
                      1);
            EXPECT_NE(log.find("is in use by process " + std::to_string(make.pid())),
                      std::string::npos)
                << log;
        }
        ::kill(make.pid(), signal);
        EXPECT_EQ(make.wait(), 128 + signal);
        const std::string said = readFile(dir / "make.out");
        EXPECT_NE(said.find("zorvik make: interrupted"), std::string::npos) << said;
        EXPECT_TRUE(workFiles().empty());
        std::error_code error;
        EXPECT_TRUE(fs::is_empty(dir / "videos" / "Zorvik - Quenlo Video", error));
    }
}

std::string firstUsableCore() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) == 0) {
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &cores)) {
                return std::to_string(cpu);
            }
        }
    }
    return "0";
}

// The pictures and the sound of a make depend only on its inputs: the frames spent on decoding
// the photos and opening the theme do not vary with how long the machine takes, the particles are
// seeded, the theme's keyed video shows the frame of the recording's clock, and the encoder's two
// threads give the same file for the same frames. Big photos (the sample ones) take real time to
// decode (all six, on one core, take several frames' worth), the confetti of Disco Fever moves
// from the first frame and Neon Nights plays a keyed video; one core makes every thread wait for
// the others.
TEST_F(MakeCommandE2E, TheSameMakeTwiceGivesTheSamePicturesAndSound) {
    const fs::path list = dir / "photos.txt";
    ASSERT_EQ(ChildProcess::run(
                  {(fs::path(ZORVIK_SOURCE_DIR) / "scripts" / "sample-photos").string()}, {}, list),
              0)
        << "the sample photos are not installed";
    std::vector<std::string> photos;
    std::istringstream lines(readFile(list));
    for (std::string photo; std::getline(lines, photo);) {
        photos.insert(photos.end(), {"--photo", photo});
    }
    for (const char* theme : {"Disco Fever", "Neon Nights"}) {
        SCOPED_TRACE(theme);
        std::vector<std::string> args{"--template", theme, "--seconds", "2", "--quiet"};
        args.insert(args.end(), photos.begin(), photos.end());
        std::vector<std::string> frames[2];
        for (int run = 0; run < 2; ++run) {
            const fs::path out = dir / ("made" + std::to_string(run) + ".mp4");
            std::vector<std::string> made = args;
            if (run == 1) {
                // The name typed in another letter case is the same template, as in the search.
                std::transform(made[1].begin(), made[1].end(), made[1].begin(),
                               [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
            }
            made.insert(made.end(), {"--out", out.string()});
            ASSERT_EQ(runMake(made, "make.out", {"/usr/bin/taskset", "-c", firstUsableCore()}), 0)
                << log;
            const fs::path sums = dir / ("frames" + std::to_string(run) + ".txt");
            ASSERT_EQ(ChildProcess::run({"/usr/bin/ffmpeg", "-v", "error", "-y", "-i", out.string(),
                                         "-map", "0", "-f", "framemd5", sums.string()},
                                        {}, dir / "ffmpeg.log"),
                      0)
                << readFile(dir / "ffmpeg.log");
            // Stream, time and digest of every decoded picture and block of sound.
            std::istringstream sumLines(readFile(sums));
            for (std::string line; std::getline(sumLines, line);) {
                if (!line.empty() && line[0] != '#') {
                    frames[run].push_back(line.substr(0, line.find(',')) + " " +
                                          line.substr(line.rfind(',') + 1));
                }
            }
        }
        ASSERT_GE(frames[0].size(), 100u);
        ASSERT_EQ(frames[0].size(), frames[1].size());
        for (std::size_t frame = 0; frame < frames[0].size(); ++frame) {
            EXPECT_EQ(frames[0][frame], frames[1][frame]) << "entry " << frame;
        }
    }
}

// A name in Chinese is drawn with the CJK font that scripts/install-deps installs: its video
// differs from one made where that font is hidden from fontconfig (and the name comes out as
// boxes of hex digits). Were the font missing, or the name not drawn at all, both would be the
// same.
TEST_F(MakeCommandE2E, ACjkNameIsBurnedInAsTextNotBoxes) {
    const fs::path fonts = write("no-cjk-fonts.conf", R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <selectfont><rejectfont><glob>*CJK*</glob></rejectfont></selectfont>
</fontconfig>
)");
    const std::string a = photo("a.png", {0.2f, 0.4f, 0.8f, 1}).string();
    std::vector<std::string> frames[2];
    for (int run = 0; run < 2; ++run) {
        const fs::path out = dir / ("name" + std::to_string(run) + ".mp4");
        std::map<std::string, std::string> env{{"ZORVIK_SERVER_URL", ""}};
        if (run == 1) {
            env["FONTCONFIG_FILE"] = fonts.string();
        }
        const std::string data = (dir / ("data" + std::to_string(run))).string();
        ASSERT_EQ(
            ChildProcess::run({kZorvik.string(), "make", "--template", "Golden Hour", "--photo", a,
                               "--name", "李小龍", "--seconds", "1", "--quiet", "--out",
                               out.string(), "--data-dir", data, "--videos-dir", data + "/videos"},
                              env, dir / "make.out"),
            0)
            << readFile(dir / "make.out");
        const fs::path sums = dir / ("frames" + std::to_string(run) + ".txt");
        ASSERT_EQ(ChildProcess::run({"/usr/bin/ffmpeg", "-v", "error", "-i", out.string(), "-map",
                                     "0:v", "-f", "framemd5", sums.string()},
                                    {}, dir / "ffmpeg.log"),
                  0);
        std::istringstream lines(readFile(sums));
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && line[0] != '#') {
                frames[run].push_back(line.substr(line.rfind(',') + 1));
            }
        }
    }
    ASSERT_EQ(frames[0].size(), frames[1].size());
    ASSERT_FALSE(frames[0].empty());
    EXPECT_NE(frames[0], frames[1]) << "the name looks the same with and without a CJK font";
}

// On a terminal the bar counts song time up to the end of what is made (here a 3-second clip:
// --seconds sets that end), with the frame rate and the time left; --quiet leaves it out.
// `script` gives the run a terminal.
TEST_F(MakeCommandE2E, OnATerminalTheProgressBarCountsUpToTheEndOfTheClip) {
    const std::string a = photo("a.png", {1, 0, 0, 1}).string();
    const auto onTerminal = [&](const std::string& extra, const std::string& name) {
        const std::string command = kZorvik.string() + " make --template 'Golden Hour' --photo '" +
                                    a + "' --data-dir '" + (dir / "data").string() +
                                    "' --videos-dir '" + (dir / "videos").string() +
                                    "' --seconds 3" + extra;
        EXPECT_EQ(ChildProcess::run({"/usr/bin/script", "-qefc", command, "/dev/null"},
                                    {{"ZORVIK_SERVER_URL", ""}}, dir / name),
                  0);
        return readFile(dir / name);
    };
    const std::string shown = onTerminal("", "bar.out");
    EXPECT_NE(shown.find("100%  0:03 / 0:03"), std::string::npos) << shown;
    EXPECT_NE(shown.find(" fps"), std::string::npos) << shown;
    EXPECT_NE(shown.find("ETA "), std::string::npos) << shown;
    const std::string quiet = onTerminal(" --quiet", "quiet.out");
    EXPECT_EQ(quiet.find("ETA "), std::string::npos) << quiet;
}

}  // namespace
}  // namespace zorvik::e2e
