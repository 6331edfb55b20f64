#pragma once

#include <filesystem>
#include <string>

namespace eng::ui {

// One picture the gallery screen can show: its file, the folder it lies in relative to the
// Pictures folder ("" for the Pictures folder itself, "Trips/2024" below it), and when it was
// last changed (the gallery lists newest first).
struct GalleryPhoto {
    std::filesystem::path path;
    std::string folder;
    std::filesystem::file_time_type modified;
};

}  // namespace eng::ui
