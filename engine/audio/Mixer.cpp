#include "engine/audio/Mixer.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "engine/audio/SoundStream.h"

namespace eng::audio {
namespace {

// Voices and released buffers the mixing side can track without allocating.
constexpr std::size_t kReservedVoices = 256;

void addScaled(const float* source, int sourceChannels, float* out, int outChannels,
               std::int64_t frames, float gain) {
    if (sourceChannels == outChannels) {
        const std::int64_t count = frames * outChannels;
        for (std::int64_t i = 0; i < count; ++i) {
            out[i] += gain * source[i];
        }
    } else if (sourceChannels == 1) {
        for (std::int64_t f = 0; f < frames; ++f) {
            const float value = gain * source[f];
            for (int c = 0; c < outChannels; ++c) {
                out[f * outChannels + c] += value;
            }
        }
    } else if (outChannels == 1) {
        const float average = gain / static_cast<float>(sourceChannels);
        for (std::int64_t f = 0; f < frames; ++f) {
            float sum = 0.0f;
            for (int c = 0; c < sourceChannels; ++c) {
                sum += source[f * sourceChannels + c];
            }
            out[f] += average * sum;
        }
    } else {
        for (std::int64_t f = 0; f < frames; ++f) {
            for (int c = 0; c < outChannels; ++c) {
                out[f * outChannels + c] +=
                    gain * source[f * sourceChannels + std::min(c, sourceChannels - 1)];
            }
        }
    }
}

}  // namespace

Mixer::Mixer(Format format)
    : format_(format), history_(static_cast<std::size_t>(format.channels) * kHistoryFrames, 0.0f) {
    voices_.reserve(kReservedVoices);
    published_.reserve(kReservedVoices);
    retiredHere_.reserve(kReservedVoices);
    retired_.reserve(kReservedVoices);
    released_.reserve(kReservedVoices);
}

Mixer::~Mixer() = default;

// ---- main thread ----------------------------------------------------------------------------

Mixer::VoiceId Mixer::createVoice() {
    const VoiceId id = ++lastVoiceId_;
    mainVoices_[id] = MainVoice{};
    return id;
}

void Mixer::releaseVoice(VoiceId id) {
    if (mainVoices_.erase(id) > 0) {
        push(makeCommand(CommandKind::Release, id));
    }
}

Mixer::Command Mixer::makeCommand(CommandKind kind, VoiceId id) {
    Command command;
    command.kind = kind;
    command.id = id;
    return command;
}

std::uint64_t Mixer::push(Command command) {
    command.sequence = ++lastSequence_;
    pending_.push_back(std::move(command));
    return lastSequence_;
}

Mixer::MainVoice* Mixer::mainVoice(VoiceId id) {
    auto it = mainVoices_.find(id);
    return it == mainVoices_.end() ? nullptr : &it->second;
}

const Mixer::MainVoice* Mixer::mainVoice(VoiceId id) const {
    auto it = mainVoices_.find(id);
    return it == mainVoices_.end() ? nullptr : &it->second;
}

void Mixer::play(VoiceId id, std::shared_ptr<const Samples> samples, int channels,
                 std::int64_t startFrame, const VoiceParams& params) {
    MainVoice* v = mainVoice(id);
    if (v == nullptr || !samples || channels < 1) {
        return;
    }
    Command command = makeCommand(CommandKind::Play, id);
    command.samples = std::move(samples);
    command.channels = channels;
    command.frame = std::max<std::int64_t>(0, startFrame);
    command.params = params;
    startPlaying(*v, std::move(command));
}

void Mixer::startPlaying(MainVoice& voice, Command command) {
    const std::int64_t start = command.frame;
    const std::uint64_t sequence = push(std::move(command));
    voice.playing = true;
    voice.paused = false;
    voice.lastPlaySequence = sequence;
    voice.lastPositionSequence = sequence;
    voice.requestedPosition = start;
}

void Mixer::playStream(VoiceId id, std::shared_ptr<SoundStream> stream, const VoiceParams& params) {
    MainVoice* v = mainVoice(id);
    if (v == nullptr || !stream) {
        return;
    }
    Command command = makeCommand(CommandKind::Play, id);
    command.channels = stream->channels();
    // A stream is read once: playing it again goes on where its reading stopped.
    command.frame = stream->startFrame() + stream->framesRead();
    command.stream = std::move(stream);
    command.params = params;
    startPlaying(*v, std::move(command));
}

void Mixer::stop(VoiceId id) {
    if (MainVoice* v = mainVoice(id)) {
        v->playing = false;
        v->paused = false;
        v->lastPositionSequence = push(makeCommand(CommandKind::Stop, id));
        v->requestedPosition = 0;
    }
}

void Mixer::pause(VoiceId id) {
    MainVoice* v = mainVoice(id);
    if (v != nullptr && v->playing && !v->paused) {
        v->paused = true;
        push(makeCommand(CommandKind::Pause, id));
    }
}

void Mixer::resume(VoiceId id) {
    MainVoice* v = mainVoice(id);
    if (v != nullptr && v->playing && v->paused) {
        v->paused = false;
        push(makeCommand(CommandKind::Resume, id));
    }
}

void Mixer::seek(VoiceId id, std::int64_t frame) {
    if (MainVoice* v = mainVoice(id)) {
        Command command = makeCommand(CommandKind::Seek, id);
        command.frame = std::max<std::int64_t>(0, frame);
        v->requestedPosition = command.frame;
        v->lastPositionSequence = push(std::move(command));
    }
}

void Mixer::setParams(VoiceId id, const VoiceParams& params) {
    if (mainVoice(id) != nullptr) {
        Command command = makeCommand(CommandKind::Params, id);
        command.params = params;
        push(std::move(command));
    }
}

bool Mixer::isPlaying(VoiceId id) const {
    const MainVoice* v = mainVoice(id);
    return v != nullptr && v->playing && !v->paused;
}

bool Mixer::isPaused(VoiceId id) const {
    const MainVoice* v = mainVoice(id);
    return v != nullptr && v->playing && v->paused;
}

std::int64_t Mixer::position(VoiceId id) const {
    const MainVoice* v = mainVoice(id);
    if (v == nullptr) {
        return 0;
    }
    if (v->progress.id != id || v->progress.appliedSequence < v->lastPositionSequence) {
        return v->requestedPosition;
    }
    return v->progress.position;
}

void Mixer::submit() {
    if (pending_.empty()) {
        return;
    }
    {
        std::lock_guard lock(inboxMutex_);
        inbox_.insert(inbox_.end(), std::make_move_iterator(pending_.begin()),
                      std::make_move_iterator(pending_.end()));
    }
    pending_.clear();
}

void Mixer::collect() {
    {
        std::lock_guard lock(progressMutex_);
        collected_.assign(published_.begin(), published_.end());
        released_.swap(retired_);
        retired_.reserve(kReservedVoices);  // allocated here (once) so the mixing side need not
    }
    for (const Progress& progress : collected_) {
        MainVoice* v = mainVoice(progress.id);
        if (v == nullptr) {
            continue;
        }
        v->progress = progress;
        // The end counts only for the latest start; a newer play() is still on its way.
        if (progress.finished && progress.appliedSequence >= v->lastPlaySequence) {
            v->playing = false;
            v->paused = false;
        }
    }
    released_.clear();  // the buffers are freed here, on the main thread, not on the audio thread
}

// ---- mixing side ----------------------------------------------------------------------------

void Mixer::applyCommands() {
    {
        std::lock_guard lock(inboxMutex_);
        working_.swap(inbox_);
    }
    for (Command& command : working_) {
        apply(command);
    }
    working_.clear();
}

Mixer::Voice* Mixer::voice(VoiceId id) {
    for (Voice& v : voices_) {
        if (v.id == id) {
            return &v;
        }
    }
    return nullptr;
}

void Mixer::retire(Retired held) {
    if (held) {
        retiredHere_.push_back(std::move(held));
    }
}

void Mixer::apply(Command& command) {
    Voice* v = voice(command.id);
    if (command.kind == CommandKind::Play && v == nullptr) {
        voices_.push_back(Voice{});
        v = &voices_.back();
        v->id = command.id;
    }
    if (v == nullptr) {
        return;  // nothing was ever started on this voice
    }
    v->appliedSequence = command.sequence;
    switch (command.kind) {
        case CommandKind::Play:
            retire(std::move(v->samples));
            retire(std::move(v->stream));
            v->samples = std::move(command.samples);
            v->stream = std::move(command.stream);
            v->channels = command.channels;
            if (v->stream) {
                v->frames = 0;
                v->position = v->stream->startFrame() + v->stream->framesRead();
            } else {
                v->frames = static_cast<std::int64_t>(v->samples->size()) / v->channels;
                v->position = std::min(command.frame, v->frames);
            }
            v->params = command.params;
            v->active = true;
            v->paused = false;
            v->finished = false;
            break;
        case CommandKind::Stop:
            v->active = false;
            v->paused = false;
            v->finished = false;
            v->position = 0;
            break;
        case CommandKind::Pause:
            v->paused = v->active;
            break;
        case CommandKind::Resume:
            v->paused = false;
            break;
        case CommandKind::Seek:
            if (!v->stream) {  // a stream is sought by making a new one
                v->position = std::min(command.frame, v->frames);
            }
            break;
        case CommandKind::Params:
            v->params = command.params;
            break;
        case CommandKind::Release: {
            retire(std::move(v->samples));
            retire(std::move(v->stream));
            const auto index = v - voices_.data();
            voices_.erase(voices_.begin() + index);
            break;
        }
    }
}

void Mixer::mix(float* out, int frames) {
    applyCommands();
    const int channels = format_.channels;
    std::fill(out, out + static_cast<std::ptrdiff_t>(frames) * channels, 0.0f);
    for (Voice& v : voices_) {
        if (v.active && !v.paused) {
            mixVoice(v, out, frames);
        }
    }
    const std::int64_t firstFrame = framesMixed_.load(std::memory_order_relaxed);
    record(out, frames);
    framesMixed_.store(firstFrame + frames, std::memory_order_release);
    runTaps(out, frames, firstFrame);
    publishProgress();
}

void Mixer::mixVoice(Voice& v, float* out, int frames) const {
    if (v.stream) {
        mixStream(v, out, frames);
        return;
    }
    const float gain = v.params.mute ? 0.0f : std::clamp(v.params.volume, 0.0f, 1.0f);
    const int outChannels = format_.channels;
    std::int64_t done = 0;
    while (done < frames && v.active) {
        const std::int64_t run = std::min<std::int64_t>(frames - done, v.frames - v.position);
        if (run > 0 && gain > 0.0f) {
            addScaled(v.samples->data() + v.position * v.channels, v.channels,
                      out + done * outChannels, outChannels, run, gain);
        }
        v.position += run;
        done += run;
        if (v.position >= v.frames) {
            if (v.params.loop && v.frames > 0) {
                v.position = 0;
            } else {
                v.active = false;
                v.finished = true;
                v.position = 0;
            }
        }
    }
}

void Mixer::mixStream(Voice& v, float* out, int frames) const {
    const float gain = v.params.mute ? 0.0f : std::clamp(v.params.volume, 0.0f, 1.0f);
    const int outChannels = format_.channels;
    SoundStream& stream = *v.stream;
    std::int64_t done = 0;
    while (done < frames) {
        const std::span<const float> run = stream.readable();
        const std::int64_t count = std::min<std::int64_t>(
            frames - done, static_cast<std::int64_t>(run.size()) / v.channels);
        if (count == 0) {
            break;  // ran dry: silence for the rest of the block, and the position holds
        }
        if (gain > 0.0f) {
            addScaled(run.data(), v.channels, out + done * outChannels, outChannels, count, gain);
        }
        stream.consume(count);
        v.position += count;
        done += count;
    }
    if (done < frames && stream.drained()) {
        v.active = false;
        v.finished = true;
        v.position = 0;
    }
}

void Mixer::record(const float* out, int frames) {
    const int channels = format_.channels;
    std::lock_guard lock(historyMutex_);
    // only the newest kHistoryFrames of a long block matter
    const int skip = std::max(0, frames - kHistoryFrames);
    auto slot = static_cast<std::size_t>((historyEnd_ + skip) % kHistoryFrames);
    for (int f = skip; f < frames; ++f) {
        for (int c = 0; c < channels; ++c) {
            history_[static_cast<std::size_t>(c) * kHistoryFrames + slot] = out[f * channels + c];
        }
        if (++slot == kHistoryFrames) {
            slot = 0;
        }
    }
    historyEnd_ += frames;
}

void Mixer::copyRecent(int channel, int count, float* out) const {
    count = std::clamp(count, 0, kHistoryFrames);
    std::lock_guard lock(historyMutex_);
    const std::int64_t available = std::min<std::int64_t>(historyEnd_, count);
    const auto missing = static_cast<std::ptrdiff_t>(count - available);
    std::fill(out, out + missing, 0.0f);
    const float* ring = history_.data() + static_cast<std::size_t>(channel) * kHistoryFrames;
    for (std::int64_t i = 0; i < available; ++i) {
        const std::int64_t frame = historyEnd_ - available + i;
        out[missing + i] = ring[frame % kHistoryFrames];
    }
}

void Mixer::runTaps(const float* out, int frames, std::int64_t firstFrame) {
    std::lock_guard lock(tapMutex_);
    if (taps_.empty()) {
        return;
    }
    tapThread_ = std::this_thread::get_id();
    const Block block{std::span<const float>(out, static_cast<std::size_t>(frames) *
                                                      static_cast<std::size_t>(format_.channels)),
                      format_.channels, format_.sampleRate,
                      static_cast<double>(firstFrame) / format_.sampleRate};
    const std::size_t count = taps_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (taps_[i].id != 0) {
            taps_[i].tap(block);
        }
    }
    tapThread_ = {};
    std::erase_if(taps_, [](const TapEntry& entry) { return entry.id == 0; });
}

void Mixer::publishProgress() {
    std::lock_guard lock(progressMutex_);
    published_.clear();
    for (const Voice& v : voices_) {
        published_.push_back({v.id, v.appliedSequence, v.position, v.finished});
    }
    for (auto& samples : retiredHere_) {
        retired_.push_back(std::move(samples));
    }
    retiredHere_.clear();
}

// ---- taps -----------------------------------------------------------------------------------

Mixer::TapId Mixer::addTap(Tap tap) {
    std::lock_guard lock(tapMutex_);
    taps_.push_back({++lastTapId_, std::move(tap)});
    return lastTapId_;
}

void Mixer::removeTap(TapId id) {
    // Taking the lock waits for a block being handed out on another thread.
    std::lock_guard lock(tapMutex_);
    for (TapEntry& entry : taps_) {
        if (entry.id == id) {
            entry.id = 0;
        }
    }
    if (tapThread_ != std::this_thread::get_id()) {
        std::erase_if(taps_, [](const TapEntry& entry) { return entry.id == 0; });
    }
}

}  // namespace eng::audio
