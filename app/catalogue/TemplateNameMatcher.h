#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zorvik {

// Finds a template by the name a user typed on a command line, the way the home screen's search
// reads names: letter case does not matter in any script ("golden hour", "ÉTÉ"), and either
// Unicode form of an accented letter is the same letter. When nothing matches, it offers the
// names that were probably meant.
class TemplateNameMatcher {
  public:
    explicit TemplateNameMatcher(std::vector<std::string> catalogueNames);

    // The catalogue's own spelling of the typed name; an exact match wins over one that differs
    // in case only. Empty when no template has this name.
    std::optional<std::string> find(const std::string& typed) const;

    // Names that contain the typed text (or are contained in it) or are a few letters away from
    // it, closest first; empty when none is near.
    std::vector<std::string> closeTo(const std::string& typed) const;

    // The form names are compared in: composed and case-folded.
    static std::string folded(const std::string& text);

  private:
    std::vector<std::string> names_;
};

}  // namespace zorvik
