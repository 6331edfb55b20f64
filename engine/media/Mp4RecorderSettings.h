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
    // libx264's frame threads. At an average bit rate without a buffer model (Mp4Writer) two
    // threads give the same file for the same frames every time, and encode about 1.8 times as
    // fast as one. On the sample templates' own frames, two cores, at this bitrate: the average
    // bit rate comes out at the rate asked for with SSIM 0.981-0.995; CRF 20 at 0.6-1.4 times
    // the size for 0.987-0.992, CRF 23 at 0.4-0.9 times for 0.981-0.989, and the constant bit
    // rate of before, on one thread, at 1.2-1.7 times the time for 0.980-0.994 and worst frames
    // down to 0.863 where the average rate keeps 0.914. bench/export gives FFmpeg the same count.
    int videoThreads = 2;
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
