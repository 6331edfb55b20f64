#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "AudioTestSupport.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioClipLoader.h"
#include "engine/audio/BeatMap.h"
#include "engine/audio/BeatMapCache.h"
#include "tests/support/BeatCorpus.h"

namespace {

using audio_test::TempDir;
using eng::audio::AudioClipLoader;
using eng::audio::BeatMapCache;
namespace fs = std::filesystem;

// A corpus track as a WAV file.
fs::path writeSong(const TempDir& dir, const std::string& name, double bpm) {
    beat_corpus::Recipe r;
    r.name = name;
    r.bpm = bpm;
    r.seconds = 8.0;
    const fs::path path = dir / name;
    std::ofstream(path, std::ios::binary) << beat_corpus::wavBytes(beat_corpus::make(r));
    return path;
}

std::shared_ptr<eng::audio::AudioClip> load(const fs::path& song) {
    auto loader = AudioClipLoader::load(song, {48000, 2});
    while (!loader->isDone()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(loader->error(), "");
    return loader->clip();
}

nlohmann::json readJson(const fs::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in);
}

void writeJson(const fs::path& file, const nlohmann::json& j) {
    std::ofstream(file) << j.dump();
}

// A loaded song is analysed once and its map kept beside it, under the song's content hash.
TEST(BeatMapCache, ALoadedSongKeepsItsBeatsBesideIt) {
    TempDir dir;
    const fs::path song = writeSong(dir, "song.wav", 120);
    const auto clip = load(song);
    ASSERT_TRUE(clip);
    const fs::path cache = dir / ".song.wav.beats.json";
    ASSERT_EQ(BeatMapCache::cacheFileFor(song), cache);
    ASSERT_TRUE(fs::exists(cache));
    const nlohmann::json stored = readJson(cache);
    EXPECT_EQ(stored.at("sha256"), *BeatMapCache::contentHash(song));
    const auto map = clip->beatMap();
    ASSERT_EQ(stored.at("beats").size(), map->beats().size());
    EXPECT_GE(map->beats().size(), 14u) << "a beat every 0.5 s from 0.5 s";
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << "no temporary left";
    }

    // Read back, the map is the analysed one to the last bit, so a song fires on the same frames
    // whether it was analysed or read.
    const std::shared_ptr<eng::audio::AudioClip> readBack = load(song);
    const auto& fresh = map->beats();
    const auto& cached = readBack->beatMap()->beats();
    ASSERT_EQ(cached.size(), fresh.size());
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        EXPECT_EQ(cached[i].time, fresh[i].time);
        EXPECT_EQ(cached[i].strength, fresh[i].strength);
    }
    EXPECT_EQ(readBack->beatMap()->loudness(), map->loudness());
    EXPECT_EQ(readBack->beatMap()->tempo(), map->tempo());

    // The next load reads the map instead of analysing: a marked map comes back as stored.
    nlohmann::json marked = stored;
    marked["beats"] = {{1.25, 7.5}};
    writeJson(cache, marked);
    const auto again = load(song);
    ASSERT_EQ(again->beatMap()->beats().size(), 1u);
    EXPECT_DOUBLE_EQ(again->beatMap()->beats()[0].time, 1.25);
    EXPECT_FLOAT_EQ(again->beatMap()->beats()[0].strength, 7.5f);
}

// A cache that is not for these bytes, this format or this analysis is analysed again and
// replaced; one that does not parse as well.
TEST(BeatMapCache, AStaleOrDamagedCacheIsAnalysedAgain) {
    struct Case {
        const char* name;
        std::function<void(nlohmann::json&)> spoil;
        const char* raw = nullptr;  // written instead of the JSON
    };
    const Case cases[] = {
        {"another song's hash", [](nlohmann::json& j) { j["sha256"] = std::string(64, '0'); }},
        {"an older analysis", [](nlohmann::json& j) { j["analysis"] = 0; }},
        {"another decode rate", [](nlohmann::json& j) { j["sampleRate"] = 44100; }},
        {"not JSON", nullptr, "{\"beats\": [[1.0,"},
        {"JSON of the wrong shape", [](nlohmann::json& j) { j["beats"] = "none"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path song = writeSong(dir, "song.wav", 100);
        const auto fresh = load(song)->beatMap()->beats().size();
        const fs::path cache = BeatMapCache::cacheFileFor(song);
        nlohmann::json spoilt = readJson(cache);
        spoilt["beats"] = {{1.25, 7.5}};
        if (c.spoil) {
            c.spoil(spoilt);
            writeJson(cache, spoilt);
        } else {
            std::ofstream(cache) << c.raw;
        }
        EXPECT_EQ(load(song)->beatMap()->beats().size(), fresh);
        EXPECT_EQ(readJson(cache).at("sha256"), *BeatMapCache::contentHash(song)) << "replaced";
        EXPECT_EQ(readJson(cache).at("beats").size(), fresh);
    }
}

}  // namespace
