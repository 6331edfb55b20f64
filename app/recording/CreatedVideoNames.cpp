/*
 * Writes the file names of the library's listed paths into one text element, again only when their
 * count changes.
 */
#include "app/recording/CreatedVideoNames.h"

#include <filesystem>
#include <string>

#include "app/recording/VideoCreation.h"
#include "engine/core/Registry.h"
#include "engine/ui/Text.h"

namespace zorvik {

void CreatedVideoNames::Update() {
    // shown_ starts at the largest size_t, which matches no real count, so an empty library also
    // gets its text written once.
    if (!library || !names || library->listedPaths().size() == shown_) {
        return;
    }
    shown_ = library->listedPaths().size();
    std::string text;
    for (const std::string& path : library->listedPaths()) {
        text += std::filesystem::path(path).filename().string() + "\n";
    }
    names->setText(text);
}

void CreatedVideoNames::registerType() {
    eng::Registry::instance()
        .add<CreatedVideoNames>("CreatedVideoNames")
        .field("library", &CreatedVideoNames::library)
        .field("names", &CreatedVideoNames::names);
}

}  // namespace zorvik
