// The MP4 recorder against files it writes, read back with FFmpeg's own demuxer and decoder.
#include <gtest/gtest.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
}

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/media/MediaEvents.h"
#include "engine/media/Mp4Recorder.h"
#include "tests/engine/media/DecodedMp4.h"

namespace eng::media {
namespace {
namespace fs = std::filesystem;

struct Bgra {
    std::uint8_t b, g, r, a;
};

constexpr int kWidth = 720;
constexpr int kHeight = 1280;
constexpr int kFps = 30;
constexpr int kRate = 48000;
// One colour per second of the recording.
constexpr Bgra kColours[] = {
    {0, 0, 255, 255}, {0, 255, 0, 255}, {255, 0, 0, 255}, {255, 255, 255, 255}};

struct Outcome {
    int completions = 0;
    int failures = 0;
    std::string path;
    std::string reason;
};

class Mp4RecorderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("zorvik-recorder-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "public");
    }
    void TearDown() override {
        MediaEvents::shutdown();
        fs::remove_all(root);
    }

    Mp4RecorderSettings settings(Outcome& outcome) const {
        Mp4RecorderSettings s;
        s.outputPath = (root / "public" / "Zorvik_test.mp4").string();
        s.workFolder = (root / "cache").string();
        s.width = kWidth;
        s.height = kHeight;
        s.framesPerSecond = kFps;
        s.sampleRate = kRate;
        s.channels = 2;
        s.preset = "ultrafast";  // the file's shape is under test here, not its quality
        s.onComplete = [&outcome](const std::string& path) {
            ++outcome.completions;
            outcome.path = path;
        };
        s.onFailure = [&outcome](const std::string& reason) {
            ++outcome.failures;
            outcome.reason = reason;
        };
        return s;
    }

    // Frames of one colour per second and a 440 Hz tone, each frame with its frame of sound.
    static void record(Mp4Recorder& recorder, int seconds) {
        std::vector<Bgra> frame(static_cast<std::size_t>(kWidth) * kHeight);
        std::vector<float> sound(static_cast<std::size_t>(kRate / kFps) * 2);
        for (int i = 0; i < seconds * kFps; ++i) {
            std::fill(frame.begin(), frame.end(), kColours[(i / kFps) % 4]);
            recorder.commitFrame(reinterpret_cast<const std::uint8_t*>(frame.data()), kWidth * 4,
                                 static_cast<double>(i) / kFps);
            for (std::size_t k = 0; k < sound.size() / 2; ++k) {
                const double t =
                    (static_cast<double>(i) * (kRate / kFps) + static_cast<double>(k)) / kRate;
                sound[2 * k] = sound[2 * k + 1] =
                    static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 440 * t));
            }
            recorder.commitSamples(sound, static_cast<double>(i) / kFps);
        }
    }

    static void waitFor(const Outcome& outcome) {
        media_test::pollUntil([&] { return outcome.completions + outcome.failures > 0; });
    }

    std::vector<fs::path> filesUnder(const fs::path& folder) const {
        std::vector<fs::path> files;
        if (fs::exists(folder)) {
            for (const auto& entry : fs::recursive_directory_iterator(folder)) {
                if (entry.is_regular_file()) {
                    files.push_back(entry.path());
                }
            }
        }
        return files;
    }

    fs::path root;
};

// Offsets of the top-level boxes of an MP4 file, by type.
std::vector<std::pair<std::string, std::uint64_t>> topLevelBoxes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::pair<std::string, std::uint64_t>> boxes;
    std::uint64_t offset = 0;
    const std::uint64_t size = fs::file_size(file);
    while (offset + 8 <= size) {
        unsigned char header[16] = {};
        in.seekg(static_cast<std::streamoff>(offset));
        in.read(reinterpret_cast<char*>(header), 16);
        std::uint64_t length = (std::uint64_t{header[0]} << 24) | (std::uint64_t{header[1]} << 16) |
                               (std::uint64_t{header[2]} << 8) | header[3];
        if (length == 1) {
            length = 0;
            for (int i = 8; i < 16; ++i) {
                length = (length << 8) | header[i];
            }
        }
        boxes.emplace_back(std::string(reinterpret_cast<char*>(header) + 4, 4), offset);
        if (length < 8) {
            break;
        }
        offset += length;
    }
    return boxes;
}

struct Probe {
    AVFormatContext* format = nullptr;
    explicit Probe(const fs::path& file) {
        EXPECT_EQ(avformat_open_input(&format, file.c_str(), nullptr, nullptr), 0);
        if (format != nullptr) {
            avformat_find_stream_info(format, nullptr);
        }
    }
    ~Probe() { avformat_close_input(&format); }
    const AVStream* stream(AVMediaType type) const {
        for (unsigned i = 0; i < format->nb_streams; ++i) {
            if (format->streams[i]->codecpar->codec_type == type) {
                return format->streams[i];
            }
        }
        return nullptr;
    }
};

TEST_F(Mp4RecorderTest, RecordsAFaststartH264AndAacFileAndMovesItIntoPlaceWhenComplete) {
    Outcome outcome;
    auto recorder = std::make_unique<Mp4Recorder>(settings(outcome));
    record(*recorder, 4);
    const fs::path output = root / "public" / "Zorvik_test.mp4";
    EXPECT_FALSE(fs::exists(output)) << "nothing in the public folder while recording";
    recorder->dispose();
    recorder.reset();  // the app lets go of the recorder at once; the file is finished anyway
    waitFor(outcome);
    ASSERT_EQ(outcome.completions, 1) << outcome.reason;
    EXPECT_EQ(outcome.failures, 0);
    EXPECT_EQ(outcome.path, output.string());
    ASSERT_TRUE(fs::exists(output));
    EXPECT_TRUE(filesUnder(root / "cache").empty()) << "the work file is gone";
    EXPECT_EQ(filesUnder(root / "public").size(), 1u);

    Probe probe(output);
    const AVStream* video = probe.stream(AVMEDIA_TYPE_VIDEO);
    const AVStream* audio = probe.stream(AVMEDIA_TYPE_AUDIO);
    ASSERT_NE(video, nullptr);
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(probe.format->nb_streams, 2u);
    EXPECT_EQ(video->codecpar->codec_id, AV_CODEC_ID_H264);
    EXPECT_EQ(video->codecpar->format, AV_PIX_FMT_YUV420P);
    // Tagged with what the numbers mean, so that players need not guess.
    EXPECT_EQ(video->codecpar->color_space, AVCOL_SPC_BT709);
    EXPECT_EQ(video->codecpar->color_primaries, AVCOL_PRI_BT709);
    EXPECT_EQ(video->codecpar->color_trc, AVCOL_TRC_BT709);
    EXPECT_EQ(video->codecpar->color_range, AVCOL_RANGE_MPEG);
    EXPECT_EQ(video->codecpar->width, kWidth);
    EXPECT_EQ(video->codecpar->height, kHeight);
    EXPECT_EQ(av_q2d(video->avg_frame_rate), 30.0);
    EXPECT_EQ(audio->codecpar->codec_id, AV_CODEC_ID_AAC);
    EXPECT_EQ(audio->codecpar->sample_rate, kRate);
    EXPECT_EQ(audio->codecpar->ch_layout.nb_channels, 2);
    EXPECT_NEAR(static_cast<double>(probe.format->duration) / AV_TIME_BASE, 4.0, 1.0 / kFps + 0.03);

    const auto boxes = topLevelBoxes(output);
    std::optional<std::uint64_t> moov;
    std::optional<std::uint64_t> mdat;
    for (const auto& [type, offset] : boxes) {
        if (type == "moov") {
            moov = offset;
        }
        if (type == "mdat") {
            mdat = offset;
        }
    }
    ASSERT_TRUE(moov && mdat);
    EXPECT_LT(*moov, *mdat) << "faststart: the index comes first";

    const media_test::DecodedVideo decoded = media_test::decodeVideo(output);
    ASSERT_EQ(decoded.centres.size(), 120u) << "every frame, none dropped";
    EXPECT_EQ(decoded.keyFrames, (std::vector<int>{0, 90})) << "a key frame every 3 s, no others";
    for (int second = 0; second < 4; ++second) {
        SCOPED_TRACE(second);
        const media_test::Rgb got = decoded.centres[static_cast<std::size_t>(second * kFps + 15)];
        const Bgra want = kColours[second];
        EXPECT_NEAR(got.r, want.r, 12);
        EXPECT_NEAR(got.g, want.g, 12);
        EXPECT_NEAR(got.b, want.b, 12);
    }
}

TEST_F(Mp4RecorderTest, FailuresReportOnceAndLeaveNothingInThePublicFolder) {
    struct Case {
        const char* what;
        void (*prepare)(Mp4RecorderSettings&, const fs::path& root);
        int seconds;
        const char* reasonHas;
    };
    const Case cases[] = {
        {"the public folder is gone",
         [](Mp4RecorderSettings& s, const fs::path& r) {
             s.outputPath = (r / "gone" / "v.mp4").string();
         },
         1, "v.mp4"},
        {"the work folder cannot be made",
         [](Mp4RecorderSettings& s, const fs::path& r) {
             std::ofstream(r / "blocker") << "a file where a folder should be";
             s.workFolder = (r / "blocker" / "cache").string();
         },
         1, "blocker"},
        {"no frame was recorded", [](Mp4RecorderSettings&, const fs::path&) {}, 0, "no frame"},
        {"an odd frame size", [](Mp4RecorderSettings& s, const fs::path&) { s.width = 719; }, 0,
         "even"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(root / "cache");
        Outcome outcome;
        Mp4RecorderSettings s = settings(outcome);
        c.prepare(s, root);
        Mp4Recorder recorder(s);
        record(recorder, c.seconds);
        recorder.dispose();
        waitFor(outcome);
        EXPECT_EQ(outcome.completions, 0);
        EXPECT_EQ(outcome.failures, 1);
        EXPECT_NE(outcome.reason.find(c.reasonHas), std::string::npos) << outcome.reason;
        EXPECT_TRUE(filesUnder(root / "public").empty());
        EXPECT_TRUE(filesUnder(root / "cache").empty());
        MediaEvents::shutdown();
        EXPECT_EQ(outcome.completions + outcome.failures, 1) << "reported once";
        fs::remove(root / "blocker");
    }
}

TEST_F(Mp4RecorderTest, AnAbandonedRecordingReportsNothingAndLeavesNoFile) {
    Outcome outcome;
    {
        Mp4Recorder recorder(settings(outcome));
        record(recorder, 1);
    }  // destroyed without dispose, as when the recording screen goes away
    MediaEvents::shutdown();
    EXPECT_EQ(outcome.completions + outcome.failures, 0);
    EXPECT_TRUE(filesUnder(root / "public").empty());
    EXPECT_TRUE(filesUnder(root / "cache").empty());
}

TEST_F(Mp4RecorderTest, AFullQueueWaitsForTheEncoderInsteadOfDroppingFrames) {
    Outcome outcome;
    Mp4RecorderSettings s = settings(outcome);
    s.queuedFrames = 1;
    Mp4Recorder recorder(s);
    record(recorder, 2);
    recorder.dispose();
    waitFor(outcome);
    ASSERT_EQ(outcome.completions, 1) << outcome.reason;
    EXPECT_GT(recorder.backPressureWaits(), 0);
    EXPECT_EQ(recorder.framesCommitted(), 60);
    EXPECT_EQ(media_test::decodeVideo(outcome.path).centres.size(), 60u);
}

// Frames stamped by a clock that runs on its own: two drawn within one frame's time fill one
// place (the recorder says it wants only the first), and places the clock went past without a
// frame show the picture before, so the video keeps 30 frames a second and its length.
TEST_F(Mp4RecorderTest, FramesAreKeptOnTheFrameGridAtTheClocksTimes) {
    Outcome outcome;
    Mp4Recorder recorder(settings(outcome));
    std::vector<Bgra> frame(static_cast<std::size_t>(kWidth) * kHeight);
    const auto commit = [&](int colour, double seconds) {
        std::fill(frame.begin(), frame.end(), kColours[colour]);
        recorder.commitFrame(reinterpret_cast<const std::uint8_t*>(frame.data()), kWidth * 4,
                             seconds);
    };
    // Blue from 0, green from 1/30 s: a second green drawn 5 ms later is not wanted; then a stall
    // until 10/30 s, where the picture turns red.
    commit(0, 0.0);
    commit(1, 1.0 / kFps);
    EXPECT_FALSE(recorder.wantsFrameAt(1.0 / kFps + 0.005));
    EXPECT_TRUE(recorder.wantsFrameAt(2.0 / kFps));
    commit(2, 10.0 / kFps);
    recorder.dispose();
    waitFor(outcome);
    ASSERT_EQ(outcome.completions, 1) << outcome.reason;
    const auto decoded = media_test::decodeVideo(outcome.path);
    ASSERT_EQ(decoded.centres.size(), 11u);
    for (std::size_t i = 0; i < decoded.centres.size(); ++i) {
        SCOPED_TRACE(i);
        const Bgra want = kColours[i == 0 ? 0 : i < 10 ? 1 : 2];
        EXPECT_NEAR(decoded.centres[i].g, want.g, 12);
        EXPECT_NEAR(decoded.centres[i].r, want.r, 12);
    }
}

}  // namespace
}  // namespace eng::media
