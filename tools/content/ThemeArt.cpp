#include "tools/content/ThemeArt.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "tools/content/ContentError.h"
#include "tools/content/DecorationPainter.h"
#include "tools/content/FramePainter.h"
#include "tools/content/PlaceholderPainter.h"
#include "tools/content/SafeName.h"

namespace zorvik::content {

namespace {

// Raise when a painter changes what it draws, so cached pictures are drawn again.
constexpr int kPainterVersion = 4;
constexpr int kMaxSide = 2048;

using Json = nlohmann::json;

ThemeArt::Kind parseKind(const std::string& kind, const std::filesystem::path& file,
                         const std::string& where) {
    if (kind == "decoration") {
        return ThemeArt::Kind::decoration;
    }
    if (kind == "frame") {
        return ThemeArt::Kind::frame;
    }
    if (kind == "placeholder") {
        return ThemeArt::Kind::placeholder;
    }
    throw ContentError(file, fmt::format("{}\"kind\" \"{}\" is not one of decoration, frame, "
                                         "placeholder",
                                         where, kind));
}

void requireStyle(const ThemeArt& art, const std::filesystem::path& file,
                  const std::string& where) {
    if (art.kind == ThemeArt::Kind::decoration && !DecorationPainter::isKnownStyle(art.style)) {
        throw ContentError(file, fmt::format("{}decoration style \"{}\" is not one of {}", where,
                                             art.style, DecorationPainter::knownStyles()));
    }
    if (art.kind == ThemeArt::Kind::frame && !FramePainter::isKnownStyle(art.style)) {
        throw ContentError(file, fmt::format("{}frame style \"{}\" is not one of {}", where,
                                             art.style, FramePainter::knownStyles()));
    }
}

}  // namespace

ThemeArt ThemeArt::parse(const Json& entry, const std::filesystem::path& sourceFile,
                         const std::string& where) {
    if (!entry.is_object()) {
        throw ContentError(sourceFile, where + "must be an object");
    }
    ThemeArt art;
    if (!entry.contains("file") || !entry["file"].is_string() ||
        !entry["file"].get<std::string>().ends_with(".png")) {
        throw ContentError(sourceFile, where + "\"file\" must be a .png file name");
    }
    art.file = entry["file"].get<std::string>();
    if (const auto unsafe = SafeName::problem(art.file)) {
        throw ContentError(sourceFile, fmt::format("{}\"file\": {}", where, *unsafe));
    }
    if (!entry.contains("kind") || !entry["kind"].is_string()) {
        throw ContentError(sourceFile, where + "\"kind\" is missing");
    }
    art.kind = parseKind(entry["kind"].get<std::string>(), sourceFile, where);
    if (art.kind != Kind::placeholder) {
        if (!entry.contains("style") || !entry["style"].is_string()) {
            throw ContentError(sourceFile, where + "\"style\" is missing");
        }
        art.style = entry["style"].get<std::string>();
        requireStyle(art, sourceFile, where);
    }
    const Json size = entry.value("size", Json());
    if (!size.is_array() || size.size() != 2 || !size[0].is_number_integer() ||
        !size[1].is_number_integer() || size[0].get<int>() < 16 || size[1].get<int>() < 16 ||
        size[0].get<int>() > kMaxSide || size[1].get<int>() > kMaxSide) {
        throw ContentError(sourceFile, fmt::format("{}\"size\" must be [width, height] in pixels, "
                                                   "16 to {}",
                                                   where, kMaxSide));
    }
    art.width = size[0].get<int>();
    art.height = size[1].get<int>();
    if (entry.contains("seed")) {
        if (!entry["seed"].is_number_unsigned()) {
            throw ContentError(sourceFile, where + "\"seed\" must be a whole number");
        }
        art.seed = entry["seed"].get<std::uint32_t>();
    }
    return art;
}

std::string ThemeArt::identity() const {
    return fmt::format("art {} kind {} style {} size {}x{} seed {}", kPainterVersion,
                       static_cast<int>(kind), style, width, height, seed);
}

CairoSurface ThemeArt::paint(const RgbColor& from, const RgbColor& to) const {
    switch (kind) {
        case Kind::decoration:
            return DecorationPainter::paint(style, from, to, width, height, seed);
        case Kind::frame:
            return FramePainter::paint(style, from, to, width, height);
        case Kind::placeholder:
            break;
    }
    return PlaceholderPainter::paint(from, to, width, height);
}

}  // namespace zorvik::content
