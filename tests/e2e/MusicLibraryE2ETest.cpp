// The music library by script in the real program on the bundled sample site: a template opens,
// a song of the library is downloaded and used, the video is saved, and the saved video's sound
// is that song, from its beginning.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/ChildProcess.h"
#include "tests/e2e/ZorvikE2ETest.h"

namespace zorvik::e2e {
namespace {

namespace fs = std::filesystem;

constexpr int kRate = 8000;  // enough to line sounds up, small enough to search quickly

// The sound of a media file as mono floats at kRate (empty when it has none).
std::vector<float> decodedSound(const fs::path& media, const fs::path& scratch) {
    const fs::path raw = scratch.string() + ".f32";
    const std::string command = "ffmpeg -y -v error -i '" + media.string() + "' -vn -ac 1 -ar " +
                                std::to_string(kRate) + " -f f32le '" + raw.string() + "'";
    if (std::system(command.c_str()) != 0) {
        return {};
    }
    std::ifstream in(raw, std::ios::binary);
    std::vector<float> samples(fs::file_size(raw) / sizeof(float));
    in.read(reinterpret_cast<char*>(samples.data()),
            static_cast<std::streamsize>(samples.size() * sizeof(float)));
    return samples;
}

struct Alignment {
    int lag = 0;  // samples: where in the song the recording's sound starts
    double correlation = 0.0;
};

// The lag within ±maxLag at which the recording's first seconds match the song best, with the
// normalised correlation there.
Alignment align(const std::vector<float>& recording, const std::vector<float>& song, int maxLag,
                int length) {
    Alignment best{0, -2.0};
    for (int lag = -maxLag; lag <= maxLag; ++lag) {
        double dot = 0.0;
        double a2 = 0.0;
        double b2 = 0.0;
        for (int i = 0; i < length; ++i) {
            const int j = i + lag;
            if (j < 0 || j >= static_cast<int>(song.size()) ||
                i >= static_cast<int>(recording.size())) {
                continue;
            }
            dot += recording[static_cast<std::size_t>(i)] * song[static_cast<std::size_t>(j)];
            a2 += recording[static_cast<std::size_t>(i)] * recording[static_cast<std::size_t>(i)];
            b2 += song[static_cast<std::size_t>(j)] * song[static_cast<std::size_t>(j)];
        }
        const double c = a2 > 0.0 && b2 > 0.0 ? dot / std::sqrt(a2 * b2) : 0.0;
        if (c > best.correlation) {
            best = {lag, c};
        }
    }
    return best;
}

fs::path firstFile(const fs::path& folder, const std::string& extension) {
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec)) {
        if (entry.is_regular_file() && entry.path().extension() == extension) {
            return entry.path();
        }
    }
    return {};
}

class MusicLibraryE2E : public ZorvikE2ETest {};

TEST_F(MusicLibraryE2E, ASongFromTheLibraryReplacesTheTemplatesSongInTheSavedVideo) {
    const std::string photo = "/usr/share/wallpapers/BytheWater/contents/images/1920x1080.jpg";
    if (!fs::exists(photo)) {
        GTEST_SKIP() << "the sample photos are not installed";
    }
    const std::string tile =
        "\"//SearchCategory_ContentScroll/GridWithNameElements2/Content/CellViewRow/Golden "
        "Hour/ActionButton\"";
    const fs::path script = write("music.script", R"(wait-until //mainScreen shown 30
wait-until //loadingScreen gone 30
type //searchExistingVideoNameInput "Golden Hour"
wait-until )" + tile + R"( shown 10
tap )" + tile + R"(
wait-until //downLoadVideoDataPopup shown 10
wait-until //downLoadVideoDataPopup gone 60
wait-until )" + tile + R"( shown 10
wait 2
tap )" + tile + R"(
wait-until //videoEditingScreen shown 30
wait-until //0 shown 30
wait-idle 30
pick ")" + photo + R"("
tap //0
wait-until //cropScreen shown 10
wait-idle 10
tap //cropDone
wait-until //cropScreen hidden 10
wait-idle 10
tap //musicBtn
wait-until //changeAudioObject shown 10
wait-until "//Moonlit Promise/downloadBtn" shown 20
tap "//Moonlit Promise/downloadBtn"
wait-until "//Moonlit Promise/useBtn" shown 60
tap "//Moonlit Promise/useBtn"
wait-until //changeAudioObject hidden 30
wait-idle 20
wait 15
expect-text //Line "Under a quiet moon"
tap //saveBtn
wait-until //videoRendering shown 10
wait-until //createdVideoPreviewScreen shown 600
quit
)");
    ASSERT_EQ(runZorvik({"--headless", "--script", script.string()}, "run.log"), 0) << log;
    const fs::path video = firstFile(dir / "videos", ".mp4");
    ASSERT_FALSE(video.empty()) << "no video saved";
    const fs::path songFolder = dir / "data";
    fs::path songFile;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(songFolder, ec)) {
        if (entry.is_regular_file() && entry.path().extension() == ".mp3" &&
            entry.path().parent_path().filename() == "moonlit_promise") {
            songFile = entry.path();
        }
    }
    ASSERT_FALSE(songFile.empty()) << "the song is not in the data folder";
    const fs::path templateSong =
        firstFile(dir / "data" / "app_cacheFile" / "00HomeData_Video" / "golden_hour", ".mp3");
    ASSERT_FALSE(templateSong.empty());

    const std::vector<float> recorded = decodedSound(video, dir / "recorded");
    const std::vector<float> original = decodedSound(songFile, dir / "song");
    ASSERT_GT(recorded.size(), static_cast<std::size_t>(5 * kRate));
    const Alignment found = align(recorded, original, kRate / 2, 4 * kRate);
    EXPECT_GT(found.correlation, 0.8) << "the saved video's sound is not the song";
    const Alignment before =
        align(recorded, decodedSound(templateSong, dir / "template"), kRate / 2, 4 * kRate);
    EXPECT_LT(before.correlation, 0.5) << "the template's own song still plays";
    EXPECT_LE(std::abs(found.lag), kRate / 30) << "the song starts within one frame";
    // The video runs as long as the song it now carries.
    EXPECT_NEAR(static_cast<double>(recorded.size()) / kRate,
                static_cast<double>(original.size()) / kRate, 0.5);
}

// A song of this computer by the make command: a 75 s FLAC of pink noise (the same nowhere twice,
// so the sound lines up at one place only) with an LRC beside it, used from 40 s.
TEST_F(MusicLibraryE2E, MakeWithALocalFlacFromFortySecondsGivesAVideoWhoseSoundStartsThere) {
    const std::string photo = "/usr/share/wallpapers/BytheWater/contents/images/1920x1080.jpg";
    if (!fs::exists(photo)) {
        GTEST_SKIP() << "the sample photos are not installed";
    }
    const fs::path song = dir / "My Song.flac";
    const std::string make =
        "ffmpeg -y -v error -f lavfi -i 'anoisesrc=d=75:c=pink:seed=7' "
        "-af volume=0.5 -ac 2 '" +
        song.string() + "'";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
    write("My Song.lrc", "[00:38.00]before\n[00:41.00]first line\n[00:50.00]second line\n");
    const fs::path video = dir / "made.mp4";
    const int code = ChildProcess::run(
        {kZorvik.string(), "make", "--template", "Golden Hour", "--photo", photo, "--song",
         song.string(), "--song-start", "40", "--out", video.string(), "--quiet", "--data-dir",
         (dir / "data").string(), "--videos-dir", (dir / "videos").string()},
        {}, dir / "make.log");
    ASSERT_EQ(code, 0) << readFile(dir / "make.log");
    const std::vector<float> recorded = decodedSound(video, dir / "made");
    const std::vector<float> original = decodedSound(song, dir / "flac");
    ASSERT_GT(recorded.size(), static_cast<std::size_t>(5 * kRate));
    // Where in the song the video's sound starts, searched from 38 s to 42 s.
    const std::vector<float> from38(original.begin() + 38 * kRate, original.end());
    const Alignment found = align(recorded, from38, 2 * kRate, 3 * kRate);
    EXPECT_GT(found.correlation, 0.8) << "the video's sound is not the song";
    EXPECT_LE(std::abs(found.lag - 2 * kRate), kRate / 30) << "it starts at 40 s within a frame";
    EXPECT_NEAR(static_cast<double>(recorded.size()) / kRate, 30.0, 0.5) << "a 30 s excerpt";
    // The lyrics copied with the song follow the excerpt: 40 s is their 0 s.
    fs::path lyrics;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(dir / "data", ec)) {
        if (entry.path().filename() == "lyrics.json" &&
            entry.path().parent_path().parent_path().filename() == "00LocalSongs") {
            lyrics = entry.path();
        }
    }
    ASSERT_FALSE(lyrics.empty());
    const std::string text = readFile(lyrics);
    EXPECT_NE(text.find("\"first line\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"LyricsTime\": 1.0"), std::string::npos) << text;
}

}  // namespace
}  // namespace zorvik::e2e
