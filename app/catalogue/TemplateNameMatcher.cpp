#include "app/catalogue/TemplateNameMatcher.h"

#include <glib.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace zorvik {
namespace {

using GlibString = std::unique_ptr<gchar, decltype(&g_free)>;

std::string fromGlib(gchar* converted, const std::string& fallback) {
    const GlibString owned(converted, &g_free);
    return owned ? std::string(owned.get()) : fallback;
}

std::u32string codePoints(const std::string& text) {
    std::u32string points;
    const gchar* p = text.c_str();
    const gchar* end = p + text.size();
    while (p < end) {
        points.push_back(g_utf8_get_char(p));
        p = g_utf8_next_char(p);
    }
    return points;
}

// Letters to insert, delete or change to turn one name into the other.
std::size_t editDistance(const std::u32string& a, const std::u32string& b) {
    std::vector<std::size_t> previous(b.size() + 1);
    std::vector<std::size_t> current(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        previous[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t change = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, change});
        }
        std::swap(previous, current);
    }
    return previous[b.size()];
}

}  // namespace

TemplateNameMatcher::TemplateNameMatcher(std::vector<std::string> catalogueNames)
    : names_(std::move(catalogueNames)) {
    // A template listed under several categories is one template.
    std::vector<std::string> unique;
    for (std::string& name : names_) {
        if (std::find(unique.begin(), unique.end(), name) == unique.end()) {
            unique.push_back(std::move(name));
        }
    }
    names_ = std::move(unique);
}

std::string TemplateNameMatcher::folded(const std::string& text) {
    if (!g_utf8_validate(text.c_str(), static_cast<gssize>(text.size()), nullptr)) {
        return text;
    }
    const std::string composed =
        fromGlib(g_utf8_normalize(text.c_str(), static_cast<gssize>(text.size()),
                                  G_NORMALIZE_DEFAULT_COMPOSE),
                 text);
    const std::string caseless =
        fromGlib(g_utf8_casefold(composed.c_str(), static_cast<gssize>(composed.size())), composed);
    // Folding can decompose again ("İ"), so the result is composed once more.
    return fromGlib(g_utf8_normalize(caseless.c_str(), static_cast<gssize>(caseless.size()),
                                     G_NORMALIZE_DEFAULT_COMPOSE),
                    caseless);
}

std::optional<std::string> TemplateNameMatcher::find(const std::string& typed) const {
    if (std::find(names_.begin(), names_.end(), typed) != names_.end()) {
        return typed;
    }
    const std::string wanted = folded(typed);
    for (const std::string& name : names_) {
        if (folded(name) == wanted) {
            return name;
        }
    }
    return std::nullopt;
}

std::vector<std::string> TemplateNameMatcher::closeTo(const std::string& typed) const {
    const std::string wanted = folded(typed);
    const std::u32string wantedPoints = codePoints(wanted);
    if (wantedPoints.empty()) {
        return {};
    }
    // About one slip in three letters, and at least two, counts as near.
    const std::size_t allowed = std::max<std::size_t>(2, wantedPoints.size() / 3);
    // (closeness, catalogue order) for each near name.
    std::vector<std::pair<std::size_t, std::size_t>> near;
    for (std::size_t index = 0; index < names_.size(); ++index) {
        const std::string& name = names_[index];
        const std::string candidate = folded(name);
        if (candidate.empty()) {
            continue;
        }
        const bool overlaps = candidate.find(wanted) != std::string::npos ||
                              wanted.find(candidate) != std::string::npos;
        const std::size_t distance = editDistance(wantedPoints, codePoints(candidate));
        if (overlaps || distance <= allowed) {
            near.emplace_back(overlaps ? 0 : distance, index);
        }
    }
    std::sort(near.begin(), near.end());
    std::vector<std::string> result;
    for (const auto& [closeness, index] : near) {
        result.push_back(names_[index]);
    }
    return result;
}

}  // namespace zorvik
