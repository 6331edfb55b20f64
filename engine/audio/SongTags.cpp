#include "engine/audio/SongTags.h"

#include "engine/audio/FfmpegHandles.h"

namespace eng::audio {
namespace {

std::string tag(const AVDictionary* metadata, const char* key) {
    const AVDictionaryEntry* entry = av_dict_get(metadata, key, nullptr, 0);
    return entry != nullptr && entry->value != nullptr ? std::string(entry->value) : std::string();
}

}  // namespace

SongTags SongTags::read(const std::filesystem::path& file) {
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, file.c_str(), nullptr, nullptr) < 0) {
        return {};
    }
    const ffmpeg::FormatContext format(raw);
    SongTags tags{tag(format->metadata, "title"), tag(format->metadata, "artist")};
    // Ogg and Opus keep their comments on the stream.
    for (unsigned i = 0; i < format->nb_streams && tags.title.empty(); ++i) {
        tags.title = tag(format->streams[i]->metadata, "title");
        if (tags.artist.empty()) {
            tags.artist = tag(format->streams[i]->metadata, "artist");
        }
    }
    return tags;
}

}  // namespace eng::audio
