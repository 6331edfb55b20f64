#pragma once

#include <array>
#include <filesystem>
#include <memory>

#include "engine/core/Ref.h"
#include "engine/ui/RecycledListCell.h"

namespace eng::render {
class ImageFileLoader;
}

namespace eng::ui {

class Button;
class Image;

// One row of the gallery's grid: kColumns thumbnail tiles, each a button over an image, with the
// file it shows and the thumbnail decode under way for it (dropped when the row is reused for
// other photos, which cancels a decode not yet started).
class GalleryThumbnailRow : public RecycledListCell {
  public:
    static constexpr int kColumns = 3;
    static constexpr const char* kIdentifier = "galleryRow";

    struct Tile {
        Ref<Object> object;
        Ref<Image> image;
        Ref<Button> button;
        std::filesystem::path path;
        std::shared_ptr<render::ImageFileLoader> loading;
    };
    std::array<Tile, kColumns> tiles;
};

}  // namespace eng::ui
