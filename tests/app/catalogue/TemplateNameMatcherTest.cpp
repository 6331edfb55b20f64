#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/catalogue/TemplateNameMatcher.h"

namespace zorvik {
namespace {

// A catalogue with names in several scripts; "Café" is written with a composed "é" here.
const std::vector<std::string> kCatalogue = {"Golden Hour", "Disco Fever", "Caf\u00e9 Nights",
                                             "ДРУГ",        "Golden Hour", "Straße"};

TEST(TemplateNameMatcher, FindsTheCataloguesSpellingWhateverTheCaseOrUnicodeForm) {
    struct Case {
        const char* typed;
        std::optional<std::string> found;
    };
    const Case cases[] = {
        {"Golden Hour", "Golden Hour"},
        {"golden hour", "Golden Hour"},
        {"GOLDEN HOUR", "Golden Hour"},
        // "e" followed by a combining acute accent, as some keyboards type it.
        {"cafe\u0301 nights", "Caf\u00e9 Nights"},
        {"CAF\u00c9 NIGHTS", "Caf\u00e9 Nights"},
        {"друг", "ДРУГ"},
        {"STRASSE", "Straße"},
        {"Golden", std::nullopt},  // a part of a name is not the name
        {"Golden  Hour", std::nullopt},
        {"", std::nullopt},
    };
    const TemplateNameMatcher matcher(kCatalogue);
    for (const Case& c : cases) {
        EXPECT_EQ(matcher.find(c.typed), c.found) << c.typed;
    }
}

TEST(TemplateNameMatcher, AnExactNameWinsOverOneThatDiffersInCaseOnly) {
    const TemplateNameMatcher matcher({"NIGHT", "Night"});
    EXPECT_EQ(matcher.find("Night"), "Night");
    EXPECT_EQ(matcher.find("NIGHT"), "NIGHT");
    EXPECT_EQ(matcher.find("night"), "NIGHT");  // the first in catalogue order
}

TEST(TemplateNameMatcher, OffersTheNamesThatWereProbablyMeant) {
    struct Case {
        const char* typed;
        std::vector<std::string> near;
    };
    const Case cases[] = {
        {"golden hr", {"Golden Hour"}},
        {"Goldn Hour", {"Golden Hour"}},
        {"disco", {"Disco Fever"}},
        {"golden hour at dusk", {"Golden Hour"}},
        {"cafe nights", {"Caf\u00e9 Nights"}},  // one letter away, accent and all
        {"Thunder Road", {}},
        {"", {}},
    };
    const TemplateNameMatcher matcher(kCatalogue);
    for (const Case& c : cases) {
        EXPECT_EQ(matcher.closeTo(c.typed), c.near) << c.typed;
    }
}

}  // namespace
}  // namespace zorvik
