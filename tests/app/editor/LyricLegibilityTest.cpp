// Every sample template's lyrics can be read in the frames it records: each line fits its text
// box whole, and its letters stand out from what lies right around them (an outline, a shadow or
// a band) by a contrast ratio of at least 4.5:1, over a real photo in every photo place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "app/audio/LyricalSync.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Texture.h"
#include "engine/ui/Text.h"
#include "tests/app/editor/EditorFixture.h"

namespace zorvik::testing {
namespace {
namespace fs = std::filesystem;

// Each folder of the template sources becomes a playable template: lyricsOf reads its lines, their
// texts and end times go back out beside a tone, and the matching theme bundle is copied in. The
// test then steps the open editor forward from line to line, so time within a template only grows.
// At each stop it checks that the text layout cuts nothing off and calls measure, which renders
// one moment three times through frameWithLines and compares the pixels. Those renders rely on
// nothing advancing the scene between them.
const fs::path kBundles = fs::path(ZORVIK_SAMPLE_SITE_DIR) / "uploads/android/magic_contents";
const fs::path kTemplates = fs::path(ZORVIK_SOURCE_DIR) / "content/templates";
// Fog over a dark jetty: bright and dark grounds in one real photo.
const fs::path kPhoto = "/usr/share/wallpapers/ColdRipple/contents/images/1280x1024.jpg";

constexpr int kWidth = 720;
constexpr int kHeight = 1280;

struct Line {
    std::string text;
    double start = 0.0;
    double end = 0.0;
};

// The template's own lyrics, from its readable source (JSON times end lines, LRC stamps start
// them).
std::vector<Line> lyricsOf(const std::string& id) {
    std::vector<Line> lines;
    const fs::path folder = kTemplates / id;
    if (fs::exists(folder / "lyrics.json")) {
        std::ifstream in(folder / "lyrics.json");
        const nlohmann::json j = nlohmann::json::parse(in);
        // An entry holds only its end, so it starts where the one before ended: ends of 3 and 6
        // give 0 to 3 and 3 to 6.
        double previous = 0.0;
        for (const auto& entry : j.at("_LyricalContent")) {
            const double end = entry.at("LyricsTime").is_string()
                                   ? std::stod(entry.at("LyricsTime").get<std::string>())
                                   : entry.at("LyricsTime").get<double>();
            lines.push_back({entry.at("Lyrics").get<std::string>(), previous, end});
            previous = end;
        }
        return lines;
    }
    std::ifstream in(folder / "lyrics.lrc");
    // The whole row has to match, so rows without a numeric stamp, such as a title tag, are
    // skipped.
    const std::regex stamp(R"(\[(\d+):(\d+(?:\.\d+)?)\](.*))");
    std::string text;
    while (std::getline(in, text)) {
        std::smatch m;
        if (std::regex_match(text, m, stamp)) {
            // [01:02.5] gives 1 * 60 + 2.5 = 62.5 seconds.
            const double at = std::stod(m[1]) * 60.0 + std::stod(m[2]);
            if (!lines.empty()) {
                lines.back().end = at;
            }
            lines.push_back({m[3].str(), at, at});
        }
    }
    if (!lines.empty() && lines.back().text.empty()) {
        lines.pop_back();  // a closing stamp ends the last line
    } else if (!lines.empty()) {
        // No stamp closed the last line, so it is given four seconds; without them its look would
        // fall on the very moment it starts.
        lines.back().end = lines.back().start + 4.0;
    }
    return lines;
}

// Relative luminance as WCAG defines it: the sRGB curve is undone before weighting, and the
// weights add up to 1, so black gives 0 and white 1. Alpha plays no part.
double luminance(eng::Color c) {
    const auto linear = [](float v) {
        return v <= 0.04045f ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

// The order of the arguments does not matter. White on black gives 1.05 / 0.05 = 21, equal colours
// give 1, and the added 0.05 keeps black from dividing by zero.
double contrast(double a, double b) {
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// What a reader sees of one line: the share of the pixels right around its letters that stand
// out from the letters by 4.5:1.
struct Legibility {
    int letterPixels = 0;
    int aroundPixels = 0;
    // Stays 0 when there are no letters or nothing around them, so an empty measurement cannot
    // pass.
    double readableShare = 0.0;
};

class LyricLegibility : public EditorTest {
  protected:
    eng::render::Camera& camera() {
        return *controller().renderCamObjct->getComponent<eng::render::Camera>();
    }
    std::vector<eng::ui::Text*> lineTexts() {
        std::vector<eng::ui::Text*> texts;
        for (const textList& group : controller()._lyrics->lyricsTxt) {
            if (!group.texts.empty() && group.texts.back()) {
                texts.push_back(group.texts.back().get());  // drawn last: the letters themselves
            }
        }
        return texts;
    }
    // Without ink the letters keep their own colour. With it only the last text of each group is
    // recoloured, so anything drawn beneath it looks the same in every frame.
    std::shared_ptr<eng::render::Texture> frameWithLines(std::optional<eng::Color> ink) {
        std::vector<eng::Color> kept;
        for (eng::ui::Text* text : lineTexts()) {
            kept.push_back(text->color);
            if (ink) {
                text->color = *ink;
            }
        }
        // Framed as a recording frames it: the preview area fills the frame.
        eng::render::Camera& cam = camera();
        const auto corners = cam.gameObject().rectTransform().worldCorners();
        const float kept_size = cam.orthographicSize;
        // Half the height between corners 0 and 1, as the orthographic size counts from the middle
        // of the view to its edge. The old size goes back after the render so the scene is left as
        // it was.
        cam.orthographicSize = (corners[1].y - corners[0].y) / 2.0f;
        auto frame = cam.renderToTexture(kWidth, kHeight);
        cam.orthographicSize = kept_size;
        std::size_t i = 0;
        for (eng::ui::Text* text : lineTexts()) {
            // Colours return by position, which needs lineTexts to give the same texts in the same
            // order as above.
            text->color = kept[i++];
        }
        return frame;
    }

    // Letters are where two frames with the line in magenta and in green differ fully; around
    // them, the pixels up to 3 px away that neither frame's letters touch.
    Legibility measure() {
        const auto seen = frameWithLines(std::nullopt);
        // Magenta and green are opposite in all three channels: a pixel wholly covered by a letter
        // differs by 1, a half covered one by about 0.5, the ground by 0.
        const auto magenta = frameWithLines(eng::Color{1, 0, 1, 1});
        const auto green = frameWithLines(eng::Color{0, 1, 0, 1});
        std::vector<float> coverage(static_cast<std::size_t>(kWidth * kHeight), 0.0f);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const eng::Color a = magenta->getPixel(x, y);
                const eng::Color b = green->getPixel(x, y);
                coverage[static_cast<std::size_t>(y * kWidth + x)] =
                    std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            }
        }
        const auto at = [&](int x, int y) {
            return coverage[static_cast<std::size_t>(y * kWidth + x)];
        };
        Legibility result;
        double inkSum = 0.0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                // Edge pixels blend with the ground and would shift the ink's average, so only
                // nearly solid ones count.
                if (at(x, y) > 0.9f) {
                    inkSum += luminance(seen->getPixel(x, y));
                    ++result.letterPixels;
                }
            }
        }
        if (result.letterPixels == 0) {
            return result;
        }
        const double ink = inkSum / result.letterPixels;
        int readable = 0;
        // The margin of 3 keeps the search below inside the frame.
        for (int y = 3; y < kHeight - 3; ++y) {
            for (int x = 3; x < kWidth - 3; ++x) {
                // Drops the letters with their soft edges, leaving only what lies around them.
                if (at(x, y) > 0.02f) {
                    continue;
                }
                bool near = false;
                for (int dy = -3; dy <= 3 && !near; ++dy) {
                    for (int dx = -3; dx <= 3 && !near; ++dx) {
                        // A 7 x 7 square is searched, so a pixel 3 across and 3 down from a letter
                        // still counts.
                        near = at(x + dx, y + dy) > 0.5f;
                    }
                }
                if (near) {
                    ++result.aroundPixels;
                    readable += contrast(ink, luminance(seen->getPixel(x, y))) >= 4.5 ? 1 : 0;
                }
            }
        }
        result.readableShare =
            result.aroundPixels > 0 ? static_cast<double>(readable) / result.aroundPixels : 0.0;
        return result;
    }
};

TEST_F(LyricLegibility, EverySampleTemplatesLyricsFitTheirBoxAndStandOut) {
    auto decoded = eng::render::ImageCodec::decodeFile(kPhoto);
    if (!decoded) {
        GTEST_SKIP() << "the sample photo " << kPhoto
                     << " is missing; scripts/install-deps installs plasma-workspace-wallpapers";
    }
    for (const auto& entry : fs::directory_iterator(kTemplates)) {
        const std::string id = entry.path().filename().string();
        const std::string bundle = id + "_theme";
        SCOPED_TRACE(id);
        const std::vector<Line> lines = lyricsOf(id);
        ASSERT_FALSE(lines.empty());
        std::vector<std::pair<std::string, nlohmann::json>> file;
        for (const Line& line : lines) {
            file.emplace_back(line.text, line.end);
        }
        writeTemplate(id, toneWav(lines.back().end + 1.0), lyricsFile(file));
        fs::create_directories(root() + "/magic");
        fs::copy_file(kBundles / bundle, root() + "/magic/" + bundle,
                      fs::copy_options::overwrite_existing);
        ASSERT_TRUE(open(id, bundle));
        ASSERT_TRUE(controller()._lyrics);
        controller().setImgOnClickedBtn(decoded.texture, true);

        double now = 0.0;
        for (const Line& line : lines) {
            SCOPED_TRACE(line.text);
            // Well inside the line, away from the changes at both ends: a line from 10 to 15 is
            // looked at when the time is 13.
            const double settled = line.start + (line.end - line.start) * 0.6;
            seconds(settled - now);
            now = settled;
            for (eng::ui::Text* text : lineTexts()) {
                if (text->text == line.text) {
                    const eng::render::TextLayout& layout = text->layout();
                    // Pango counts every line the text wraps into: three wrapped lines in a box
                    // showing two fail here.
                    EXPECT_EQ(layout.shownLines(),
                              pango_layout_get_line_count(layout.pangoLayout()))
                        << "the line does not fit its box whole";
                }
            }
            const Legibility seen = measure();
            ASSERT_GT(seen.letterPixels, 200) << "the line is not in the frame";
            EXPECT_GE(seen.readableShare, 0.9)
                << "of " << seen.aroundPixels << " pixels around the letters";
        }
        controller().backBtnClickToEditScreen();
        driver().frames(2);
    }
}

}  // namespace
}  // namespace zorvik::testing
