// The media player against files made for the purpose: every frame's colour encodes its number,
// so the picture in the texture tells which frame is shown.
#include "engine/media/MediaPlayer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSettings.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/render/Texture.h"
#include "tests/support/FrameDriver.h"

namespace {
namespace fs = std::filesystem;
using eng::media::MediaPlayer;
using eng::media::MediaPlayerEvent;

constexpr int kFps = 30;
constexpr double kFrameMs = 1000.0 / kFps;

// Frame n is filled with red (n % 16) * 16 + 8, green (n / 16 % 16) * 16 + 8 and blue
// (n / 256) * 16 + 8: steps of 16 survive the encoder's rounding.
const char* kCountedPicture =
    "nullsrc=s=64x48:r=30:d={D},format=rgb24,"
    "geq=r='mod(N,16)*16+8':g='mod(floor(N/16),16)*16+8':b='floor(N/256)*16+8'";

std::string countedPicture(int seconds) {
    std::string filter = kCountedPicture;
    filter.replace(filter.find("{D}"), 3, std::to_string(seconds));
    return filter;
}

void ffmpeg(const std::string& arguments) {
    const std::string command = "ffmpeg -y -v error " + arguments + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// ffmpeg's 440 Hz tone (at 1/8 of full scale: RMS 0.088) lasting seconds.
std::string tone(double seconds) {
    return "sine=frequency=440:duration=" + std::to_string(seconds);
}

// A 1 kHz beep at half of full scale for the first 0.1 s of every half second, silence between,
// mono at 44.1 kHz (so it is converted to the mixer's rate): where a beep starts tells the time.
std::string beeps(int seconds) {
    return "aevalsrc=exprs='0.5*sin(2*PI*1000*t)*lt(mod(t,0.5),0.1)':s=44100:d=" +
           std::to_string(seconds);
}

// An H.264 file of counted frames, a key frame every 3 s and B-frames (so decoding order differs
// from showing order), with AAC sound from an ffmpeg audio source when one is given.
void makeCountedVideo(const fs::path& file, int seconds, const std::string& sound,
                      const std::string& mux = "-movflags +faststart") {
    std::string inputs = "-f lavfi -i \"" + countedPicture(seconds) + "\"";
    std::string codecs =
        "-c:v libx264 -preset veryfast -bf 3 -pix_fmt yuv420p -g 90 -keyint_min 90 "
        "-sc_threshold 0 -crf 10";
    if (!sound.empty()) {
        inputs += " -f lavfi -i \"" + sound + "\"";
        codecs += " -c:a aac";
    }
    ffmpeg(inputs + " " + codecs + " " + mux + " \"" + file.string() + "\"");
}
void makeCountedVideo(const fs::path& file, int seconds, bool withTone,
                      const std::string& mux = "-movflags +faststart") {
    makeCountedVideo(file, seconds, withTone ? tone(seconds) : std::string(), mux);
}

// A copy of from with every occurrence of some four-letter codes replaced.
void replaceCodes(const fs::path& from, const fs::path& to,
                  const std::vector<std::pair<std::string, std::string>>& replacements) {
    std::ifstream in(from, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const auto& [code, replacement] : replacements) {
        for (std::size_t at = bytes.find(code); at != std::string::npos;
             at = bytes.find(code, at)) {
            bytes.replace(at, code.size(), replacement);
        }
    }
    std::ofstream(to, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void cutFileAt(const fs::path& from, const fs::path& to, std::size_t length) {
    std::ifstream in(from, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bytes.resize(std::min(length, bytes.size()));
    std::ofstream(to, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void cutFile(const fs::path& from, const fs::path& to, double fraction) {
    cutFileAt(from, to,
              static_cast<std::size_t>(static_cast<double>(fs::file_size(from)) * fraction));
}

// A copy of from cut where the first picture packet that reaches a fraction of the file ends:
// the cut falls between two packets, so what is left holds no broken one.
void cutBetweenPackets(const fs::path& from, const fs::path& to, double fraction) {
    const fs::path list = to.string() + ".packets";
    const std::string command =
        "ffprobe -v error -select_streams v -show_entries packet=pos,size "
        "-of csv=p=0 \"" +
        from.string() + "\" > \"" + list.string() + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const auto wanted =
        static_cast<std::size_t>(static_cast<double>(fs::file_size(from)) * fraction);
    std::ifstream packets(list);
    std::size_t position = 0;
    std::size_t size = 0;
    char comma = 0;
    while (packets >> position >> comma >> size) {
        if (position + size >= wanted) {
            cutFileAt(from, to, position + size);
            return;
        }
    }
    FAIL() << "no packet of " << from << " reaches " << wanted << " bytes";
}

// The frame number a counted picture shows, or -1 for a colour no frame has.
int shownFrame(const eng::render::Texture& texture) {
    const eng::Color c = texture.getPixel(texture.width() / 2, texture.height() / 2);
    const auto step = [](float channel) {
        const double value = channel * 255.0;
        const double index = (value - 8.0) / 16.0;
        return std::abs(index - std::round(index)) < 0.3 ? static_cast<int>(std::round(index))
                                                         : -100;
    };
    const int low = step(c.r);
    const int middle = step(c.g);
    const int high = step(c.b);
    return low < 0 || middle < 0 || high < 0 ? -1 : low + 16 * middle + 256 * high;
}

class Files {
  public:
    Files() {
        std::random_device seed;
        folder = fs::temp_directory_path() / ("zorvik-player-" + std::to_string(seed()));
        fs::create_directories(folder);
        makeCountedVideo(twelve(), 12, false);
        makeCountedVideo(five(), 5, false);
        makeCountedVideo(withSound(), 3, true);
        makeCountedVideo(fiveWithSound(), 5, true);
        makeCountedVideo(beeping(), 5, beeps(5));
        makeCountedVideo(folder / "short-sound.mp4", 3, tone(1.5));
        makeCountedVideo(folder / "long-sound.mp4", 2, tone(3));
        cutFile(fiveWithSound(), folder / "sound-cut-at-60.mp4", 0.6);
        cutFile(fiveWithSound(), folder / "sound-cut-at-70.mp4", 0.7);
        // A sound stream in a format no decoder knows: its sample entry and the description
        // of its codec renamed.
        replaceCodes(withSound(), folder / "unknown-sound.mp4",
                     {{"mp4a", "zzzz"}, {"esds", "zzzy"}});
        makeCountedVideo(folder / "moov-at-end.mp4", 12, false, "");
        cutFile(twelve(), folder / "cut.mp4", 0.4);
        cutBetweenPackets(twelve(), folder / "cut-between-pictures.mp4", 0.4);
        cutFile(folder / "moov-at-end.mp4", folder / "cut-moov-at-end.mp4", 0.6);
        ffmpeg("-f lavfi -i \"sine=frequency=440:duration=2\" -c:a aac \"" +
               (folder / "sound-only.m4a").string() + "\"");
        std::mt19937 random(7);
        std::ofstream garbage(folder / "garbage.mp4", std::ios::binary);
        for (int i = 0; i < 100000; ++i) {
            garbage.put(static_cast<char>(random()));
        }
        std::ofstream(folder / "notes.mp4") << "these are not the pictures you are looking for\n";
        std::ofstream(folder / "empty.mp4");
        mkfifo((folder / "pipe.mp4").c_str(), 0600);
        // 72 wide: not a multiple of the picture converter's block of pixels.
        ffmpeg(
            "-f lavfi -i \"testsrc2=s=72x40:r=30:d=1\" -c:v libx264 -preset veryfast "
            "-pix_fmt yuv420p \"" +
            narrow().string() + "\"");
    }
    ~Files() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    fs::path twelve() const { return folder / "twelve.mp4"; }
    fs::path five() const { return folder / "five.mp4"; }
    fs::path withSound() const { return folder / "with-sound.mp4"; }
    fs::path fiveWithSound() const { return folder / "five-with-sound.mp4"; }
    fs::path beeping() const { return folder / "beeping.mp4"; }
    fs::path narrow() const { return folder / "narrow.mp4"; }

    fs::path folder;
};

// Everything the mixer puts out, as a listener on the scene hears it: the first channel of every
// block, in order.
class MixedSound {
  public:
    explicit MixedSound(eng::Scene& scene) {
        auto& listener = eng::Object::create("Listener", &scene.root())
                             .addComponent<eng::audio::AudioListener>();
        listener.addTap([this](const eng::audio::AudioListener::Block& block) {
            std::lock_guard lock(mutex_);
            for (std::size_t i = 0; i < block.interleaved.size();
                 i += static_cast<std::size_t>(block.channels)) {
                left_.push_back(block.interleaved[i]);
            }
            blockEnds_.push_back(left_.size());
        });
    }
    std::size_t frames() const {
        std::lock_guard lock(mutex_);
        return left_.size();
    }
    std::vector<float> since(std::size_t frame) const {
        std::lock_guard lock(mutex_);
        return {left_.begin() + static_cast<std::ptrdiff_t>(std::min(frame, left_.size())),
                left_.end()};
    }
    // The RMS level of every block that started at or after frame.
    std::vector<double> blockLevels(std::size_t frame = 0) const {
        std::lock_guard lock(mutex_);
        std::vector<double> levels;
        std::size_t start = 0;
        for (const std::size_t end : blockEnds_) {
            if (start >= frame) {
                double sum = 0;
                for (std::size_t i = start; i < end; ++i) {
                    sum += static_cast<double>(left_[i]) * left_[i];
                }
                levels.push_back(
                    std::sqrt(sum / static_cast<double>(std::max<std::size_t>(1, end - start))));
            }
            start = end;
        }
        return levels;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<float> left_;
    std::vector<std::size_t> blockEnds_;
};

int louderThan(const std::vector<double>& levels, double level) {
    return static_cast<int>(std::ranges::count_if(levels, [&](double l) { return l > level; }));
}

double rms(const std::vector<float>& sound, std::size_t from, std::size_t to) {
    double sum = 0;
    to = std::min(to, sound.size());
    for (std::size_t i = from; i < to; ++i) {
        sum += static_cast<double>(sound[i]) * sound[i];
    }
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

// Where beeps start in sound, in milliseconds: a sample above half the beep's level after at
// least 20 ms under a tenth of it (the very start counts as after silence).
std::vector<double> beepOnsetsMs(const std::vector<float>& sound, int rate) {
    std::vector<double> onsets;
    const int silence = rate / 50;
    int quiet = silence;
    for (std::size_t i = 0; i < sound.size(); ++i) {
        const float level = std::abs(sound[i]);
        if (level > 0.25f) {
            if (quiet >= silence) {
                onsets.push_back(1000.0 * static_cast<double>(i) / rate);
            }
            quiet = 0;
        } else if (level < 0.05f) {
            ++quiet;
        }
    }
    return onsets;
}

struct Heard {
    MediaPlayerEvent event;
    float gameTime;
    std::string error;
};

class MediaPlayerTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { files_ = new Files(); }
    static void TearDownTestSuite() {
        delete files_;
        files_ = nullptr;
    }

    void SetUp() override {
        eng::audio::AudioSettings::reset();
        driver_ = std::make_unique<eng::testing::FrameDriver>(1.0 / kFps);
        player_ =
            &eng::Object::create("Player", &driver_->scene().root()).addComponent<MediaPlayer>();
        player_->addListener([this](MediaPlayer&, MediaPlayerEvent event, const std::string& e) {
            heard_.push_back({event, eng::Time::time(), e});
        });
    }
    void TearDown() override {
        driver_.reset();
        eng::audio::AudioEngine::shutdown();
        eng::audio::AudioSettings::reset();
    }

    // One frame of the real loop as the headless host runs it: it waits for files being opened,
    // and mixes the frame's sound when the offline engine runs.
    void frame() {
        for (int waited = 0; MediaPlayer::openingCount() > 0 && waited < 5000; ++waited) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        driver_->frame();
        if (eng::audio::AudioEngine::isRunning()) {
            eng::audio::AudioEngine::renderFrame();
        }
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            frame();
        }
    }
    bool runUntilHeard(MediaPlayerEvent event, int maxFrames = 600) {
        for (int i = 0; i < maxFrames; ++i) {
            if (heardAt(event) != nullptr) {
                return true;
            }
            frame();
        }
        return heardAt(event) != nullptr;
    }
    // While paused the game clock stands still and only the decoding threads move, so a busy
    // machine needs real time rather than a number of frames.
    bool runUntilHeardWithin(MediaPlayerEvent event, std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (heardAt(event) == nullptr && std::chrono::steady_clock::now() < deadline) {
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return heardAt(event) != nullptr;
    }
    const Heard* heardAt(MediaPlayerEvent event) const {
        for (const Heard& h : heard_) {
            if (h.event == event) {
                return &h;
            }
        }
        return nullptr;
    }
    std::vector<MediaPlayerEvent> events() const {
        std::vector<MediaPlayerEvent> out;
        for (const Heard& h : heard_) {
            out.push_back(h.event);
        }
        return out;
    }
    int shown() const {
        return player_->currentTexture() ? shownFrame(*player_->currentTexture()) : -2;
    }
    void openPaused(const fs::path& file) {
        player_->open(file.string(), false);
        ASSERT_TRUE(runUntilHeard(MediaPlayerEvent::FirstFrameReady)) << file;
    }

    static Files* files_;
    std::unique_ptr<eng::testing::FrameDriver> driver_;
    MediaPlayer* player_ = nullptr;
    std::vector<Heard> heard_;
};

Files* MediaPlayerTest::files_ = nullptr;

TEST_F(MediaPlayerTest, OpeningReportsReadyThenTheFirstFrameThenTheStart) {
    player_->open(files_->five().string());
    ASSERT_TRUE(runUntilHeard(MediaPlayerEvent::Started));
    EXPECT_EQ(events(),
              (std::vector{MediaPlayerEvent::ReadyToPlay, MediaPlayerEvent::FirstFrameReady,
                           MediaPlayerEvent::Started}));
    EXPECT_EQ(player_->path(), files_->five().string());
    EXPECT_TRUE(player_->isPlaying());
    EXPECT_NEAR(player_->durationMs(), 5000.0, 1.0);
    ASSERT_TRUE(player_->currentTexture());
    EXPECT_EQ(player_->currentTexture()->width(), 64);
    EXPECT_EQ(player_->currentTexture()->height(), 48);
    EXPECT_EQ(shown(), 0);

    // Without automatic start the player rests on its first frame until play().
    heard_.clear();
    player_->open(files_->twelve().string(), false);
    ASSERT_TRUE(runUntilHeard(MediaPlayerEvent::FirstFrameReady));
    frames(10);
    EXPECT_EQ(events(),
              (std::vector{MediaPlayerEvent::ReadyToPlay, MediaPlayerEvent::FirstFrameReady}));
    EXPECT_FALSE(player_->isPlaying());
    EXPECT_EQ(player_->currentTimeMs(), 0.0);
    EXPECT_EQ(shown(), 0);
    player_->play();
    EXPECT_EQ(events().back(), MediaPlayerEvent::Started);
    EXPECT_TRUE(player_->isPlaying());
}

TEST_F(MediaPlayerTest, ASeekShowsTheFrameOfTheAskedTime) {
    struct Case {
        double askedMs;
        int frame;
        const char* why;
    };
    const Case cases[] = {
        {10000, 300, "3 frames after a key frame at 9 s"},
        {4510, 135, "inside a frame's time, not on its start"},
        {9000, 270, "on a key frame"},
        {2000, 60, "backwards, across key frames"},
        {0, 0, "the start"},
        {500, 15, "forward inside a key interval: decoded on from where the decoder is"},
        {2900, 87, "on, nearly to the next key frame"},
        {2500, 75, "back inside the same interval"},
        {6100, 183, "forward across a key frame"},
        {11990, 359, "the last frame"},
        {20000, 359, "past the end: the last frame, at the end"},
    };
    openPaused(files_->twelve());
    for (const Case& c : cases) {
        player_->seek(c.askedMs);
        frame();
        EXPECT_EQ(shown(), c.frame) << c.askedMs << " ms: " << c.why;
        EXPECT_NEAR(player_->currentTimeMs(), std::min(c.askedMs, 12000.0), 0.01) << c.why;
        EXPECT_FALSE(player_->isPlaying()) << "a seek while paused does not play";
    }

    // Seeking while playing goes on playing from there.
    player_->seek(6000);
    player_->play();
    frames(1);
    player_->seek(3000);
    frames(30);
    EXPECT_TRUE(player_->isPlaying());
    EXPECT_NEAR(shown(), 120, 1) << "one second after the seek to 3 s";
}

TEST_F(MediaPlayerTest, FramesCountAtTheNominalRateAndAJumpShowsTheAskedFrame) {
    EXPECT_EQ(player_->frameCount(), 0) << "nothing open";
    openPaused(files_->twelve());
    EXPECT_EQ(player_->frameCount(), 360);
    EXPECT_DOUBLE_EQ(player_->frameRate(), 30.0);
    for (const long long frameNumber : {300LL, 1LL, 359LL, 0LL, 500LL, -5LL}) {
        player_->jumpToFrame(frameNumber);
        frame();
        const long long expected = std::clamp(frameNumber, 0LL, 359LL);
        EXPECT_EQ(shown(), expected) << frameNumber;
        EXPECT_EQ(player_->currentFrame(), expected) << frameNumber;
    }
}

TEST_F(MediaPlayerTest, APictureWhoseWidthIsNotAWholeNumberOfBlocksPlaysToItsEnd) {
    player_->open(files_->narrow().string());
    ASSERT_TRUE(runUntilHeard(MediaPlayerEvent::FinishedPlaying, 3 * kFps));
    ASSERT_NE(player_->currentTexture(), nullptr);
    EXPECT_EQ(player_->currentTexture()->width(), 72);
    EXPECT_EQ(player_->currentTexture()->height(), 40);
}

TEST_F(MediaPlayerTest, EveryRowOfThePictureIsConvertedWhateverItsPixelFormat) {
    // The picture is converted straight into the texture, its last rows apart; a wrong plane
    // offset or a short last band shows as bottom rows unlike the rest.
    struct Case {
        const char* format;
        const char* size;
    };
    const Case cases[] = {
        {"yuv420p", "96x50"}, {"yuv422p", "96x50"}, {"yuv444p", "96x49"},
        {"nv12", "96x50"},    {"gray", "72x33"},    {"yuv420p", "40x20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.size);
        const fs::path file = files_->folder / (std::string(c.format) + "-" + c.size + ".nut");
        ffmpeg(std::string("-f lavfi -i \"color=c=0x50A0F0:s=") + c.size +
               ":r=30:d=0.2\" -c:v rawvideo -pix_fmt " + c.format + " \"" + file.string() + "\"");
        heard_.clear();
        openPaused(file);
        const auto& texture = *player_->currentTexture();
        const eng::Color middle = texture.getPixel(texture.width() / 2, texture.height() / 2);
        for (const int y : {0, texture.height() - 2, texture.height() - 1}) {
            for (const int x : {0, texture.width() - 1}) {
                const eng::Color c2 = texture.getPixel(x, y);
                EXPECT_NEAR(c2.r, middle.r, 0.03f) << x << "," << y;
                EXPECT_NEAR(c2.g, middle.g, 0.03f) << x << "," << y;
                EXPECT_NEAR(c2.b, middle.b, 0.03f) << x << "," << y;
                EXPECT_FLOAT_EQ(c2.a, 1.0f) << x << "," << y;
            }
        }
    }
}

// A picture reads back as the colour it was made from whatever matrix and range its file names:
// BT.709 (what our recorder writes), BT.601, full range, and an untagged file, which is read as
// BT.601 like the files recorded before the recorder tagged them.
TEST_F(MediaPlayerTest, PicturesAreReadWithTheMatrixAndRangeTheirFileNames) {
    struct Case {
        const char* name;
        const char* conversion;  // FFmpeg's output options
    };
    const Case cases[] = {
        {"bt709",
         "-vf scale=out_color_matrix=bt709:out_range=tv -colorspace bt709 "
         "-color_primaries bt709 -color_trc bt709 -color_range tv"},
        {"bt601",
         "-vf scale=out_color_matrix=bt601:out_range=tv -colorspace smpte170m "
         "-color_range tv"},
        {"full", "-vf scale=out_color_matrix=bt709:out_range=pc -colorspace bt709 -color_range pc"},
        {"untagged", "-vf scale=out_color_matrix=bt601:out_range=tv"},
    };
    const eng::Color drawn = eng::Color::fromBytes(200, 30, 30);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lossless H.264 in MP4: the tags travel in the stream, as in the files we play.
        const fs::path file = files_->folder / (std::string("colour-") + c.name + ".mp4");
        ffmpeg(std::string("-f lavfi -i \"color=c=0xC81E1E:s=64x32:r=30:d=0.2\" ") + c.conversion +
               " -pix_fmt yuv420p -c:v libx264 -qp 0 \"" + file.string() + "\"");
        heard_.clear();
        openPaused(file);
        const eng::Color seen = player_->currentTexture()->getPixel(32, 16);
        EXPECT_NEAR(seen.r * 255, drawn.r * 255, 3);
        EXPECT_NEAR(seen.g * 255, drawn.g * 255, 3);
        EXPECT_NEAR(seen.b * 255, drawn.b * 255, 3);
    }
}

// Writes a copy of from at to in the background: 60 % at once (the index and some seconds),
// then, once released, the rest in pieces, and says it finished; or, with failEarly, gives up
// after the first part.
class SlowWriter {
  public:
    SlowWriter(const fs::path& from, const fs::path& to, bool failEarly)
        : file_(std::make_shared<eng::media::GrowingFile>()) {
        std::ifstream in(from, std::ios::binary);
        bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        file_->setExpectedBytes(static_cast<std::int64_t>(bytes_.size()));
        std::ofstream(to, std::ios::binary | std::ios::trunc).write(bytes_.data(), 0);
        append(to, 0, firstPart());
        thread_ = std::jthread([this, to, failEarly](std::stop_token stop) {
            while (!released_.load() && !stop.stop_requested()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            if (failEarly) {
                file_->fail("the connection was reset");
                return;
            }
            const std::size_t piece = bytes_.size() / 12 + 1;
            for (std::size_t at = firstPart(); at < bytes_.size() && !stop.stop_requested();
                 at += piece) {
                append(to, at, std::min(piece, bytes_.size() - at));
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
            }
            file_->finish();
        });
    }
    const std::shared_ptr<eng::media::GrowingFile>& file() const { return file_; }
    void release() { released_.store(true); }

  private:
    std::size_t firstPart() const { return bytes_.size() * 6 / 10; }
    void append(const fs::path& to, std::size_t at, std::size_t count) const {
        std::ofstream(to, std::ios::binary | std::ios::app).write(bytes_.data() + at, count);
    }

    std::shared_ptr<eng::media::GrowingFile> file_;
    std::vector<char> bytes_;
    std::atomic<bool> released_{false};
    std::jthread thread_;
};

TEST_F(MediaPlayerTest, AFileStillArrivingBuffersWhereItsDataEndsAndPlaysOnWithoutSkipping) {
    const fs::path arriving = files_->folder / "arriving.mp4";
    SlowWriter writer(files_->five(), arriving, false);
    player_->openGrowing(arriving.string(), writer.file());
    int previous = -1;
    int biggestStep = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The player runs out of the first part, and only then does the rest arrive.
    int stuckFrames = 0;
    while (stuckFrames < 60 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        frame();
        stuckFrames = player_->isPlaying() && player_->isBuffering() ? stuckFrames + 1 : 0;
    }
    ASSERT_EQ(stuckFrames, 60) << "playing and buffering where the data ends";
    const double heldAt = player_->currentTimeMs();
    EXPECT_GT(heldAt, 0);
    EXPECT_LT(heldAt, player_->durationMs() * 0.8);
    EXPECT_NEAR(player_->bufferingProgress(), 0.6f, 0.01f);
    EXPECT_NEAR(player_->bufferedRange(0).endMs, player_->durationMs() * 0.6, 50);
    writer.release();
    while (heardAt(MediaPlayerEvent::FinishedPlaying) == nullptr &&
           heardAt(MediaPlayerEvent::Error) == nullptr &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        frame();
        if (const int now = shown(); now >= 0) {
            biggestStep = std::max(biggestStep, previous >= 0 ? now - previous : 0);
            previous = now;
        }
    }
    ASSERT_NE(heardAt(MediaPlayerEvent::FinishedPlaying), nullptr) << player_->lastError();
    EXPECT_LE(biggestStep, 2) << "the clock held while it waited: no frames passed over";
    EXPECT_EQ(previous, 149) << "the last frame of five seconds";
    EXPECT_FLOAT_EQ(player_->bufferingProgress(), 1.0f);
}

TEST_F(MediaPlayerTest, AFileWithSoundStillArrivingPlaysBeforeItIsCompleteHoldsAndFinishes) {
    eng::audio::AudioEngine::startOffline(kFps);
    MixedSound mixed(driver_->scene());
    const fs::path arriving = files_->folder / "arriving-with-sound.mp4";
    SlowWriter writer(files_->fiveWithSound(), arriving, false);
    player_->openGrowing(arriving.string(), writer.file());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    double lastPosition = 0;
    double biggestClockStep = 0;
    const auto step = [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        frame();
        biggestClockStep = std::max(biggestClockStep, player_->currentTimeMs() - lastPosition);
        lastPosition = player_->currentTimeMs();
    };
    int stuckFrames = 0;
    while (stuckFrames < 60 && std::chrono::steady_clock::now() < deadline) {
        step();
        stuckFrames = player_->isPlaying() && player_->isBuffering() && player_->isStalled()
                          ? stuckFrames + 1
                          : 0;
    }
    ASSERT_EQ(stuckFrames, 60) << "playing, and holding where the data ends";
    ASSERT_NE(heardAt(MediaPlayerEvent::Started), nullptr) << "started before the file was whole";
    const double heldAt = player_->currentTimeMs();
    EXPECT_GT(heldAt, 1000.0);
    EXPECT_LT(heldAt, player_->durationMs() * 0.8);
    const std::vector<double> held = mixed.blockLevels(mixed.frames() - 30 * 1600);
    EXPECT_LT(*std::ranges::max_element(held), 1e-4) << "held: silent, nothing skipped ahead";

    writer.release();
    int previous = -1;
    int biggestStep = 0;
    while (heardAt(MediaPlayerEvent::FinishedPlaying) == nullptr &&
           heardAt(MediaPlayerEvent::Error) == nullptr &&
           std::chrono::steady_clock::now() < deadline) {
        step();
        if (const int now = shown(); now >= 0) {
            biggestStep = std::max(biggestStep, previous >= 0 ? now - previous : 0);
            previous = now;
        }
    }
    ASSERT_NE(heardAt(MediaPlayerEvent::FinishedPlaying), nullptr) << player_->lastError();
    EXPECT_LE(biggestStep, 2) << "no pictures passed over";
    EXPECT_EQ(previous, 149) << "the last frame of five seconds";
    EXPECT_LE(biggestClockStep, kFrameMs + 0.5) << "the clock held, it never jumped";
    EXPECT_NEAR(louderThan(mixed.blockLevels(), 0.05), 5 * kFps, 3)
        << "the five seconds of sound, each once";
}

// A seek back into the part that has arrived, made while the player waits for the rest, plays
// from there with its sound at once: neither decoder stays in its wait for data that is not
// coming yet.
TEST_F(MediaPlayerTest, ASeekBackWhileTheRestOfAFileIsAwaitedPlaysFromThereAtOnce) {
    eng::audio::AudioEngine::startOffline(kFps);
    MixedSound mixed(driver_->scene());
    const fs::path arriving = files_->folder / "seek-while-arriving.mp4";
    SlowWriter writer(files_->fiveWithSound(), arriving, false);  // never released here
    player_->openGrowing(arriving.string(), writer.file());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    const auto step = [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        frame();
    };
    int stuckFrames = 0;
    while (stuckFrames < 30 && std::chrono::steady_clock::now() < deadline) {
        step();
        stuckFrames = player_->isPlaying() && player_->isStalled() ? stuckFrames + 1 : 0;
    }
    ASSERT_EQ(stuckFrames, 30) << "playing, and holding where the data ends";
    const double heldAt = player_->currentTimeMs();
    ASSERT_GT(heldAt, 2000.0);

    player_->seek(1000);
    const std::size_t soundBefore = mixed.frames();
    for (int i = 0; i < 20; ++i) {
        step();
    }
    EXPECT_FALSE(player_->isStalled());
    EXPECT_GT(player_->currentTimeMs(), 1300.0) << "played on from the seek";
    EXPECT_LT(player_->currentTimeMs(), heldAt);
    EXPECT_GT(shown(), 39) << "a picture from after 1.3 s";
    EXPECT_LT(shown(), 70);
    EXPECT_GT(louderThan(mixed.blockLevels(soundBefore), 0.05), 10) << "with its sound";
    EXPECT_EQ(heardAt(MediaPlayerEvent::Error), nullptr) << player_->lastError();
}

TEST_F(MediaPlayerTest, AFileThatStopsArrivingEndsInTheErrorEvent) {
    const fs::path arriving = files_->folder / "cut-off.mp4";
    SlowWriter writer(files_->five(), arriving, true);
    eng::Log::Capture log;
    player_->openGrowing(arriving.string(), writer.file());
    writer.release();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (heardAt(MediaPlayerEvent::Error) == nullptr &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        frame();
    }
    const Heard* error = heardAt(MediaPlayerEvent::Error);
    ASSERT_NE(error, nullptr);
    EXPECT_NE(error->error.find("stopped arriving: the connection was reset"), std::string::npos)
        << error->error;
    EXPECT_TRUE(log.contains(eng::Log::Level::Error, "cut-off.mp4"));
    EXPECT_EQ(heardAt(MediaPlayerEvent::FinishedPlaying), nullptr);
}

TEST_F(MediaPlayerTest, PlaybackFollowsTheGameClockAndFinishesAtTheEnd) {
    player_->open(files_->five().string());
    ASSERT_TRUE(runUntilHeard(MediaPlayerEvent::Started));
    const float started = heardAt(MediaPlayerEvent::Started)->gameTime;
    frames(2 * kFps);
    EXPECT_NEAR(shown(), 2 * kFps, 1) << "two seconds in";
    EXPECT_NEAR(player_->currentTimeMs(), 2000.0, kFrameMs + 0.5);

    ASSERT_TRUE(runUntilHeard(MediaPlayerEvent::FinishedPlaying, 10 * kFps));
    EXPECT_NEAR(heardAt(MediaPlayerEvent::FinishedPlaying)->gameTime - started, 5.0,
                1.0 / kFps + 1e-4);
    EXPECT_FALSE(player_->isPlaying());
    EXPECT_NEAR(player_->currentTimeMs(), 5000.0, 0.01);
    EXPECT_EQ(shown(), 5 * kFps - 1) << "the last frame stays";

    // Playing after the end starts again from the beginning.
    heard_.clear();
    player_->play();
    frames(3);
    EXPECT_EQ(events(), std::vector{MediaPlayerEvent::Started});
    EXPECT_TRUE(player_->isPlaying());
    EXPECT_LE(shown(), 3);
    EXPECT_LT(player_->currentTimeMs(), 4 * kFrameMs);
}

TEST_F(MediaPlayerTest, PauseHoldsTheFrameAndTheTimeAndRewindGoesBackPaused) {
    player_->open(files_->twelve().string());
    ASSERT_TRUE(runUntilHeard(MediaPlayerEvent::Started));
    frames(kFps);
    player_->pause();
    const double heldTime = player_->currentTimeMs();
    const int heldFrame = shown();
    EXPECT_NEAR(heldFrame, kFps, 1);
    frames(kFps);
    EXPECT_FALSE(player_->isPlaying());
    EXPECT_EQ(player_->currentTimeMs(), heldTime);
    EXPECT_EQ(shown(), heldFrame);

    player_->play();
    frames(kFps);
    EXPECT_NEAR(player_->currentTimeMs(), heldTime + 1000.0, kFrameMs + 0.5) << "resumed";
    EXPECT_NEAR(shown(), heldFrame + kFps, 1);

    player_->stop();
    frames(5);
    EXPECT_FALSE(player_->isPlaying());
    EXPECT_NEAR(shown(), heldFrame + kFps, 1) << "stop keeps the picture";

    player_->play();
    player_->gameObject().setActive(false);
    EXPECT_FALSE(player_->isPlaying()) << "an inactive player pauses";
    player_->gameObject().setActive(true);

    player_->rewind();
    frame();
    EXPECT_FALSE(player_->isPlaying());
    EXPECT_EQ(player_->currentTimeMs(), 0.0);
    EXPECT_EQ(shown(), 0);
}

TEST_F(MediaPlayerTest, TheSoundOfTheFileReachesTheMixerAndLeadsThePicture) {
    eng::audio::AudioEngine::startOffline(kFps);
    auto& listener = eng::Object::create("Listener", &driver_->scene().root())
                         .addComponent<eng::audio::AudioListener>();
    std::vector<double> levels;  // RMS of every mixed block
    std::mutex levelsMutex;
    listener.addTap([&](const eng::audio::AudioListener::Block& block) {
        double sum = 0;
        for (float v : block.interleaved) {
            sum += static_cast<double>(v) * v;
        }
        std::lock_guard lock(levelsMutex);
        levels.push_back(std::sqrt(sum / std::max<std::size_t>(1, block.interleaved.size())));
    });

    player_->open(files_->withSound().string());
    ASSERT_TRUE(runUntilHeard(MediaPlayerEvent::Started));
    const std::size_t startBlock = levels.size();
    for (int i = 0; i < kFps; ++i) {
        frame();
    }
    {
        std::lock_guard lock(levelsMutex);
        ASSERT_GE(levels.size(), startBlock + kFps);
        // ffmpeg's sine source is at 1/8 of full scale: RMS 0.088.
        for (std::size_t i = startBlock + 2; i < levels.size(); ++i) {
            EXPECT_GT(levels[i], 0.05) << "block " << i << " is silent";
        }
    }
    // The picture follows the mixed sound: one second of it, one second of frames.
    EXPECT_NEAR(player_->currentTimeMs(), 1000.0, 2 * kFrameMs);
    EXPECT_NEAR(shown(), kFps, 2);

    // A seek while playing moves the sound with the picture.
    player_->seek(2000);
    frames(10);
    EXPECT_TRUE(player_->isPlaying());
    EXPECT_NEAR(player_->currentTimeMs(), 2000.0 + 10 * kFrameMs, 2 * kFrameMs);
    EXPECT_NEAR(shown(), 2 * kFps + 10, 2);
    // The frame's picture follows the sound mixed before the frame; the frame's own block is
    // mixed after it.
    const double soundSeconds =
        static_cast<double>(player_->getComponent<eng::audio::AudioSource>()->time());
    EXPECT_NEAR(soundSeconds - player_->currentTimeMs() / 1000.0, 1.0 / kFps, 1e-3);

    player_->pause();
    frame();
    frame();
    {
        std::lock_guard lock(levelsMutex);
        EXPECT_LT(levels.back(), 1e-4) << "paused: silent";
    }
    player_->play();
    ASSERT_TRUE(runUntilHeard(MediaPlayerEvent::FinishedPlaying, 5 * kFps));
    EXPECT_NEAR(player_->currentTimeMs(), 3000.0, 2 * kFrameMs);
    EXPECT_FALSE(player_->getComponent<eng::audio::AudioSource>()->isPlaying());
}

TEST_F(MediaPlayerTest, TheSoundMixedIsTheFilesFromTheStartAndAfterEverySeekOnEveryRun) {
    eng::audio::AudioEngine::startOffline(kFps);
    MixedSound mixed(driver_->scene());
    const int rate = eng::audio::AudioEngine::mixer().format().sampleRate;
    auto& player = *player_;
    const auto soundTimeMs = [&] {
        return 1000.0 * player.getComponent<eng::audio::AudioSource>()->time();
    };
    struct Case {
        const char* what;
        std::function<double()> act;  // between frames; returns the time the sound goes on from
    };
    const std::vector<Case> cases = {
        {"from the start",
         [&] {
             player.play();
             return 0.0;
         }},
        {"a seek forward while playing",
         [&] {
             player.seek(1250);
             return 1250.0;
         }},
        {"a seek back while playing",
         [&] {
             player.seek(300);
             return 300.0;
         }},
        {"paused and played on",
         [&] {
             player.pause();
             frames(5);
             player.play();
             return soundTimeMs();
         }},
        {"a seek while paused, then play",
         [&] {
             player.pause();
             player.seek(2620);
             frames(3);
             player.play();
             return 2620.0;
         }},
        {"play again after the end",
         [&] {
             player.seek(4800);
             if (!runUntilHeard(MediaPlayerEvent::FinishedPlaying, 2 * kFps)) {
                 ADD_FAILURE() << "no end";
             }
             player.play();
             return 0.0;
         }},
    };
    constexpr int kHeardFrames = 36;  // 1.2 s: two or three beeps
    std::vector<std::vector<float>> runs;
    for (int run = 0; run < 2; ++run) {
        heard_.clear();
        openPaused(files_->beeping());
        std::vector<float> all;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", run " + std::to_string(run + 1));
            const double fromMs = c.act();
            const std::size_t start = mixed.frames();
            frames(kHeardFrames);
            const std::vector<float> sound = mixed.since(start);
            ASSERT_EQ(sound.size(), static_cast<std::size_t>(kHeardFrames * rate / kFps));
            std::vector<double> expected;
            for (double beep = std::ceil(fromMs / 500.0) * 500.0;
                 beep - fromMs < 1000.0 * kHeardFrames / kFps - 100.0; beep += 500.0) {
                expected.push_back(beep - fromMs);
            }
            const std::vector<double> onsets = beepOnsetsMs(sound, rate);
            ASSERT_EQ(onsets.size(), expected.size()) << "from " << fromMs << " ms";
            for (std::size_t i = 0; i < onsets.size(); ++i) {
                EXPECT_NEAR(onsets[i], expected[i], kFrameMs) << "beep " << i << " from " << fromMs;
                const auto at = static_cast<std::size_t>(onsets[i] * rate / 1000.0);
                // The beep is the file's: half of full scale for 0.1 s, then silence. Mono
                // reaches each channel 3 dB down (FFmpeg's centre mix): RMS 0.5 / 2 = 0.25.
                EXPECT_NEAR(rms(sound, at + rate / 200, at + rate / 12), 0.25, 0.03);
                EXPECT_LT(rms(sound, at + rate / 6, at + rate * 4 / 10), 0.01);
            }
            all.insert(all.end(), sound.begin(), sound.end());
        }
        runs.push_back(std::move(all));
    }
    EXPECT_TRUE(runs[0] == runs[1]) << "the offline mix is the same on every run";
}

TEST_F(MediaPlayerTest, PlaybackEndsWithTheLongerOfPictureAndSound) {
    eng::audio::AudioEngine::startOffline(kFps);
    MixedSound mixed(driver_->scene());
    struct Case {
        const char* file;
        int pictureFrames;
        double soundSeconds;
        double endSeconds;
    };
    const Case cases[] = {
        {"short-sound.mp4", 90, 1.5, 3.0},
        {"long-sound.mp4", 60, 3.0, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        heard_.clear();
        player_->open((files_->folder / c.file).string());
        ASSERT_TRUE(runUntilHeard(MediaPlayerEvent::Started));
        const float started = heardAt(MediaPlayerEvent::Started)->gameTime;
        const std::size_t start = mixed.frames();
        ASSERT_TRUE(runUntilHeard(MediaPlayerEvent::FinishedPlaying, 5 * kFps));
        EXPECT_NEAR(heardAt(MediaPlayerEvent::FinishedPlaying)->gameTime - started, c.endSeconds,
                    2.0 / kFps);
        EXPECT_EQ(shown(), c.pictureFrames - 1) << "the last picture stays";
        EXPECT_NEAR(louderThan(mixed.blockLevels(start), 0.05), c.soundSeconds * kFps, 2)
            << "the whole sound, once";
    }
}

TEST_F(MediaPlayerTest, TheSoundHeldInMemoryIsTheSameFewSecondsHoweverLongTheFile) {
    eng::audio::AudioEngine::startOffline(kFps);
    const fs::path minute = files_->folder / "minute.mp4";
    ffmpeg("-f lavfi -i \"color=c=gray:s=32x32:r=10:d=60\" -f lavfi -i \"" + tone(60) +
           "\" -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -movflags +faststart \"" +
           minute.string() + "\"");
    const int rate = eng::audio::AudioEngine::mixer().format().sampleRate;
    std::vector<std::int64_t> capacities;
    for (const fs::path& file : {files_->withSound(), minute}) {
        SCOPED_TRACE(file.filename().string());
        heard_.clear();
        player_->open(file.string());
        ASSERT_TRUE(runUntilHeard(MediaPlayerEvent::Started));
        frames(kFps);
        player_->seek(std::min(player_->durationMs() - 1000.0, 50000.0));
        frames(10);
        const auto* source = player_->getComponent<eng::audio::AudioSource>();
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->clip(), nullptr) << "no clip of the whole sound";
        const auto stream = source->stream();
        ASSERT_NE(stream, nullptr);
        capacities.push_back(stream->capacityFrames());
        EXPECT_LE(stream->capacityFrames(), 2 * rate) << "at most two seconds ahead";
        // The decoder fills the stream and stops there, however much sound the file has left.
        player_->pause();
        frame();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (stream->room() > 0 && !stream->ended() &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_LE(stream->available(), stream->capacityFrames());
        EXPECT_TRUE(stream->room() == 0 || stream->ended());
    }
    EXPECT_EQ(capacities[0], capacities[1]);
}

TEST_F(MediaPlayerTest, SoundCutShortAheadOfThePictureEndsInTheErrorEvent) {
    eng::audio::AudioEngine::startOffline(kFps);
    struct Case {
        const char* file;
        double seekMs;  // while paused; negative: play from the start
        const char* why;
    };
    const Case cases[] = {
        {"sound-cut-at-70.mp4", 2500,
         "paused at 2.5 s the picture's decoder stops a few frames on; the sound's reads on to "
         "4 s, past the cut near 3.5 s"},
        {"sound-cut-at-60.mp4", -1,
         "playing from the start, the sound's decoder, 1.5 s ahead, reaches the cut near 3 s "
         "first"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        heard_.clear();
        eng::Log::Capture log;
        openPaused(files_->folder / c.file);
        if (c.seekMs >= 0) {
            player_->seek(c.seekMs);
            ASSERT_TRUE(
                runUntilHeardWithin(MediaPlayerEvent::Error, std::chrono::milliseconds(10000)));
        } else {
            player_->play();
            ASSERT_TRUE(runUntilHeard(MediaPlayerEvent::Error, 3 * kFps));
        }
        const std::string& error = heardAt(MediaPlayerEvent::Error)->error;
        EXPECT_NE(error.find(c.file), std::string::npos) << error;
        EXPECT_NE(error.find("cut short"), std::string::npos) << error;
        EXPECT_NE(error.find("sound"), std::string::npos) << error;
        EXPECT_TRUE(log.contains(eng::Log::Level::Error, c.file));
        EXPECT_EQ(heardAt(MediaPlayerEvent::FinishedPlaying), nullptr);
        EXPECT_FALSE(player_->currentTexture());
    }
}

TEST_F(MediaPlayerTest, FilesThatCannotBePlayedEndInTheErrorEventAndALogLine) {
    struct Case {
        std::string file;
        std::string reason;  // a part of the message
    };
    const std::vector<Case> cases = {
        {"garbage.mp4", "garbage.mp4"},
        {"notes.mp4", "notes.mp4"},
        {"empty.mp4", "empty.mp4"},
        {"missing.mp4", "cannot be opened"},
        {"pipe.mp4", "not a file"},
        {"", "not a file"},  // the folder
        {"sound-only.m4a", "has no video stream"},
        {"cut.mp4", "cut short"},
        {"cut-between-pictures.mp4", "cut short (its pictures end at"},
        {"cut-moov-at-end.mp4", "cut-moov-at-end.mp4"},
        {"unknown-sound.mp4", "has a sound stream that no decoder reads"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        heard_.clear();
        eng::Log::Capture log;
        player_->open((files_->folder / c.file).string());
        ASSERT_TRUE(runUntilHeard(MediaPlayerEvent::Error, 30 * kFps));
        const Heard* error = heardAt(MediaPlayerEvent::Error);
        EXPECT_NE(error->error.find(c.reason), std::string::npos) << error->error;
        EXPECT_EQ(player_->lastError(), error->error);
        EXPECT_TRUE(log.contains(eng::Log::Level::Error, c.file));
        EXPECT_EQ(heard_.back().event, MediaPlayerEvent::Error) << "nothing after the error";
        EXPECT_EQ(heardAt(MediaPlayerEvent::FinishedPlaying), nullptr);
        EXPECT_FALSE(player_->isPlaying());
        EXPECT_FALSE(player_->currentTexture());
        frames(3);
        EXPECT_EQ(heard_.back().event, MediaPlayerEvent::Error) << "reported once";
    }

    heard_.clear();
    player_->open("relative/clip.mp4");
    frame();
    ASSERT_EQ(events(), std::vector{MediaPlayerEvent::Error});
    EXPECT_NE(heard_[0].error.find("not absolute"), std::string::npos);

    // The player still plays a good file after all that.
    heard_.clear();
    player_->open(files_->five().string());
    EXPECT_TRUE(runUntilHeard(MediaPlayerEvent::Started));
}

TEST_F(MediaPlayerTest, ClosingOrDestroyingWhileTheWorkerDecodesLetsGoOfEverything) {
    player_->open(files_->twelve().string());
    player_->close();
    frames(3);
    EXPECT_TRUE(heard_.empty()) << "a closed file reports nothing";
    EXPECT_FALSE(player_->currentTexture());

    player_->open(files_->twelve().string());
    ASSERT_TRUE(runUntilHeard(MediaPlayerEvent::Started));
    frames(5);  // the worker is now waiting on a full queue
    player_->close();
    EXPECT_FALSE(player_->isPlaying());
    EXPECT_FALSE(player_->currentTexture());
    EXPECT_EQ(player_->durationMs(), 0.0);

    player_->open(files_->withSound().string());
    frames(2);
    eng::destroyImmediate(player_->gameObject());
    frames(2);
}

}  // namespace
