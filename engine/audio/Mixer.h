#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <unordered_map>
#include <vector>

namespace eng::audio {

class SoundStream;

// Sums every playing voice into the output. It has two sides:
//  - the main thread starts, stops and adjusts voices; its commands are collected during the
//    frame and handed over together by submit(), so everything done in one frame takes effect
//    at the same output sample;
//  - the mixing side (the audio device's thread, or the main thread in the headless host) calls
//    mix() for each block. It reads only its own voice state and the handed-over commands, so a
//    busy main thread never makes it wait. Its progress (positions, ends of clips) comes back to
//    the main thread through collect().
// A voice plays either samples held whole in memory (a clip) or a SoundStream that a decoder
// fills while it plays; a stream that runs dry plays silence there and holds its position.
// Both hand-overs are brief swaps under a mutex. The mixing side also keeps the recent output for
// the spectrum and hands every block to the taps.
class Mixer {
  public:
    using VoiceId = std::uint32_t;
    using Samples = std::vector<float>;

    struct Format {
        int sampleRate = 48000;
        int channels = 2;
    };

    struct VoiceParams {
        float volume = 1.0f;
        bool loop = false;
        bool mute = false;
    };

    // A block of mixed output as a tap sees it.
    struct Block {
        std::span<const float> interleaved;  // frames x channels
        int channels = 2;
        int sampleRate = 48000;
        double timestamp = 0.0;  // seconds of output stream time at the block's first sample
    };
    using Tap = std::function<void(const Block&)>;
    using TapId = std::uint64_t;

    // Longest span of output kept for the spectrum: one window of the largest spectrum (8192
    // bins), and the longest block one frame can analyse (341 ms at 48 kHz).
    static constexpr int kHistoryFrames = 16384;

    explicit Mixer(Format format);
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    const Format& format() const { return format_; }

    // ---- main thread ------------------------------------------------------------------------
    VoiceId createVoice();
    void releaseVoice(VoiceId id);
    // Starts (or restarts) the voice at startFrame of the samples.
    void play(VoiceId id, std::shared_ptr<const Samples> samples, int channels,
              std::int64_t startFrame, const VoiceParams& params);
    // Starts (or restarts) the voice on a stream, at the stream's start frame (a stream is read
    // once, by one voice: one partly played goes on where it stopped). The voice's position
    // counts frames of the stream's source; it cannot seek (a seek is a new stream) and does not
    // loop; it ends once the stream has been drained.
    void playStream(VoiceId id, std::shared_ptr<SoundStream> stream, const VoiceParams& params);
    void stop(VoiceId id);
    void pause(VoiceId id);
    void resume(VoiceId id);
    void seek(VoiceId id, std::int64_t frame);
    void setParams(VoiceId id, const VoiceParams& params);

    // True from play() until stop(), pause() or the mixed end of a non-looping clip or stream.
    bool isPlaying(VoiceId id) const;
    bool isPaused(VoiceId id) const;
    // Frames into the samples: what has been mixed, or what the last command asked for while
    // the mixing side has not applied it yet.
    std::int64_t position(VoiceId id) const;

    // Hands this frame's commands to the mixing side.
    void submit();
    // Takes the mixing side's latest progress; also releases sample buffers it let go of.
    void collect();

    // ---- mixing side -------------------------------------------------------------------------
    // Renders frames of output into out (frames x channels). Applies submitted commands first.
    void mix(float* out, int frames);

    // ---- any thread ---------------------------------------------------------------------------
    // The most recent count frames of one output channel, oldest first (zeros before the start).
    void copyRecent(int channel, int count, float* out) const;
    // Frames mixed since the mixer was made.
    std::int64_t framesMixed() const { return framesMixed_.load(std::memory_order_acquire); }

    // Taps run on the mixing side after each block. removeTap() returns only once the tap is no
    // longer running, so its owner may go away right after.
    TapId addTap(Tap tap);
    void removeTap(TapId id);

  private:
    enum class CommandKind { Play, Stop, Pause, Resume, Seek, Params, Release };

    struct Command {
        CommandKind kind = CommandKind::Stop;
        VoiceId id = 0;
        std::uint64_t sequence = 0;
        std::shared_ptr<const Samples> samples;
        std::shared_ptr<SoundStream> stream;
        int channels = 0;
        std::int64_t frame = 0;
        VoiceParams params;
    };

    // What the mixing side reports per voice after a block.
    struct Progress {
        VoiceId id = 0;
        std::uint64_t appliedSequence = 0;
        std::int64_t position = 0;
        bool finished = false;  // reached the end of a non-looping clip since it was started
    };

    // The main thread's view of one voice.
    struct MainVoice {
        bool playing = false;
        bool paused = false;
        std::uint64_t lastPlaySequence = 0;
        std::uint64_t lastPositionSequence = 0;  // last command that set the position
        std::int64_t requestedPosition = 0;
        Progress progress;
    };

    // The mixing side's state of one voice.
    struct Voice {
        VoiceId id = 0;
        std::shared_ptr<const Samples> samples;
        std::shared_ptr<SoundStream> stream;  // instead of samples
        int channels = 0;
        std::int64_t frames = 0;
        std::int64_t position = 0;
        bool active = false;
        bool paused = false;
        bool finished = false;
        VoiceParams params;
        std::uint64_t appliedSequence = 0;
    };

    struct TapEntry {
        TapId id = 0;
        Tap tap;
    };

    static Command makeCommand(CommandKind kind, VoiceId id);
    std::uint64_t push(Command command);
    // Queues a Play command for the voice and marks it playing from the command's frame.
    void startPlaying(MainVoice& voice, Command command);
    MainVoice* mainVoice(VoiceId id);
    const MainVoice* mainVoice(VoiceId id) const;
    void applyCommands();
    void apply(Command& command);
    Voice* voice(VoiceId id);
    // Buffers and streams the mixing side lets go of are freed on the main thread.
    using Retired = std::shared_ptr<const void>;
    void retire(Retired held);
    void mixVoice(Voice& voice, float* out, int frames) const;
    void mixStream(Voice& voice, float* out, int frames) const;
    void record(const float* out, int frames);
    void runTaps(const float* out, int frames, std::int64_t firstFrame);
    void publishProgress();

    Format format_;

    // main thread
    VoiceId lastVoiceId_ = 0;
    std::uint64_t lastSequence_ = 0;
    std::unordered_map<VoiceId, MainVoice> mainVoices_;
    std::vector<Command> pending_;

    // hand-over of commands
    std::mutex inboxMutex_;
    std::vector<Command> inbox_;

    // mixing side
    std::vector<Command> working_;
    std::vector<Voice> voices_;
    std::vector<Retired> retiredHere_;

    // hand-over of progress
    std::mutex progressMutex_;
    std::vector<Progress> published_;
    std::vector<Retired> retired_;
    std::vector<Progress> collected_;  // main thread scratch
    // Main thread scratch: the buffers taken from retired_, freed after the lock. It trades
    // places with retired_ every collect, so both keep their capacity and a frame allocates
    // nothing.
    std::vector<Retired> released_;

    // recent output, one ring per channel
    mutable std::mutex historyMutex_;
    std::vector<float> history_;  // channels x kHistoryFrames, planar
    std::int64_t historyEnd_ = 0;
    std::atomic<std::int64_t> framesMixed_{0};

    std::recursive_mutex tapMutex_;
    std::vector<TapEntry> taps_;
    TapId lastTapId_ = 0;
    std::thread::id tapThread_;
};

}  // namespace eng::audio
