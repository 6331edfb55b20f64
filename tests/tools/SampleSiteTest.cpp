// Builds the sample content with the real zorvik-content program and reads the tree back the way
// the app does: addresses from its configuration table, the cipher with its passes.

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "app/foundation/Const.h"
#include "app/foundation/CryptoHelper.h"
#include "tests/tools/ChildProcess.h"
#include "tests/tools/TempFolder.h"
#include "tools/content/Checksum.h"
#include "tools/content/ZipReader.h"

namespace zorvik::content {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using testing::ChildProcess;
using testing::TempFolder;

ChildProcess::Result runTool(const std::vector<std::string>& arguments) {
    std::vector<std::string> command;
    command.reserve(arguments.size() + 1);
    command.emplace_back(ZORVIK_CONTENT_TOOL);
    for (const std::string& argument : arguments) {
        command.push_back(argument);
    }
    return ChildProcess::run(command);
}

// The app's address with the base URL taken off and doubled "/" collapsed, as the server does.
fs::path relativeOf(const std::string& address) {
    std::string path = address.substr(Const::serverUrl.size());
    std::string collapsed;
    for (const char c : path) {
        if (!(c == '/' && (collapsed.empty() || collapsed.back() == '/'))) {
            collapsed += c;
        }
    }
    return collapsed;
}

std::string decryptValue(const Json& record, const char* key) {
    return CryptoHelper::encryptName(record.at(key).get<std::string>(), Const::test_pass);
}

struct PictureSize {
    int width = 0;
    int height = 0;
};

PictureSize jpegSize(const std::string& bytes) {
    PictureSize size;
    std::unique_ptr<void, int (*)(tjhandle)> decoder(tjInitDecompress(), &tjDestroy);
    int subsampling = 0;
    int colours = 0;
    if (!decoder ||
        tjDecompressHeader3(decoder.get(), reinterpret_cast<const unsigned char*>(bytes.data()),
                            static_cast<unsigned long>(bytes.size()), &size.width, &size.height,
                            &subsampling, &colours) != 0) {
        return {};
    }
    return size;
}

// Reads the tree that the build made with the real program (the sample_site target), so the
// checks below share one content build instead of making their own; the rebuild test makes its
// own trees.
class SampleSiteTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Any base works: only the paths after it matter.
        Const::configure("http://content.test/", "");
    }
    static void TearDownTestSuite() { Const::restoreBuildSettings(); }

    static fs::path site() { return ZORVIK_SAMPLE_SITE_DIR; }
    static fs::path at(const std::string& address) { return site() / relativeOf(address); }
    static Json plain(const std::string& address) {
        return Json::parse(TempFolder::read(at(address)));
    }
    static Json envelope(const std::string& address) {
        return Json::parse(CryptoHelper::encryptName(TempFolder::read(at(address)),
                                                     Const::homeContent_json_DecriptPass));
    }
};

TEST_F(SampleSiteTest, HomeCatalogueNamesFilesThatExist) {
    const Json categories = plain(Const::home_cat_icon_json).at("HOME_CATEGORY");
    ASSERT_GE(categories.size(), 3u);
    EXPECT_EQ(categories[0].at("name"), "New");
    std::set<std::string> names;
    for (const Json& category : categories) {
        names.insert(category.at("name").get<std::string>());
        EXPECT_TRUE(fs::is_regular_file(
            at(Const::home_cat_icon_apiLink + category.at("image").get<std::string>())))
            << category.dump();
    }

    const Json records = envelope(Const::home_content_data_json).at("HOME_CONTENT");
    ASSERT_EQ(records.size(), 12u);
    int listedAsNew = 0;
    for (const Json& record : records) {
        const std::string name = decryptValue(record, "name");
        SCOPED_TRACE(name);
        const std::string category = decryptValue(record, "category");
        EXPECT_EQ(names.count(category), 1u);
        listedAsNew += category == "New" ? 1 : 0;
        EXPECT_TRUE(
            fs::is_regular_file(at(Const::home_video_thumbanail + decryptValue(record, "image"))));
        EXPECT_TRUE(decryptValue(record, "audio").ends_with(".zip"));
        EXPECT_TRUE(fs::is_regular_file(at(Const::audio_zip_path + decryptValue(record, "audio"))));
        const std::string bundle = decryptValue(record, "android_asset");
        const fs::path bundleFile = at(Const::magic_bundle_path + bundle);
        ASSERT_TRUE(fs::is_regular_file(bundleFile));
        EXPECT_EQ(decryptValue(record, "android_crc"),
                  std::to_string(Checksum::crc32(TempFolder::read(bundleFile))));
        const auto prefab = ZipReader(bundleFile).read("prefab.json");
        ASSERT_TRUE(prefab);
        EXPECT_EQ(Json::parse(*prefab).at("name"), bundle);
    }
    EXPECT_GE(listedAsNew, 1);
}

TEST_F(SampleSiteTest, TemplateThumbnailsAreMadeForTheWideTileTheyShowIn) {
    // A tile shows its picture 308 x 248 units large (the banner shows a band of it), so a tall
    // picture would lose most of itself, and any text drawn on it, to the crop.
    const Json contents = envelope(Const::home_content_data_json);  // outlives the loop
    for (const Json& record : contents.at("HOME_CONTENT")) {
        SCOPED_TRACE(decryptValue(record, "name"));
        const PictureSize size = jpegSize(
            TempFolder::read(at(Const::home_video_thumbanail + decryptValue(record, "image"))));
        ASSERT_GT(size.height, 0) << "a JPEG picture";
        EXPECT_EQ(size.width * 248, size.height * 308);
        EXPECT_GE(size.width, 308) << "sharp at the tile's size";
    }
}

TEST_F(SampleSiteTest, MusicCatalogueHasFourCategoriesOfSixteenSongsWithLoveFirst) {
    const Json categories = plain(Const::audio_cat_icon_json).at("MUSIC_CATEGORY");
    ASSERT_EQ(categories.size(), 4u);
    EXPECT_EQ(categories.at(0).at("name"), "Love");
    std::map<std::string, int> songsPerCategory;
    for (const Json& category : categories) {
        songsPerCategory[category.at("name").get<std::string>()] = 0;
        EXPECT_TRUE(fs::is_regular_file(
            at(Const::audio_cat_icon_path + category.at("image").get<std::string>())));
    }
    const Json contents = envelope(Const::audio_content_data_json);
    for (const Json& record : contents.at("MUSIC_CONTENT")) {
        const std::string category = decryptValue(record, "category");
        ASSERT_EQ(songsPerCategory.count(category), 1u) << category;
        ++songsPerCategory[category];
        decryptValue(record, "name");
        EXPECT_TRUE(fs::is_regular_file(at(Const::audio_zip_path + decryptValue(record, "zip"))));
    }
    EXPECT_EQ(contents.at("MUSIC_CONTENT").size(), 16u);
    EXPECT_EQ(songsPerCategory["Love"], 6);
    for (const auto& [category, count] : songsPerCategory) {
        EXPECT_GE(count, 2) << category;
    }
}

TEST_F(SampleSiteTest, MagicAndLyricsCataloguesArePlainAndResolve) {
    const Json magicCategories = plain(Const::magic_effect_category_json).at("MAGIC_CATEGORY");
    EXPECT_EQ(magicCategories.size(), 4u);
    std::set<std::string> names;
    for (const Json& category : magicCategories) {
        names.insert(category.at("name").get<std::string>());
        EXPECT_TRUE(fs::is_regular_file(
            at(Const::magic_effect_category_icon_path + category.at("image").get<std::string>())));
    }
    const Json effects = plain(Const::magic_effect_data_json).at("MAGIC_CONTENT");
    EXPECT_EQ(effects.size(), 10u);
    for (const Json& effect : effects) {
        EXPECT_EQ(names.count(effect.at("magic_cat_name").get<std::string>()), 1u);
        EXPECT_TRUE(fs::is_regular_file(
            at(Const::magic_image_path + effect.at("magic_thumbnail").get<std::string>())));
        EXPECT_TRUE(fs::is_regular_file(
            at(Const::magic_bundle_path + effect.at("android_unity_asset").get<std::string>())));
    }
    const Json themes = plain(Const::lyrics_content_data_json).at("LYRICS_CONTENT");
    EXPECT_EQ(themes.size(), 8u);
    for (const Json& theme : themes) {
        EXPECT_TRUE(fs::is_regular_file(
            at(Const::lyrics_image_path + theme.at("lyrics_thumbnail").get<std::string>())));
        EXPECT_TRUE(fs::is_regular_file(
            at(Const::lyrics_bundle_path + theme.at("android_unity_asset").get<std::string>())));
    }
}

std::vector<fs::path> archives(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        found.push_back(entry.path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

TEST_F(SampleSiteTest, ArchivesDescribeTheirOwnSongAndLyrics) {
    const std::vector<fs::path> all = archives(at(Const::audio_zip_path));
    EXPECT_EQ(all.size(), 28u);  // 12 templates and 16 songs
    for (const fs::path& archive : all) {
        SCOPED_TRACE(archive.filename().string());
        const ZipReader zip(archive);
        const auto description = zip.read(Const::video_data_allJson);
        ASSERT_TRUE(description);
        const Json entry = Json::parse(*description).at("MUSIC_CONTENT").at(0);
        const std::string lyricsName = decryptValue(entry, "music_json_file");
        const std::string songName = decryptValue(entry, "music_mp3_file");
        EXPECT_TRUE(songName.ends_with(".mp3"));
        EXPECT_TRUE(zip.contains(songName));
        const auto lyrics = zip.read(lyricsName);
        ASSERT_TRUE(lyrics);
        double previous = 0;
        const Json lines = Json::parse(*lyrics);
        for (const Json& line : lines.at("_LyricalContent")) {
            const double time = line.at("LyricsTime").get<double>();
            EXPECT_GE(time, previous);
            previous = time;
        }
        EXPECT_GT(previous, 0);
    }
}

struct ProbedSong {
    std::string codec;
    double duration = 0;
    int channels = 0;
};

ProbedSong probe(const fs::path& file) {
    const ChildProcess::Result result = ChildProcess::run(
        {"ffprobe", "-v", "error", "-show_entries", "format=duration:stream=codec_name,channels",
         "-of", "json", file.string()});
    if (result.exitCode != 0) {
        ADD_FAILURE() << "ffprobe " << file << ": " << result.err;
        return {};
    }
    const Json json = Json::parse(result.out);
    return {json.at("streams").at(0).at("codec_name").get<std::string>(),
            std::stod(json.at("format").at("duration").get<std::string>()),
            json.at("streams").at(0).value("channels", 0)};
}

// Mono 16-bit samples at 8 kHz, decoded by ffmpeg.
std::vector<std::int16_t> decode(const fs::path& file) {
    const ChildProcess::Result result =
        ChildProcess::run({"ffmpeg", "-v", "error", "-i", file.string(), "-f", "s16le", "-ac", "1",
                           "-ar", "8000", "-"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    std::vector<std::int16_t> samples(result.out.size() / 2);
    std::memcpy(samples.data(), result.out.data(), samples.size() * 2);
    return samples;
}

double energy(const std::vector<std::int16_t>& samples, double from, double seconds) {
    const auto begin = static_cast<std::size_t>(std::max(0.0, from) * 8000);
    const auto end = std::min(samples.size(), begin + static_cast<std::size_t>(seconds * 8000));
    double sum = 0;
    for (std::size_t i = begin; i < end; ++i) {
        sum += static_cast<double>(samples[i]) * samples[i];
    }
    return end > begin ? sum / static_cast<double>(end - begin) : 0;
}

TEST_F(SampleSiteTest, SongsAreMp3OfFifteenToThirtySecondsWithTrueBeatTimes) {
    if (!ChildProcess::succeeds({"ffprobe", "-version"})) {
        GTEST_SKIP() << "ffprobe is not installed";
    }
    TempFolder scratch;
    for (const fs::path& archive : archives(at(Const::audio_zip_path))) {
        const ZipReader zip(archive);
        const Json entry =
            Json::parse(*zip.read(Const::video_data_allJson)).at("MUSIC_CONTENT").at(0);
        const std::string songName = decryptValue(entry, "music_mp3_file");
        SCOPED_TRACE(songName);
        const fs::path song = scratch / songName;
        TempFolder::write(song, *zip.read(songName));
        const ProbedSong probed = probe(song);
        EXPECT_EQ(probed.codec, "mp3");
        EXPECT_GE(probed.duration, 15.0);
        EXPECT_LE(probed.duration, 30.5);

        const Json beats =
            Json::parse(TempFolder::read(site() / "beat-times" / (songName + ".json")));
        const double bpm = beats.at("bpm").get<double>();
        const std::vector<double> times = beats.at("beats").get<std::vector<double>>();
        ASSERT_GE(times.size(), 8u);
        EXPECT_NEAR(beats.at("duration").get<double>(), probed.duration, 0.1);
        for (std::size_t i = 1; i < times.size(); ++i) {
            EXPECT_NEAR(times[i] - times[i - 1], 60.0 / bpm, 1e-6);
        }
        EXPECT_LT(times.back(), probed.duration);
    }
}

// Loudness as an independent meter (FFmpeg's EBU R128 filter) reads it from the decoded MP3.
double integratedLoudness(const fs::path& song, const fs::path& log) {
    const std::string command = "ffmpeg -hide_banner -nostats -i '" + song.string() +
                                "' -af ebur128 -f null - 2> '" + log.string() + "'";
    if (std::system(command.c_str()) != 0) {
        return 0.0;
    }
    const std::string text = TempFolder::read(log);
    const std::size_t summary = text.rfind("Integrated loudness:");
    const std::size_t value = text.find("I:", summary);
    return summary == std::string::npos || value == std::string::npos
               ? 0.0
               : std::stod(text.substr(value + 2));
}

TEST_F(SampleSiteTest, MusicSongsAreMasteredLikeCommercialMusicWithSomeQuietAndSomeMono) {
    if (!ChildProcess::succeeds({"ffmpeg", "-version"})) {
        GTEST_SKIP() << "ffmpeg is not installed";
    }
    TempFolder scratch;
    int quiet = 0;
    int mono = 0;
    int commercial = 0;
    const Json contents = envelope(Const::audio_content_data_json);
    for (const Json& record : contents.at("MUSIC_CONTENT")) {
        const fs::path archive = at(Const::audio_zip_path + decryptValue(record, "zip"));
        const ZipReader zip(archive);
        const Json entry =
            Json::parse(*zip.read(Const::video_data_allJson)).at("MUSIC_CONTENT").at(0);
        const std::string songName = decryptValue(entry, "music_mp3_file");
        SCOPED_TRACE(songName);
        EXPECT_TRUE(zip.read(decryptValue(entry, "music_json_file"))) << "every song has lyrics";
        const fs::path song = scratch / songName;
        TempFolder::write(song, *zip.read(songName));
        const double lufs = integratedLoudness(song, scratch / (songName + ".log"));
        ASSERT_LT(lufs, 0.0) << "not measured";
        if (lufs >= -14.5 && lufs <= -8.5) {
            ++commercial;
        } else if (lufs < -18.0) {
            ++quiet;
        } else {
            ADD_FAILURE() << songName << " at " << lufs << " LUFS is neither loud nor quiet";
        }
        mono += probe(song).channels == 1 ? 1 : 0;
    }
    EXPECT_EQ(quiet, 3);
    EXPECT_EQ(mono, 3);
    EXPECT_EQ(commercial, 13);
}

TEST_F(SampleSiteTest, KicksAreWhereTheBeatFileSaysTheyAre) {
    if (!ChildProcess::succeeds({"ffmpeg", "-version"})) {
        GTEST_SKIP() << "ffmpeg is not installed";
    }
    TempFolder scratch;
    const fs::path archive = at(Const::audio_zip_path + "neon_nights.zip");
    const fs::path song = scratch / "neon_nights.mp3";
    TempFolder::write(song, *ZipReader(archive).read("neon_nights.mp3"));
    const std::vector<std::int16_t> samples = decode(song);
    const Json beats =
        Json::parse(TempFolder::read(site() / "beat-times" / "neon_nights.mp3.json"));
    const std::vector<double> kicks = beats.at("kicks").get<std::vector<double>>();
    ASSERT_FALSE(kicks.empty());
    int louder = 0;
    for (const double kick : kicks) {
        // Just after a kick the signal is louder than in the quiet stretch just before it.
        louder += energy(samples, kick + 0.005, 0.06) > 1.5 * energy(samples, kick - 0.07, 0.06);
    }
    EXPECT_GE(louder, static_cast<int>(kicks.size() * 9 / 10)) << louder << " of " << kicks.size();
}

std::map<std::string, std::string> treeBytes(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            files[fs::relative(entry.path(), root).generic_string()] =
                TempFolder::read(entry.path());
        }
    }
    return files;
}

TEST(SampleSiteBuild, RebuildsReuseSongsAndGiveTheSameBytes) {
    const TempFolder folder;
    const fs::path site = folder.path() / "site";
    const ChildProcess::Result first =
        runTool({"build", ZORVIK_SOURCE_DIR "/content", site.string()});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const auto before = treeBytes(site);
    const ChildProcess::Result again =
        runTool({"build", ZORVIK_SOURCE_DIR "/content", site.string()});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_NE(again.out.find("songs encoded 0, reused 28"), std::string::npos) << again.out;
    EXPECT_NE(again.out.find("files changed 0"), std::string::npos) << again.out;

    // A fresh tree with a fresh cache: same sources, same bytes.
    const fs::path other = folder.path() / "other";
    const ChildProcess::Result fresh =
        runTool({"build", ZORVIK_SOURCE_DIR "/content", other.string()});
    ASSERT_EQ(fresh.exitCode, 0) << fresh.err;
    const auto rebuilt = treeBytes(other);
    ASSERT_EQ(rebuilt.size(), before.size());
    for (const auto& [path, bytes] : before) {
        EXPECT_TRUE(rebuilt.count(path) == 1 && rebuilt.at(path) == bytes) << path;
    }
}

TEST_F(SampleSiteTest, ValidateAcceptsTheTreeAndNamesWhatIsMissing) {
    const ChildProcess::Result valid = runTool({"validate", site().string()});
    EXPECT_EQ(valid.exitCode, 0) << valid.err;

    const TempFolder folder;
    const fs::path copy = folder.path() / "damaged";
    fs::copy(site(), copy, fs::copy_options::recursive);
    const fs::path thumbnail = copy / relativeOf(Const::home_video_thumbanail) / "golden_hour.jpg";
    ASSERT_TRUE(fs::remove(thumbnail));
    TempFolder::write(copy / relativeOf(Const::audio_zip_path) / "paper_boats.zip", "not a zip");
    const ChildProcess::Result damaged = runTool({"validate", copy.string()});
    EXPECT_EQ(damaged.exitCode, 1);
    EXPECT_NE(damaged.err.find("golden_hour.jpg is missing"), std::string::npos) << damaged.err;
    EXPECT_NE(damaged.err.find("paper_boats.zip"), std::string::npos) << damaged.err;
}

}  // namespace
}  // namespace zorvik::content
