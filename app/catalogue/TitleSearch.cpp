#include "app/catalogue/TitleSearch.h"

#include <glib.h>

#include <algorithm>
#include <memory>

namespace zorvik {
namespace {

using GlibString = std::unique_ptr<gchar, decltype(&g_free)>;

std::string fromGlib(gchar* converted, const std::string& fallback) {
    const GlibString owned(converted, &g_free);
    return owned ? std::string(owned.get()) : fallback;
}

std::string composed(const std::string& text) {
    return fromGlib(g_utf8_normalize(text.c_str(), static_cast<gssize>(text.size()),
                                     G_NORMALIZE_DEFAULT_COMPOSE),
                    text);
}

bool isUtf8(const std::string& text) {
    return g_utf8_validate(text.c_str(), static_cast<gssize>(text.size()), nullptr) != 0;
}

std::string lowerCase(const std::string& text) {
    return isUtf8(text)
               ? fromGlib(g_utf8_strdown(text.c_str(), static_cast<gssize>(text.size())), text)
               : text;
}

std::string upperCase(const std::string& text) {
    return isUtf8(text)
               ? fromGlib(g_utf8_strup(text.c_str(), static_cast<gssize>(text.size())), text)
               : text;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace

TitleSearch::TitleSearch(const std::string& query) : query_(composed(query)) {}

bool TitleSearch::matches(const std::string& title) const {
    const std::string name = composed(title);
    return contains(name, query_) || contains(lowerCase(name), query_) ||
           contains(upperCase(name), query_);
}

std::string TitleSearch::withoutBrackets(std::string title) {
    std::erase_if(title, [](char c) { return c == '[' || c == ']'; });
    return title;
}

}  // namespace zorvik
