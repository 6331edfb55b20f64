#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/SoundStream.h"
#include "engine/audio/offline/OfflineBackend.h"

namespace {

using audio_test::OfflineAudio;
using audio_test::stereoClip;
using eng::audio::AudioClip;

// Distinct values per frame and channel, so any offset or swap shows.
std::shared_ptr<AudioClip> ramp(const std::string& name, int frames, float scale) {
    return stereoClip(name, frames, [scale](int i) {
        return std::pair{scale * static_cast<float>(i % 1000) / 1000.0f,
                         -scale * static_cast<float>(i % 777) / 777.0f};
    });
}

float clipSample(const AudioClip& clip, std::int64_t frame, int channel) {
    return (*clip.data())[static_cast<std::size_t>(frame * 2 + channel)];
}

using OfflineMixing = OfflineAudio;

TEST_F(OfflineMixing, SourcesStartedInOneFrameSumSampleExactly) {
    start(30);
    auto a = ramp("a", 48000, 0.4f);
    auto b = ramp("b", 10000, 0.3f);
    auto& first = source("A", a);
    auto& second = source("B", b);
    frame();  // some silence first
    first.Play();
    second.Play();
    frame();
    frame();
    ASSERT_EQ(blocks_.size(), 3u);
    EXPECT_EQ(blocks_[0], std::vector<float>(3200, 0.0f));
    for (int block = 1; block <= 2; ++block) {
        for (int f = 0; f < 1600; ++f) {
            const std::int64_t k = (block - 1) * 1600 + f;
            for (int c = 0; c < 2; ++c) {
                ASSERT_EQ(
                    blocks_[static_cast<std::size_t>(block)][static_cast<std::size_t>(f * 2 + c)],
                    clipSample(*a, k, c) + clipSample(*b, k, c))
                    << "block " << block << " frame " << f;
            }
        }
    }
    EXPECT_EQ(first.timeSamples(), 3200);
    EXPECT_FLOAT_EQ(first.time(), 3200.0f / 48000.0f);
}

TEST_F(OfflineMixing, StopSilencesTheNextBlockAndPlayRestartsFromTheStart) {
    start(30);
    auto clip = ramp("song", 48000, 0.5f);
    auto& song = source("Song", clip);
    song.Play();
    frame();
    frame();
    song.Stop();
    EXPECT_FALSE(song.isPlaying());
    EXPECT_EQ(song.timeSamples(), 0);
    frame();
    EXPECT_EQ(lastBlock(), std::vector<float>(3200, 0.0f));

    song.Play();
    frame();
    EXPECT_EQ(lastBlock()[2], clipSample(*clip, 1, 0));
    // Play while playing starts over as well
    song.Play();
    frame();
    EXPECT_EQ(lastBlock()[0], clipSample(*clip, 0, 0));
    EXPECT_EQ(lastBlock()[3199], clipSample(*clip, 1599, 1));
}

TEST_F(OfflineMixing, PauseKeepsThePositionAndUnpauseContinues) {
    start(30);
    auto clip = ramp("song", 48000, 0.5f);
    auto& song = source("Song", clip);
    song.Play();
    frame();
    frame();
    song.Pause();
    EXPECT_FALSE(song.isPlaying());
    frame();
    EXPECT_EQ(lastBlock(), std::vector<float>(3200, 0.0f));
    EXPECT_EQ(song.timeSamples(), 3200);
    song.UnPause();
    EXPECT_TRUE(song.isPlaying());
    frame();
    EXPECT_EQ(lastBlock()[0], clipSample(*clip, 3200, 0));
    EXPECT_EQ(song.timeSamples(), 4800);
}

TEST_F(OfflineMixing, VolumeScalesAndMuteSilencesWithoutStoppingTime) {
    start(30);
    auto clip = ramp("song", 48000, 0.8f);
    auto& song = source("Song", clip);
    song.setVolume(0.5f);
    song.Play();
    frame();
    for (int i = 0; i < 3200; ++i) {
        ASSERT_EQ(lastBlock()[static_cast<std::size_t>(i)],
                  0.5f * (*clip->data())[static_cast<std::size_t>(i)]);
    }
    song.setMute(true);
    frame();
    EXPECT_EQ(lastBlock(), std::vector<float>(3200, 0.0f));
    EXPECT_EQ(song.timeSamples(), 3200);
    EXPECT_TRUE(song.isPlaying());
    song.setVolume(7.0f);
    EXPECT_EQ(song.volume(), 1.0f);
}

// Position and the end of the song come from what was mixed: a one-second clip at 30 fps ends
// in exactly the 30th frame, and a looping one wraps inside a block.
TEST_F(OfflineMixing, EndOfClipAndLoopFollowTheMixedSamples) {
    start(30);
    auto& song = source("Song", ramp("second", 48000, 0.5f));
    song.Play();
    EXPECT_TRUE(song.isPlaying());
    EXPECT_EQ(song.timeSamples(), 0);
    for (int f = 1; f < 30; ++f) {
        frame();
        ASSERT_TRUE(song.isPlaying()) << f;
        ASSERT_EQ(song.timeSamples(), f * 1600);
    }
    frame();
    EXPECT_FALSE(song.isPlaying());
    EXPECT_NE(lastBlock()[3199], 0.0f);  // the last sample was still in this block

    auto shortClip = ramp("short", 1000, 0.5f);
    auto& loop = source("Loop", shortClip);
    loop.setLoop(true);
    loop.Play();
    frame();
    EXPECT_TRUE(loop.isPlaying());
    EXPECT_EQ(lastBlock()[999 * 2], clipSample(*shortClip, 999, 0));
    EXPECT_EQ(lastBlock()[1000 * 2], clipSample(*shortClip, 0, 0));
    EXPECT_EQ(loop.timeSamples(), 600);
}

TEST_F(OfflineMixing, SeekingAndDestroyedOrMissingClips) {
    start(30);
    auto clip = ramp("song", 48000, 0.5f);
    auto& song = source("Song", clip);
    song.Play();
    song.setTime(0.5f);
    EXPECT_EQ(song.timeSamples(), 24000);  // asked for, not yet mixed
    frame();
    EXPECT_EQ(lastBlock()[0], clipSample(*clip, 24000, 0));
    EXPECT_EQ(song.timeSamples(), 25600);

    clip->destroy();
    frame();  // its Update notices and stops it
    EXPECT_FALSE(song.isPlaying());
    frame();
    EXPECT_EQ(lastBlock(), std::vector<float>(3200, 0.0f));

    auto& empty = source("Empty", nullptr);
    empty.Play();
    EXPECT_FALSE(empty.isPlaying());
}

TEST_F(OfflineMixing, PlayOnAwakeStartsWhenEnabledAndDisablingStops) {
    start(30);
    auto& object = eng::Object::create("Music", &scene_->root());
    object.setActive(false);
    auto& music = object.addComponent<eng::audio::AudioSource>();
    music.setClip(ramp("song", 48000, 0.5f));
    object.setActive(true);
    EXPECT_TRUE(music.isPlaying());
    frame();
    object.setActive(false);
    EXPECT_FALSE(music.isPlaying());
}

TEST_F(OfflineMixing, MonoClipsPlayOnBothChannels) {
    start(30);
    auto mono = AudioClip::create("mono", std::vector<float>(4800, 0.25f), 1, 48000);
    source("Mono", mono).Play();
    frame();
    EXPECT_EQ(lastBlock(), std::vector<float>(3200, 0.25f));
}

TEST_F(OfflineMixing, TapTimestampsCountOutputSamples) {
    start(30);
    for (int f = 0; f < 4; ++f) {
        frame();
    }
    EXPECT_EQ(timestamps_,
              (std::vector<double>{0.0, 1600 / 48000.0, 3200 / 48000.0, 4800 / 48000.0}));
}

// Rates that do not divide by the frame rate carry the remainder: no block differs from its
// neighbours by more than one sample and a second of frames is exactly a second of samples.
// Frame k of the streamed test signal, per channel.
float streamed(std::int64_t k, int channel) {
    return (channel == 0 ? 0.25f : -0.5f) * static_cast<float>(k % 997) / 997.0f;
}

void writeStreamed(eng::audio::SoundStream& stream, std::int64_t from, std::int64_t count) {
    std::vector<float> samples;
    for (std::int64_t k = from; k < from + count; ++k) {
        samples.push_back(streamed(k, 0));
        samples.push_back(streamed(k, 1));
    }
    ASSERT_EQ(stream.write(samples.data(), count), count);
}

TEST_F(OfflineMixing, AStreamPlaysWhatIsWrittenHoldsWhereItRunsDryAndEndsOnceDrained) {
    start(30);
    // Smaller than two blocks, so reading and writing wrap around the ring.
    auto stream = std::make_shared<eng::audio::SoundStream>(2, 48000, 2500, 4800);
    auto& voice = source("Stream", nullptr);
    voice.setStream(stream);
    writeStreamed(*stream, 0, 2000);
    voice.Play();
    EXPECT_EQ(voice.timeSamples(), 4800) << "a stream starts at its own start frame";

    // Frames of the stream mixed into each block: the rest of a block that runs dry is silent.
    struct Step {
        std::int64_t writeFrom, writeCount;  // written before the block
        std::int64_t firstFrame, frames;
    };
    const Step steps[] = {
        {0, 0, 0, 1600},           // from the start
        {0, 0, 1600, 400},         // runs dry after 400
        {2000, 1000, 2000, 1000},  // more arrives, across the ring's end
        {0, 0, 3000, 0},           // dry: silence, the position holds
    };
    std::int64_t position = 4800;
    for (const Step& step : steps) {
        if (step.writeCount > 0) {
            writeStreamed(*stream, step.writeFrom, step.writeCount);
        }
        frame();
        position += step.frames;
        const std::vector<float>& block = lastBlock();
        for (int f = 0; f < 1600; ++f) {
            for (int c = 0; c < 2; ++c) {
                const float expected = f < step.frames ? streamed(step.firstFrame + f, c) : 0.0f;
                ASSERT_EQ(block[static_cast<std::size_t>(f * 2 + c)], expected)
                    << "stream frame " << step.firstFrame + f;
            }
        }
        EXPECT_EQ(voice.timeSamples(), position);
        EXPECT_TRUE(voice.isPlaying()) << "a stream that ran dry waits for more";
    }

    EXPECT_EQ(stream->room(), 2500);
    std::vector<float> tooMuch(2 * 3000, 0.1f);
    EXPECT_EQ(stream->write(tooMuch.data(), 3000), 2500) << "a full ring takes no more";
    stream->end();
    frame();
    EXPECT_TRUE(voice.isPlaying()) << "what was written before the end still plays";
    frame();
    EXPECT_FALSE(voice.isPlaying()) << "drained after the end";
    EXPECT_EQ(lastBlock()[2 * 900], 0.0f);
}

TEST(OfflineBackend, FrameSizesCarryTheFractionalRemainder) {
    struct Case {
        int rate;
        int fps;
        int smallest;
    };
    const Case cases[] = {{48000, 30, 1600}, {48000, 60, 800}, {44100, 24, 1837},
                          {44100, 30, 1470}, {48000, 7, 6857}, {22050, 60, 367}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz at " + std::to_string(c.fps) + " fps");
        eng::audio::Mixer mixer({c.rate, 2});
        eng::audio::OfflineBackend backend(c.rate, 2, c.fps);
        std::int64_t total = 0;
        for (int f = 0; f < 3 * c.fps; ++f) {
            const int n = backend.nextFrameSamples();
            ASSERT_GE(n, c.smallest);
            ASSERT_LE(n, c.smallest + 1);
            total += n;
            backend.endFrame(mixer);
        }
        EXPECT_EQ(total, 3 * c.rate);
        EXPECT_EQ(mixer.framesMixed(), 3 * c.rate);
    }
}

}  // namespace
