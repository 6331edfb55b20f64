#include "engine/render/HyphenatedWords.h"

#include <glib.h>

#include <cstddef>
#include <memory>

namespace eng::render {
namespace {

struct AttrListDeleter {
    void operator()(PangoAttrList* list) const { pango_attr_list_unref(list); }
};

bool isWordCharacter(std::string_view text, std::size_t at) {
    if (at >= text.size()) {
        return false;
    }
    const gunichar c =
        g_utf8_get_char_validated(text.data() + at, static_cast<gssize>(text.size() - at));
    return c != static_cast<gunichar>(-1) && c != static_cast<gunichar>(-2) && g_unichar_isalnum(c);
}

// Byte offset of the character before `at` (at > 0).
std::size_t previousCharacter(std::string_view text, std::size_t at) {
    const char* start = text.data();
    return static_cast<std::size_t>(g_utf8_find_prev_char(start, start + at) - start);
}

std::size_t nextCharacter(std::string_view text, std::size_t at) {
    std::size_t next = at + 1;
    while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) {
        ++next;
    }
    return next;
}

bool isHyphenInWord(std::string_view text, std::size_t at) {
    return text[at] == '-' && at > 0 && isWordCharacter(text, previousCharacter(text, at)) &&
           isWordCharacter(text, at + 1);
}

}  // namespace

void HyphenatedWords::keepTogether(PangoLayout* layout, std::string_view text) {
    if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
        pango_layout_set_attributes(layout, nullptr);
        return;
    }
    std::unique_ptr<PangoAttrList, AttrListDeleter> attributes(pango_attr_list_new());
    std::size_t at = 0;
    while (at < text.size()) {
        if (!isHyphenInWord(text, at)) {
            at = nextCharacter(text, at);
            continue;
        }
        // Widen to the whole word around the hyphen (more hyphens included).
        std::size_t start = at;
        while (start > 0) {
            const std::size_t before = previousCharacter(text, start);
            if (!isWordCharacter(text, before) && !isHyphenInWord(text, before)) {
                break;
            }
            start = before;
        }
        std::size_t end = at;
        while (end < text.size() && (isWordCharacter(text, end) || isHyphenInWord(text, end))) {
            end = nextCharacter(text, end);
        }
        PangoAttribute* keep = pango_attr_allow_breaks_new(FALSE);
        keep->start_index = static_cast<guint>(start);
        keep->end_index = static_cast<guint>(end);
        pango_attr_list_insert(attributes.get(), keep);
        at = end;
    }
    pango_layout_set_attributes(layout, attributes.get());
}

}  // namespace eng::render
