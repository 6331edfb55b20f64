#include "engine/audio/BeatMapCache.h"

#include <openssl/evp.h>

#include <nlohmann/json.hpp>

#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <system_error>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/BeatMap.h"
#include "engine/core/Log.h"

namespace eng::audio {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct DigestDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

json toJson(const BeatMap& map, const std::string& hash, const AudioClip& clip) {
    json beats = json::array();
    for (const BeatMap::Beat& b : map.beats()) {
        beats.push_back({b.time, b.strength});  // in full: a read-back map fires on the same frames
    }
    // loudness in tenths of a dB, as the analysis gives it: a third of the size
    std::vector<int> loudness;
    loudness.reserve(map.loudness().size());
    for (float db : map.loudness()) {
        loudness.push_back(static_cast<int>(std::lround(db * 10.0f)));
    }
    return {{"analysis", BeatMapCache::kAnalysisVersion},
            {"sha256", hash},
            {"sampleRate", clip.frequency()},
            {"channels", clip.channels()},
            {"tempo", map.tempo()},
            {"hopSeconds", map.hopSeconds()},
            {"beats", std::move(beats)},
            {"loudnessTenthsDb", std::move(loudness)}};
}

// The cached map when the file is one of ours for exactly this song and format.
std::shared_ptr<const BeatMap> fromJson(const json& j, const std::string& hash,
                                        const AudioClip& clip) {
    if (j.value("analysis", 0) != BeatMapCache::kAnalysisVersion ||
        j.value("sha256", std::string()) != hash || j.value("sampleRate", 0) != clip.frequency() ||
        j.value("channels", 0) != clip.channels()) {
        return nullptr;
    }
    std::vector<BeatMap::Beat> beats;
    for (const json& b : j.at("beats")) {
        beats.push_back({b.at(0).get<double>(), b.at(1).get<float>()});
    }
    std::vector<float> loudness;
    for (const json& v : j.at("loudnessTenthsDb")) {
        loudness.push_back(static_cast<float>(v.get<int>()) / 10.0f);
    }
    return std::make_shared<const BeatMap>(std::move(beats), j.at("tempo").get<double>(),
                                           j.at("hopSeconds").get<double>(), std::move(loudness));
}

std::shared_ptr<const BeatMap> read(const fs::path& file, const std::string& hash,
                                    const AudioClip& clip) {
    std::ifstream in(file);
    if (!in) {
        return nullptr;
    }
    try {
        return fromJson(json::parse(in), hash, clip);
    } catch (const json::exception& e) {
        Log::warning("beat cache " + file.string() + " is unreadable (" + e.what() +
                     "); analysing the song again");
        return nullptr;
    }
}

// Written under a temporary name and renamed, so a reader never sees half a file.
void write(const fs::path& file, const json& content) {
    const fs::path temp = file.string() + ".tmp-" + std::to_string(::getpid());
    {
        std::ofstream out(temp, std::ios::trunc);
        out << content.dump();
        out.close();
        if (!out) {
            std::error_code ec;
            fs::remove(temp, ec);
            Log::log("beat cache " + file.string() + " not written (the folder is not writable)");
            return;
        }
    }
    std::error_code ec;
    fs::rename(temp, file, ec);
    if (ec) {
        fs::remove(temp, ec);
        Log::log("beat cache " + file.string() + " not written: " + ec.message());
    }
}

}  // namespace

fs::path BeatMapCache::cacheFileFor(const fs::path& song) {
    return song.parent_path() / ("." + song.filename().string() + ".beats.json");
}

std::optional<std::string> BeatMapCache::contentHash(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::unique_ptr<EVP_MD_CTX, DigestDeleter> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
        return std::nullopt;
    }
    std::vector<char> chunk(1 << 16);
    while (in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        if (in.gcount() > 0 && EVP_DigestUpdate(context.get(), chunk.data(),
                                                static_cast<std::size_t>(in.gcount())) != 1) {
            return std::nullopt;
        }
    }
    if (in.bad()) {
        return std::nullopt;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1) {
        return std::nullopt;
    }
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

void BeatMapCache::attach(AudioClip& clip, const fs::path& song) {
    const std::optional<std::string> hash = contentHash(song);
    if (!hash) {
        clip.beatMap();  // the song was readable a moment ago: analyse it all the same
        return;
    }
    const fs::path file = cacheFileFor(song);
    if (auto cached = read(file, *hash, clip)) {
        clip.setBeatMap(std::move(cached));
        return;
    }
    const std::shared_ptr<const BeatMap> map = clip.beatMap();
    if (map) {
        write(file, toJson(*map, *hash, clip));
    }
}

}  // namespace eng::audio
