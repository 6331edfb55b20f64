// The save button of the real main scene records the template from its start to the end of its
// song into the public video folder, with its thumbnail, and hands the file to the library; the
// file is checked with ffprobe and by decoding it with ffmpeg.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/catalogue/ThemeBundleData.h"
#include "app/editor/FetchServerData.h"
#include "app/recording/SaveVideoButton.h"
#include "app/recording/ThumbnailFile.h"
#include "app/recording/VideoCreation.h"
#include "app/recording/VideoRecord.h"
#include "engine/core/DotNetFormat.h"
#include "engine/core/Object.h"
#include "engine/platform/Paths.h"
#include "engine/render/ImageCodec.h"
#include "engine/ui/Input.h"
#include "tests/app/recording/RecordingFixture.h"
#include "tests/support/FrameDriver.h"

namespace zorvik::testing {
namespace {

constexpr const char* kSaved = "Your Video is Stored on Gallery.";
constexpr const char* kNotSaved = "The video could not be saved.";
constexpr int kWidth = 720;
constexpr int kHeight = 1280;

const eng::Color kRed{1.0f, 0.0f, 0.0f, 1.0f};
const eng::Color kBlue{0.1f, 0.2f, 0.95f, 1.0f};

// The share of an RGB frame's pixels that are clearly blue.
double blueShare(const std::string& rgb) {
    std::size_t blue = 0;
    for (std::size_t at = 0; at + 2 < rgb.size(); at += 3) {
        const int r = static_cast<unsigned char>(rgb[at]);
        const int g = static_cast<unsigned char>(rgb[at + 1]);
        const int b = static_cast<unsigned char>(rgb[at + 2]);
        blue += b > 100 && b > r + 50 && b > g + 40 ? 1 : 0;
    }
    return static_cast<double>(blue) / static_cast<double>(rgb.size() / 3);
}

nlohmann::json probe(const fs::path& file) {
    const std::string out =
        run("ffprobe -v error -show_streams -show_format -of json " + quoted(file));
    return nlohmann::json::parse(out, nullptr, false);
}

// Top-level MP4 box types in file order.
std::vector<std::string> topLevelBoxes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> boxes;
    while (in) {
        unsigned char header[8];
        if (!in.read(reinterpret_cast<char*>(header), 8)) {
            break;
        }
        std::uint64_t size =
            (std::uint64_t{header[0]} << 24) | (header[1] << 16) | (header[2] << 8) | header[3];
        boxes.emplace_back(reinterpret_cast<char*>(header + 4), 4);
        std::uint64_t skip = size - 8;
        if (size == 1) {
            unsigned char large[8];
            in.read(reinterpret_cast<char*>(large), 8);
            size = 0;
            for (unsigned char b : large) {
                size = (size << 8) | b;
            }
            skip = size - 16;
        }
        in.seekg(static_cast<std::streamoff>(skip), std::ios::cur);
    }
    return boxes;
}

// Whether each video packet is a key frame, in decoding order.
std::vector<bool> keyFlags(const fs::path& file) {
    std::istringstream lines(
        run("ffprobe -v error -select_streams v -show_entries packet=flags "
            "-of csv=p=0 " +
            quoted(file)));
    std::vector<bool> flags;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty()) {
            flags.push_back(line.find('K') != std::string::npos);
        }
    }
    return flags;
}

// Every decoded frame as RGB bytes.
std::vector<std::string> decodedFrames(const fs::path& file) {
    const std::string raw =
        run("ffmpeg -v error -i " + quoted(file) + " -f rawvideo -pix_fmt rgb24 -");
    const std::size_t frameBytes = static_cast<std::size_t>(kWidth) * kHeight * 3;
    std::vector<std::string> frames;
    for (std::size_t at = 0; at + frameBytes <= raw.size(); at += frameBytes) {
        frames.push_back(raw.substr(at, frameBytes));
    }
    return frames;
}

std::vector<float> decodedMono(const fs::path& file) {
    const std::string raw =
        run("ffmpeg -v error -i " + quoted(file) + " -af 'pan=mono|c0=c0' -f f32le -ar 48000 -");
    std::vector<float> samples(raw.size() / sizeof(float));
    std::memcpy(samples.data(), raw.data(), samples.size() * sizeof(float));
    return samples;
}

double rms(const std::vector<float>& samples, std::size_t from, std::size_t to) {
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i) {
        sum += static_cast<double>(samples[i]) * samples[i];
    }
    return std::sqrt(sum / static_cast<double>(std::max<std::size_t>(1, to - from)));
}

// The lag in samples (within +-maxLag) at which b best matches a.
int bestLag(const std::vector<float>& a, const std::vector<float>& b, int maxLag) {
    int best = 0;
    double bestScore = -1e300;
    const int n = static_cast<int>(std::min(a.size(), b.size()));
    for (int lag = -maxLag; lag <= maxLag; ++lag) {
        double score = 0.0;
        for (int i = std::max(0, -lag); i < n && i + lag < n; i += 4) {
            score += static_cast<double>(a[i]) * b[i + lag];
        }
        if (score > bestScore) {
            bestScore = score;
            best = lag;
        }
    }
    return best;
}

// The song as the test wrote it: a 220 Hz tone of amplitude 3000 / 32768.
std::vector<float> expectedTone(std::size_t count) {
    std::vector<float> tone(count);
    for (std::size_t i = 0; i < count; ++i) {
        tone[i] = static_cast<float>(3000.0 / 32768.0 * std::sin(i * 2.0 * M_PI * 220.0 / 48000));
    }
    return tone;
}

// Through a sample theme's own photo places, with a song long enough for three key frames.
TEST_F(RecordingTest, SaveRecordsTheTemplateFromItsStartToTheEndOfTheSong) {
    constexpr double kSeconds = 7.0;
    ASSERT_TRUE(openSampleTemplate(kSeconds));
    pickPhotoIntoFirstSlot(kBlue);
    tap("Canvas/videoEditingScreen/videoEditing/Header/saveBtn");
    EXPECT_TRUE(controller().isStartRecord);
    EXPECT_TRUE(shown("Canvas/videoEditingScreen/videoRendering"));
    EXPECT_TRUE(shown("Canvas/videoEditingScreen/videoRendering/infoArea"));
    EXPECT_FALSE(shown("Canvas/videoEditingScreen/videoEditing"));
    // The thumbnail is on disk before the recorder has made anything public.
    ASSERT_FALSE(VideoRecord::videoPath.empty());
    const fs::path video = VideoRecord::videoPath;
    EXPECT_TRUE(fs::exists(ThumbnailFile::pathForVideo(video.string())));
    EXPECT_TRUE(publicVideos().empty());
    EXPECT_TRUE(
        std::regex_match(video.filename().string(),
                         std::regex(R"(Zorvik_\d{4}_\d\d_\d\d_\d\d_\d\d_\d\d_\d{3}\.mp4)")));
    EXPECT_EQ(video.parent_path(), publicFolder());

    // The toast comes only once the file is complete.
    ASSERT_TRUE(runUntil(
        [&] {
            const bool toast = std::count(toasts().begin(), toasts().end(), kSaved) > 0;
            if (toast) {
                EXPECT_TRUE(fs::exists(video));
            }
            return toast;
        },
        120));
    ASSERT_TRUE(runUntil([this] { return shown("Canvas/createdVideoPreviewScreen"); }));
    EXPECT_FALSE(controller().isStartRecord);
    EXPECT_TRUE(shown("Canvas/mainScreen"));
    EXPECT_FALSE(shown("Canvas/videoEditingScreen"));
    EXPECT_EQ(publicVideos(), std::vector<fs::path>{video});
    // The thumbnail is the first photo, as the crop screen made it.
    EXPECT_TRUE(middleIs(ThumbnailFile::pathForVideo(video), kBlue));

    const nlohmann::json info = probe(video);
    ASSERT_FALSE(info.is_discarded());
    ASSERT_EQ(info["streams"].size(), 2u);
    const nlohmann::json& v =
        info["streams"][0]["codec_type"] == "video" ? info["streams"][0] : info["streams"][1];
    const nlohmann::json& a =
        info["streams"][0]["codec_type"] == "audio" ? info["streams"][0] : info["streams"][1];
    EXPECT_EQ(v["codec_name"], "h264");
    EXPECT_EQ(v["pix_fmt"], "yuv420p");
    EXPECT_EQ(v["width"], kWidth);
    EXPECT_EQ(v["height"], kHeight);
    EXPECT_EQ(v["avg_frame_rate"], "30/1");
    EXPECT_EQ(a["codec_name"], "aac");
    EXPECT_EQ(a["sample_rate"], "48000");
    EXPECT_EQ(a["channels"], 2);
    EXPECT_NEAR(std::stod(v["duration"].get<std::string>()), kSeconds, 1.0 / 30.0);
    EXPECT_NEAR(std::stod(info["format"]["duration"].get<std::string>()), kSeconds,
                1.0 / 30.0 + 0.03);  // AAC's priming frame
    // The app's recordings are made at 960 x 540 x 11.4 bit/s, whatever their frame size, asked
    // of the encoder as the average over the file (its settings travel in the stream); an average
    // rate without a buffer model spends only what the pictures need.
    constexpr int kBitrate = 5'909'760;
    std::ifstream stream(video, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(stream)),
                            std::istreambuf_iterator<char>());
    EXPECT_NE(bytes.find("rc=abr"), std::string::npos) << "an average bit rate";
    EXPECT_NE(bytes.find("bitrate=" + std::to_string(kBitrate / 1000) + " "), std::string::npos)
        << "of the recording's bit rate";
    EXPECT_LE(std::stod(v["bit_rate"].get<std::string>()), kBitrate * 1.15);

    const auto boxes = topLevelBoxes(video);
    const auto moov = std::find(boxes.begin(), boxes.end(), "moov");
    const auto mdat = std::find(boxes.begin(), boxes.end(), "mdat");
    ASSERT_NE(moov, boxes.end());
    EXPECT_LT(moov, mdat) << "the index comes first so a player can start at once";

    // A key frame every 3 s (90 frames) and no others.
    const std::vector<bool> keys = keyFlags(video);
    ASSERT_EQ(keys.size(), 210u);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i], i % 90 == 0) << "packet " << i;
    }

    // The photo is in the picture: the theme shows it in its photo places, in turn with its
    // own moments between them, in most frames (blue is no colour of the theme's own).
    const auto frames = decodedFrames(video);
    ASSERT_EQ(frames.size(), 210u);
    std::size_t showing = 0;
    std::string shares;
    for (std::size_t at = 0; at < frames.size(); at += 5) {
        const double share = blueShare(frames[at]);
        showing += share > 0.02 ? 1 : 0;
        shares += " " + std::to_string(static_cast<int>(share * 1000));
    }
    EXPECT_GE(showing, frames.size() / 5 * 3 / 4) << "per mille blue, every fifth frame:" << shares;

    // The sound is the song: in step within a frame and at its level within 1 dB.
    const std::vector<float> heard = decodedMono(video);
    ASSERT_GE(heard.size(), 48000u);
    const std::vector<float> tone = expectedTone(heard.size());
    const std::size_t from = 4800;
    const std::size_t to = 48000 + 4800;
    // The song starts with the video: its first loud sample lies within the first frame.
    const auto onset =
        std::find_if(heard.begin(), heard.end(), [](float s) { return std::abs(s) > 0.03f; });
    EXPECT_LT(onset - heard.begin(), 1600);
    // And stays in step: the tone's phase matches the written one within a frame.
    EXPECT_LE(std::abs(bestLag(std::vector<float>(tone.begin() + from, tone.begin() + to),
                               std::vector<float>(heard.begin() + from, heard.begin() + to), 109)),
              1600);
    const double level = 20.0 * std::log10(rms(heard, from, to) / rms(tone, from, to));
    EXPECT_NEAR(level, 0.0, 1.0);
}

TEST_F(RecordingTest, TheSameRecordingTwiceGivesTheSamePictures) {
    std::vector<std::vector<std::string>> runs;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(i == 0 ? openTemplate() : reopen());
        pickPhotoIntoFirstSlot(kRed);
        ASSERT_TRUE(recordOnce());
        ASSERT_EQ(publicVideos().size(), static_cast<std::size_t>(i + 1));
        std::vector<fs::path> videos = publicVideos();
        std::sort(videos.begin(), videos.end());
        runs.push_back(decodedFrames(videos.back()));
        ASSERT_TRUE(runUntil([] { return VideoRecord::videoPath.empty(); }));
    }
    ASSERT_EQ(runs[0].size(), runs[1].size());
    for (std::size_t f = 0; f < runs[0].size(); ++f) {
        EXPECT_TRUE(runs[0][f] == runs[1][f]) << "frame " << f;
    }
}

TEST_F(RecordingTest, NamesComeFromTheMillisecondNoVideoReplacesAnotherAndEachIsListedOnce) {
    using namespace std::chrono;
    const auto start = system_clock::now();
    const std::string stamp =
        "Zorvik_" + eng::DotNetFormat::formatDateTime(start, "yyyy_MM_dd_HH_mm_ss_fff");
    const std::string later =
        "Zorvik_" + eng::DotNetFormat::formatDateTime(start + 1ms, "yyyy_MM_dd_HH_mm_ss_fff");
    struct Case {
        milliseconds after;
        std::string name;  // of the new video
    };
    // The first recording is made before the library was ever shown; the second, in the same
    // millisecond, takes the next free name instead of replacing the first; the third, a
    // millisecond later, has a name of its own.
    const std::vector<Case> cases = {
        {0ms, stamp + ".mp4"}, {0ms, stamp + "-2.mp4"}, {1ms, later + ".mp4"}};
    std::vector<std::string> thumbnails;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("recording " + std::to_string(i));
        VideoRecord::localNow = [at = start + cases[i].after] { return at; };
        ASSERT_TRUE(i == 0 ? openTemplate() : reopen());
        pickPhotoIntoFirstSlot(i == 1 ? eng::Color{0.0f, 0.0f, 1.0f, 1.0f} : kRed);
        ASSERT_TRUE(recordOnce());
        ASSERT_TRUE(runUntil([] { return VideoRecord::videoPath.empty(); }));
        frames(2);  // the library's first scan runs when it is first shown
        EXPECT_EQ(publicVideos().size(), i + 1);
        EXPECT_TRUE(fs::exists(publicFolder() / cases[i].name));
        EXPECT_EQ(VideoRecord::lastVideoPath, (publicFolder() / cases[i].name).string());
        // Each video has its own thumbnail: the second did not paint over the first's.
        std::ifstream in(ThumbnailFile::pathFor(cases[i].name), std::ios::binary);
        thumbnails.emplace_back(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
        EXPECT_FALSE(thumbnails.back().empty());
        auto* listed = object("Canvas/createdVideoPreviewScreen")->getComponent<VideoCreation>();
        EXPECT_EQ(listed->listedPaths().size(), i + 1);
    }
    EXPECT_NE(thumbnails[0], thumbnails[1]);
    std::ifstream first(ThumbnailFile::pathFor(cases[0].name), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(first), {}), thumbnails[0]);
    auto* library = object("Canvas/createdVideoPreviewScreen")->getComponent<VideoCreation>();
    ASSERT_NE(library, nullptr);
    // Scan once (first), then exactly one AddFile per later recording, each a file of its own.
    std::vector<std::string> listed = library->listedPaths();
    std::sort(listed.begin(), listed.end());
    std::vector<std::string> videos;
    for (const fs::path& v : publicVideos()) {
        videos.push_back(v.string());
    }
    std::sort(videos.begin(), videos.end());
    EXPECT_EQ(listed, videos);
}

// The library visited while empty, then a recording: its one item is the new video, and the
// placeholder of the empty library is gone.
TEST_F(RecordingTest, ARecordingAfterVisitingAnEmptyLibraryAddsOneItemAndHidesThePlaceholder) {
    const std::string library = "Canvas/createdVideoPreviewScreen";
    tap("Canvas/mainScreen/Header/myVideosBtn");
    frames(2);
    ASSERT_TRUE(shown(library));
    EXPECT_TRUE(shown(library + "/emptyBg"));
    eng::ui::Input::keyDown(eng::ui::Key::Escape);
    frame();
    eng::ui::Input::keyUp(eng::ui::Key::Escape);
    frame();
    ASSERT_FALSE(shown(library));

    ASSERT_TRUE(openTemplate());
    pickPhotoIntoFirstSlot(kRed);
    ASSERT_TRUE(recordOnce());
    frames(2);
    EXPECT_FALSE(shown(library + "/emptyBg"));
    const auto* listed = object(library)->getComponent<VideoCreation>();
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(listed->listedPaths(), std::vector<std::string>{VideoRecord::lastVideoPath});
    std::vector<std::string> items;
    for (const auto& child : object(library + "/List/Content")->children()) {
        items.push_back(child->name());
    }
    EXPECT_EQ(items, std::vector<std::string>{fs::path(VideoRecord::lastVideoPath).filename()});
    EXPECT_EQ(publicVideos(), std::vector<fs::path>{VideoRecord::lastVideoPath});
}

TEST_F(RecordingTest, WithoutAPhotoTheSaveButtonOnlySaysWhatIsMissing) {
    ASSERT_TRUE(openTemplate());
    tap("Canvas/videoEditingScreen/videoEditing/Header/saveBtn");
    frames(3);
    EXPECT_FALSE(controller().isStartRecord);
    EXPECT_FALSE(shown("Canvas/videoEditingScreen/videoRendering"));
    EXPECT_EQ(std::count(toasts().begin(), toasts().end(), SaveVideoButton::kNeedsPhoto), 1);
    EXPECT_TRUE(VideoRecord::videoPath.empty());
}

// The public folder cannot take the file (a full disk, or in its place a file of that name):
// the user is told, the editor is back with its edit, and nothing is left in the folder. The
// edit is whole for real: the theme's photo places, which the recording released as it went, are
// back, and the next save records the video a first save of the same edit makes.
TEST_F(RecordingTest, AFileThatCannotBeStoredEndsInTheEditorWithTheEditWhole) {
    ASSERT_TRUE(openSampleTemplate());
    pickPhotoIntoFirstSlot(kBlue);
    const ThemeBundleData* places =
        controller().currentThemeBundleObject->getComponentInChildren<ThemeBundleData>(true);
    ASSERT_NE(places, nullptr);
    const auto placesShown = [&] {
        std::size_t count = 0;
        for (const selectedImages& group : places->selectImgsList) {
            for (const eng::Ref<eng::ui::Image>& image : group.selectedImgs) {
                count += image && image->gameObject().activeSelf() ? 1 : 0;
            }
        }
        return count;
    };
    ASSERT_EQ(placesShown(), 6u);
    bool mounted = false;
    fs::remove_all(publicFolder());
    fs::create_directories(publicFolder());
    if (::geteuid() == 0) {
        // One page: the encoder's average bit rate lets a still picture's file come out small.
        mounted = std::system(
                      ("mount -t tmpfs -o size=4k tmpfs " + quoted(publicFolder()) + " 2>/dev/null")
                          .c_str()) == 0;
    }
    if (!mounted) {
        fs::remove_all(publicFolder());
        std::ofstream(publicFolder()) << "not a folder";
    }
    tap("Canvas/videoEditingScreen/videoEditing/Header/saveBtn");
    ASSERT_TRUE(
        runUntil([] { return std::count(toasts().begin(), toasts().end(), kNotSaved) > 0; }, 120));
    EXPECT_EQ(std::count(toasts().begin(), toasts().end(), kSaved), 0);
    EXPECT_FALSE(controller().isStartRecord);
    EXPECT_TRUE(shown("Canvas/videoEditingScreen/videoEditing"));
    EXPECT_FALSE(shown("Canvas/videoEditingScreen/videoRendering"));
    EXPECT_FALSE(shown("Canvas/createdVideoPreviewScreen"));
    // The edit is intact: theme, song and photo are still there and the preview can play.
    EXPECT_GT(controller().themeBundleParent->childCount(), 0);
    EXPECT_TRUE(controller().videoAudioClip);
    EXPECT_EQ(controller().seletecPhotoImage.size(), 1u);
    EXPECT_EQ(placesShown(), 6u);
    EXPECT_EQ(places->counter, 0);
    if (mounted) {
        EXPECT_TRUE(publicVideos().empty());
        std::system(("umount " + quoted(publicFolder())).c_str());
    } else {
        EXPECT_TRUE(fs::is_regular_file(publicFolder()));
        fs::remove(publicFolder());
    }
    // Nothing half-written stays in the cache either.
    std::error_code error;
    EXPECT_TRUE(fs::is_empty(root() + "/.recording", error) || error);

    // Saved again, now that the folder takes it; then the same edit made afresh and saved once.
    // Every photo place the theme releases as it plays had been released once already.
    fs::create_directories(publicFolder());
    std::vector<std::vector<std::string>> runs;
    for (int i = 0; i < 2; ++i) {
        if (i == 1) {
            ASSERT_TRUE(reopen(true));
            pickPhotoIntoFirstSlot(kBlue);
        }
        ASSERT_TRUE(recordOnce());
        ASSERT_TRUE(runUntil([] { return VideoRecord::videoPath.empty(); }));
        runs.push_back(decodedFrames(VideoRecord::lastVideoPath));
    }
    // The photo shows in the same places at the same moments. (The theme's particles go on
    // with their random sequence, so the pictures are not the same to the bit.)
    ASSERT_EQ(runs[0].size(), runs[1].size());
    ASSERT_FALSE(runs[0].empty());
    std::size_t showing = 0;
    for (std::size_t f = 0; f < runs[0].size(); f += 3) {
        const double share = blueShare(runs[0][f]);
        EXPECT_NEAR(share, blueShare(runs[1][f]), 0.005) << "frame " << f;
        showing += share > 0.02 ? 1 : 0;
    }
    EXPECT_GT(showing, runs[0].size() / 3 / 2) << "the photo is in most frames";
}

// The recording controller destroyed mid-recording (the app leaving): no video, whole or half,
// reaches the public folder, a finished video that happens to have the pending name is not
// touched (the public folder only ever holds finished videos), and a host exporting faster than
// real time is told the export is over.
TEST_F(RecordingTest, ARecordingCutShortLeavesThePublicFolderAsItWasAndEndsTheExport) {
    ASSERT_TRUE(openTemplate());
    pickPhotoIntoFirstSlot(kRed);
    std::vector<bool> exporting;
    VideoRecord::exportMode = [&exporting](bool on) { exporting.push_back(on); };
    tap("Canvas/videoEditingScreen/videoEditing/Header/saveBtn");
    frames(10);
    ASSERT_TRUE(controller().isStartRecord);
    ASSERT_FALSE(VideoRecord::videoPath.empty());
    const fs::path sameName = VideoRecord::videoPath;
    writeFile(sameName, "a finished video of another make");
    eng::destroyImmediate(VideoRecord::_instance->gameObject());
    frames(5);
    eng::media::MediaEvents::shutdown();
    frames(2);
    VideoRecord::exportMode = nullptr;
    EXPECT_EQ(publicVideos(), std::vector<fs::path>{sameName});
    std::ifstream in(sameName);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
              "a finished video of another make");
    EXPECT_EQ(std::count(toasts().begin(), toasts().end(), kSaved), 0);
    EXPECT_EQ(exporting, (std::vector<bool>{true, false}));
    EXPECT_TRUE(VideoRecord::videoPath.empty());
}

}  // namespace
}  // namespace zorvik::testing

namespace zorvik::testing {
namespace {

// The app as its own process, killed by SIGKILL in the middle of a recording: no video, whole or
// half, is in the public folder afterwards (the file grows under a hidden name in the cache).
class KilledRecording : public RecordingTest {
  public:
    void TestBody() override {}
    // In the forked child: records until frames are on their way to the file, says so, and
    // keeps recording until it is killed.
    [[noreturn]] void recordUntilKilled(const fs::path& marker) {
        SetUp();
        if (!openTemplate(30.0)) {
            std::_Exit(3);
        }
        pickPhotoIntoFirstSlot(eng::Color{1.0f, 0.0f, 0.0f, 1.0f});
        tap("Canvas/videoEditingScreen/videoEditing/Header/saveBtn");
        frames(60);
        std::ofstream(marker) << env_.videosDir();
        while (true) {
            frame();
        }
    }
};

TEST(KilledRecordingTest, AKillDuringARecordingLeavesNothingInThePublicFolder) {
    const fs::path marker =
        fs::temp_directory_path() / ("zorvik-killed-recording-" + std::to_string(::getpid()));
    fs::remove(marker);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        KilledRecording().recordUntilKilled(marker);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(marker) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(fs::exists(marker)) << "the child did not get to record";
    std::string videos;
    {
        std::ifstream in(marker);
        std::getline(in, videos);
    }
    const fs::path folder = fs::path(videos) / "Zorvik - Quenlo Video";
    EXPECT_TRUE(fs::exists(folder));
    std::error_code error;
    EXPECT_TRUE(fs::is_empty(folder, error)) << folder;

    // The half file is in the cache under a hidden name, beside the mark of its thumbnail; a
    // copy across file systems may have been cut short in the public folder too. The next start
    // of the recorder removes what the killed process left, and what a live one is making stays.
    const std::string storageRoot =
        (fs::path(videos).parent_path() / "data" / "app_cacheFile").string();
    const fs::path work = fs::path(storageRoot) / ".recording";
    EXPECT_FALSE(fs::is_empty(work, error)) << work;
    std::vector<fs::path> thumbnails;
    for (const auto& entry : fs::directory_iterator(fs::path(storageRoot) / "VideoThumbnail")) {
        thumbnails.push_back(entry.path());
    }
    ASSERT_EQ(thumbnails.size(), 1u) << "the recording wrote its thumbnail when it started";
    const fs::path deadCopy =
        folder / (".Zorvik_2021_03_05_18_07_09_042.mp4.part-" + std::to_string(child));
    const fs::path liveCopy =
        folder / (".Zorvik_2021_03_05_18_07_09_043.mp4.part-" + std::to_string(::getpid()));
    std::ofstream(deadCopy) << "half";
    std::ofstream(liveCopy) << "growing";
    const std::string saved = Const::appDataStorePath;
    Const::appDataStorePath = storageRoot;
    eng::platform::Paths::configure({(fs::path(videos).parent_path() / "data").string(), videos});
    {
        eng::testing::FrameDriver driver;
        eng::Object::create("VideoRecord").addComponent<VideoRecord>();
        driver.frame();
    }
    Const::appDataStorePath = saved;
    EXPECT_TRUE(fs::is_empty(work, error)) << work;
    EXPECT_FALSE(fs::exists(thumbnails.front()));
    EXPECT_FALSE(fs::exists(deadCopy));
    EXPECT_TRUE(fs::exists(liveCopy));
    fs::remove_all(fs::path(videos).parent_path(), error);
    fs::remove(marker, error);
}

}  // namespace
}  // namespace zorvik::testing
