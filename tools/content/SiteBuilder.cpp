#include "tools/content/SiteBuilder.h"

#include "tools/content/ParallelWork.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

#include "app/foundation/Const.h"
#include "app/foundation/CryptoHelper.h"
#include "tools/content/ArtCache.h"
#include "tools/content/Checksum.h"
#include "tools/content/ImageEncoder.h"
#include "tools/content/OutputTree.h"
#include "tools/content/PreviewRenderer.h"
#include "tools/content/SiteLayout.h"
#include "tools/content/SongCache.h"
#include "tools/content/SongSynth.h"
#include "tools/content/TileRenderer.h"
#include "tools/content/ZipWriter.h"

namespace zorvik::content {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// The home screen's tile picture is 308 x 248 units (its banner crops the middle of the same
// picture): twice that.
constexpr int kTemplateThumbnailWidth = 616;
constexpr int kTemplateThumbnailHeight = 496;
constexpr int kThemeTileWidth = 276;  // theme buttons are 137.4 x 244.2: twice that
constexpr int kThemeTileHeight = 488;
constexpr int kIconSize = 128;
constexpr int kBackdropWidth = 360;
constexpr int kBackdropHeight = 640;

// Encrypts values under one pass; the key is derived once per build.
class ValueCipher {
  public:
    explicit ValueCipher(const std::string& pass) : key_(CryptoHelper::deriveKey(pass)) {}
    std::string operator()(std::string_view plain) const {
        return CryptoHelper::EncryptString(plain, key_, CryptoHelper::zeroVector());
    }

  private:
    CryptoHelper::Key key_;
};

class Build {
  public:
    Build(const ContentSource& source, OutputTree& tree, SongCache& songs, ArtCache& art,
          PreviewRenderer* previews, fs::path videoCache, SiteBuilder::Report& report)
        : source_(source),
          tree_(tree),
          songs_(songs),
          art_(art),
          previews_(previews),
          videoCache_(std::move(videoCache)),
          report_(report),
          value_(Const::test_pass),
          envelope_(Const::homeContent_json_DecriptPass) {}

    void run() {
        encodeSongs();
        drawThemeArt();
        writeHome();
        writeMusic();
        writeMagic();
        writeLyricsThemes();
        writePreviews();
    }

  private:
    // Previews go at previewVideoFolder() / <bundle name> ("android_asset", no extension
    // added), where the app streams them from. They are made last: the makes download the
    // templates from the tree written so far.
    void writePreviews() {
        if (previews_ == nullptr) {
            report_.notes.push_back(fmt::format(
                "preview videos ({}<bundle name>) are not rendered (no app given with --app); {} "
                "templates have none",
                SiteLayout::previewVideoFolder().generic_string(), source_.templates.size()));
            return;
        }
        std::vector<const ContentSource::Template*> templates;
        for (const auto& item : source_.templates) {
            templates.push_back(&item);
        }
        previews_->prepare(templates, tree_.root());
        for (const auto& item : source_.templates) {
            tree_.write(SiteLayout::previewVideoFolder() / item.theme.bundle,
                        OutputTree::readFile(previews_->fileOf(item)));
        }
        report_.previewsRendered = static_cast<std::size_t>(previews_->rendered());
        report_.previewsReused = templates.size() - report_.previewsRendered;
    }

    std::vector<const ContentSource::Song*> allSongs() const {
        std::vector<const ContentSource::Song*> songs;
        for (const auto& item : source_.templates) {
            songs.push_back(&item.song);
        }
        for (const auto& song : source_.songs) {
            songs.push_back(&song.song);
        }
        return songs;
    }

    // Encodes every song whose cached copy is missing or stale, on several threads.
    void encodeSongs() {
        std::map<std::string, const SongRecipe*> pending;
        for (const ContentSource::Song* song : allSongs()) {
            if (songs_.isFresh(song->recipe)) {
                ++report_.songsReused;
            } else {
                pending.emplace(songs_.key(song->recipe), &song->recipe);
            }
        }
        std::vector<const SongRecipe*> work;
        for (const auto& [key, recipe] : pending) {
            work.push_back(recipe);
        }
        report_.songsEncoded = allSongs().size() - report_.songsReused;
        runInParallel(work.size(), [&](std::size_t i) { songs_.produce(*work[i]); });
    }

    // Draws every theme picture not cached yet before the bundles are packed, on several
    // threads, and counts the pictures for the report.
    void drawThemeArt() {
        std::vector<ArtCache::Job> jobs;
        const auto add = [&](const ContentSource::Theme& theme, const RgbColor& from,
                             const RgbColor& to) {
            for (const ThemeArt& art : theme.art) {
                jobs.push_back({&art, from, to});
            }
        };
        for (const auto& item : source_.templates) {
            add(item.theme, item.from, item.to);
        }
        for (const auto& effect : source_.magicEffects) {
            add(effect.theme, effect.from, effect.to);
        }
        for (const auto& theme : source_.lyricsThemes) {
            add(theme.theme, theme.from, theme.to);
        }
        art_.prepare(jobs);
        report_.picturesDrawn = static_cast<std::size_t>(art_.drawn());
        report_.picturesReused = jobs.size() - report_.picturesDrawn;
    }

    // A theme's background video, made once for what shapes it and kept in the build cache.
    fs::path backgroundVideo(const StreakVideo& video, const RgbColor& from, const RgbColor& to) {
        const auto key = RgbColor::parse(Const::chromaKeyColor);
        if (!key) {
            throw std::runtime_error("the build's chroma key colour \"" + Const::chromaKeyColor +
                                     "\" is not #RRGGBB");
        }
        const fs::path file =
            videoCache_ /
            (Checksum::sha256Hex(video.identity(*key, from, to)).substr(0, 32) + ".mp4");
        std::error_code error;
        if (!fs::is_regular_file(file, error)) {
            video.encode(file, *key, from, to);
            ++report_.videosMade;
        }
        return file;
    }

    std::string encryptedEnvelope(const Json& json) const { return envelope_(json.dump()) + "\n"; }

    void writeImage(const fs::path& relative, cairo_surface_t* surface) {
        tree_.write(relative, ImageEncoder::forFileName(surface, relative.filename()));
    }

    void writeCategoryIcons(const std::vector<ContentSource::Category>& categories,
                            const fs::path& folder) {
        for (const auto& category : categories) {
            const CairoSurface icon =
                TileRenderer::icon(category.glyph, category.from, category.to, kIconSize);
            writeImage(folder / category.icon, icon.get());
        }
    }

    static Json categoryList(const std::vector<ContentSource::Category>& categories) {
        Json list = Json::array();
        for (const auto& category : categories) {
            list.push_back({{"name", category.name}, {"image", category.icon}});
        }
        return list;
    }

    // The song archive: description file, lyrics and song, in that order.
    void writeArchive(const ContentSource::Song& song) {
        const Json description{
            {"MUSIC_CONTENT", Json::array({{{"music_json_file", value_(song.lyricsName)},
                                            {"music_mp3_file", value_(song.songName)}}})}};
        const fs::path relative = SiteLayout::archiveFolder() / song.archive;
        ZipWriter zip(tree_.pathOf(relative));
        zip.add(SiteLayout::descriptionFileName(), description.dump(2) + "\n", true);
        zip.add(song.lyricsName, song.lyrics.toJson(), true);
        zip.add(song.songName, OutputTree::readFile(songs_.songPath(song.recipe)), false);
        tree_.record(relative);
        report_.filesChanged += zip.commit() ? 1 : 0;
        writeBeatTimes(song);
    }

    void writeBeatTimes(const ContentSource::Song& song) {
        const SongSynth::Beats beats = SongSynth::beats(song.recipe);
        const Json json{{"song", song.songName},
                        {"archive", song.archive},
                        {"bpm", song.recipe.bpm},
                        {"beatsPerBar", song.recipe.beatsPerBar},
                        {"duration", song.recipe.durationSeconds()},
                        {"beats", beats.beats},
                        {"downbeats", beats.downbeats},
                        {"kicks", beats.kicks}};
        tree_.write(SiteBuilder::beatTimesFile(song.songName), json.dump(2) + "\n");
    }

    // A theme bundle: prefab.json as written, its assets, the drawn backdrop. Returns the
    // bundle's checksum as decimal text.
    std::string writeBundle(const ContentSource::Theme& theme, const fs::path& folder,
                            const RgbColor& from, const RgbColor& to) {
        const fs::path relative = folder / theme.bundle;
        ZipWriter zip(tree_.pathOf(relative));
        zip.add("prefab.json", OutputTree::readFile(theme.folder / "prefab.json"), true);
        for (const fs::path& asset : theme.assetFiles) {
            const bool compressed = ImageEncoder::isImageName(asset) || asset.extension() == ".mp3";
            zip.add(asset.filename().string(), OutputTree::readFile(asset), !compressed);
        }
        if (theme.backdrop) {
            const CairoSurface backdrop =
                TileRenderer::backdrop(from, to, kBackdropWidth, kBackdropHeight);
            zip.add(*theme.backdrop, ImageEncoder::forFileName(backdrop.get(), *theme.backdrop),
                    false);
        }
        for (const ThemeArt& art : theme.art) {
            zip.add(art.file, art_.png(art, from, to), false);
        }
        if (theme.video) {
            zip.add(theme.video->file,
                    OutputTree::readFile(backgroundVideo(*theme.video, from, to)), false);
        }
        tree_.record(relative);
        report_.filesChanged += zip.commit() ? 1 : 0;
        return std::to_string(Checksum::crc32(OutputTree::readFile(tree_.pathOf(relative))));
    }

    void writeHome() {
        tree_.write(SiteLayout::homeCategoryFile(),
                    Json{{"HOME_CATEGORY", categoryList(source_.homeCategories)}}.dump(2) + "\n");
        writeCategoryIcons(source_.homeCategories, SiteLayout::homeCategoryIconFolder());
        Json records = Json::array();
        for (const auto& item : source_.templates) {
            writeArchive(item.song);
            const std::string crc =
                writeBundle(item.theme, SiteLayout::themeBundleFolder(), item.from, item.to);
            const fs::path thumbnail = SiteLayout::templateThumbnailFolder() / item.thumbnail;
            if (item.thumbnailImage) {
                tree_.write(thumbnail, OutputTree::readFile(*item.thumbnailImage));
            } else {
                const CairoSurface tile = TileRenderer::thumbnail(
                    item.from, item.to, kTemplateThumbnailWidth, kTemplateThumbnailHeight);
                writeImage(thumbnail, tile.get());
            }
            records.push_back({{"image", value_(item.thumbnail)},
                               {"name", value_(item.name)},
                               {"audio", value_(item.song.archive)},
                               {"android_asset", value_(item.theme.bundle)},
                               {"android_crc", value_(crc)},
                               {"category", value_(item.category)}});
        }
        tree_.write(SiteLayout::homeContentsFile(),
                    encryptedEnvelope(Json{{"HOME_CONTENT", records}}));
    }

    void writeMusic() {
        tree_.write(SiteLayout::musicCategoryFile(),
                    Json{{"MUSIC_CATEGORY", categoryList(source_.musicCategories)}}.dump(2) + "\n");
        writeCategoryIcons(source_.musicCategories, SiteLayout::musicCategoryIconFolder());
        Json records = Json::array();
        for (const auto& song : source_.songs) {
            writeArchive(song.song);
            records.push_back({{"name", value_(song.name)},
                               {"zip", value_(song.song.archive)},
                               {"category", value_(song.category)}});
        }
        tree_.write(SiteLayout::musicContentsFile(),
                    encryptedEnvelope(Json{{"MUSIC_CONTENT", records}}));
    }

    void writeMagic() {
        tree_.write(SiteLayout::magicCategoryFile(),
                    Json{{"MAGIC_CATEGORY", categoryList(source_.magicCategories)}}.dump(2) + "\n");
        writeCategoryIcons(source_.magicCategories, SiteLayout::magicCategoryIconFolder());
        Json records = Json::array();
        for (const auto& effect : source_.magicEffects) {
            const std::string crc =
                writeBundle(effect.theme, SiteLayout::themeBundleFolder(), effect.from, effect.to);
            const CairoSurface tile = TileRenderer::tile(effect.name, effect.from, effect.to,
                                                         kThemeTileWidth, kThemeTileHeight);
            writeImage(SiteLayout::magicThumbnailFolder() / effect.thumbnail, tile.get());
            records.push_back({{"magic_cat_name", effect.category},
                               {"magic_thumbnail", effect.thumbnail},
                               {"android_unity_asset", effect.theme.bundle},
                               {"android_unity_crc", crc}});
        }
        tree_.write(SiteLayout::magicContentsFile(),
                    Json{{"MAGIC_CONTENT", records}}.dump(2) + "\n");
    }

    void writeLyricsThemes() {
        Json records = Json::array();
        for (const auto& theme : source_.lyricsThemes) {
            const std::string crc =
                writeBundle(theme.theme, SiteLayout::lyricsBundleFolder(), theme.from, theme.to);
            const CairoSurface tile = TileRenderer::tile(theme.name, theme.from, theme.to,
                                                         kThemeTileWidth, kThemeTileHeight);
            writeImage(SiteLayout::lyricsThumbnailFolder() / theme.thumbnail, tile.get());
            records.push_back({{"lyrics_thumbnail", theme.thumbnail},
                               {"android_unity_asset", theme.theme.bundle},
                               {"android_unity_crc", crc}});
        }
        tree_.write(SiteLayout::lyricsContentsFile(),
                    Json{{"LYRICS_CONTENT", records}}.dump(2) + "\n");
    }

    const ContentSource& source_;
    OutputTree& tree_;
    SongCache& songs_;
    ArtCache& art_;
    PreviewRenderer* previews_;
    fs::path videoCache_;
    SiteBuilder::Report& report_;
    ValueCipher value_;
    ValueCipher envelope_;
};

}  // namespace

SiteBuilder::SiteBuilder(fs::path out, fs::path cache, PreviewSettings previews)
    : out_(std::move(out)), cache_(std::move(cache)), previews_(std::move(previews)) {}

fs::path SiteBuilder::beatTimesFile(const std::string& songName) {
    return SiteLayout::beatTimesFolder() / (songName + ".json");
}

SiteBuilder::Report SiteBuilder::build(const ContentSource& source) {
    Report report;
    OutputTree tree(out_, cache_ / "manifest.txt");
    SongCache songs(cache_ / "songs");
    ArtCache art(cache_ / "art");
    std::optional<PreviewRenderer> previews;
    if (previews_.enabled()) {
        previews.emplace(previews_, cache_ / "previews");
    }
    Build(source, tree, songs, art, previews ? &*previews : nullptr, cache_ / "videos", report)
        .run();
    report.filesChanged += tree.changedFiles();
    report.filesRemoved = tree.finish();
    return report;
}

}  // namespace zorvik::content
