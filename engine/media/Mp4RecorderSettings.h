#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace eng::media {

// What an MP4 recording is made of. The file is written under workFolder and moved to outputPath
// only once it is complete.
struct Mp4RecorderSettings {
    std::string outputPath;
    std::string workFolder;
    int width = 720;
    int height = 1280;
    int framesPerSecond = 30;
    int sampleRate = 48000;
    int channels = 2;
    std::int64_t videoBitrate = 5'909'760;
    double keyFrameIntervalSeconds = 3.0;
    // libx264's speed/quality preset. On a 24 s sample export at this bitrate, two cores:
    // superfast encodes in 70 % of veryfast's time at SSIM 0.9935 against 0.9949 (both against
    // the rendered frames); ultrafast's blocky quality is never used.
    std::string preset = "superfast";
    // libx264's threads. One: at a constant bit rate, libx264's rate control with frame threads
    // plans each picture from how far the other threads have got, so two exports of the same
    // frames come out different; with one thread the same frames give the same file every time.
    // The renderer has the other core, so an export on two cores takes about a fifth longer
    // than with two threads. bench/export gives FFmpeg the same count, and two as well.
    int videoThreads = 1;
    std::int64_t audioBitrate = 192'000;
    // FFmpeg's AAC quantiser search ("aac_coder"). On the 24 s sample song at this bitrate "fast"
    // encodes in a quarter of the default "twoloop"'s time (0.38 s against 1.56 s of one core,
    // a twentieth of a two-core export) at a waveform SNR of 27.4 dB against 31.0 dB; at high
    // bitrates the encoder's authors found it to sound at least as good.
    std::string audioCoder = "fast";
    // Frames waiting for the encoder before commitFrame waits for room (back-pressure).
    int queuedFrames = 6;

    // Exactly one of the two runs, once, on the main thread (MediaEvents::poll), after dispose():
    // completion with the path of the finished file (outputPath, or the next free name when a file
    // of that name appeared meanwhile: see FileMover), or failure with the reason.
    std::function<void(const std::string& path)> onComplete;
    std::function<void(const std::string& reason)> onFailure;
};

}  // namespace eng::media
