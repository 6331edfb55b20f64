// The editor's photo slots: picking a photo for a slot, the crop view it opens in, putting the
// cropped photo into the slot, deleting photos, and the preview's photo groups showing the photos
// in turn.

#include <algorithm>
#include <exception>

#include "app/catalogue/ThemeBundleData.h"
#include "app/editor/FetchServerData.h"
#include "app/editor/PhotoSelectioButton.h"
#include "engine/core/Log.h"
#include "engine/platform/GalleryPicker.h"
#include "engine/platform/Services.h"
#include "engine/platform/ToastService.h"
#include "engine/render/ImageFileLoader.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"

namespace zorvik {
namespace {

// White at zero alpha: a slot left without a photo draws nothing, while show() brings it back to
// full opacity.
constexpr eng::Color kEmptySlot{1.0f, 1.0f, 1.0f, 0.0f};

// Sets the tint along with the texture, because a slot emptied earlier still has the transparent
// kEmptySlot colour and would keep a new photo invisible.
void show(eng::ui::Image& image, std::shared_ptr<eng::render::Texture> texture) {
    image.setTexture(std::move(texture));
    image.color = eng::Color::white();
}

// Null for an empty reference as well as for an object without the component, so callers need a
// single test.
PhotoSelectioButton* slotButton(const eng::Ref<eng::Object>& slot) {
    return slot ? slot->getComponent<PhotoSelectioButton>() : nullptr;
}

}  // namespace

// The index is clamped to the range from 0 to the number of photos already chosen, so slots fill
// without gaps. With two photos in, a tap on slot 5 becomes index 2, the first free one, while a
// tap on slot 1 stays 1 and will replace that photo.
void FetchServerData::PickImage(std::int32_t buttonIndex) {
    const auto filled = static_cast<std::int32_t>(seletecPhotoImage.size());
    const std::int32_t index = std::max(0, std::min(buttonIndex, filled));
    currentPhotoSelectIndex = index;
    // With no slot at this index the reference is left empty, and setImgOnClickedBtn then drops
    // the cropped photo instead of filling a stale slot.
    currentButtonTexture = index < static_cast<std::int32_t>(photoSelectionSetRaw.size())
                               ? photoSelectionSetRaw[static_cast<std::size_t>(index)]
                               : eng::Ref<eng::Object>{};
    stopAllVideoActivity();
    eng::platform::GalleryPicker& gallery = eng::platform::Services::galleryPicker();
    if (gallery.isBusy()) {
        return;
    }
    try {
        // The answer comes through a callback, so it holds a Ref and tests it: the controller may
        // be gone by then.
        gallery.pickImage({"Select a photo", "image/*", -1},
                          [controller = eng::Ref<FetchServerData>(this)](const std::string& path) {
                              if (controller) {
                                  controller->onPhotoPicked(path);
                              }
                          });
    } catch (const std::exception& error) {
        // The preview stays stopped and the slots as they are; the user can tap again.
        eng::Log::warning(std::string("the gallery could not be opened: ") + error.what());
    }
}

// An empty path means no photo came back. If the edit has no photos at all, the whole editor is
// torn down; with at least one, just the crop screen closes and the edit stays.
void FetchServerData::onPhotoPicked(const std::string& path) {
    if (path.empty()) {
        eng::setActive(cropScreen, false);
        if (seletecPhotoImage.empty()) {
            eng::setActive(loadingScreen, false);
            backBtnClickToEditScreen();
        }
        return;
    }
    eng::setActive(loadingScreen, false);
    // A photo still decoding from an earlier pick is given up first, so it cannot turn up later
    // and replace the newer one in the crop view.
    stopRoutine("loadPickedPhoto");
    startRoutine("loadPickedPhoto", loadPickedPhoto(path));
}

// The path is taken by value because the routine outlives the call: a reference to the caller's
// string could dangle after the first co_await.
eng::Routine FetchServerData::loadPickedPhoto(std::string path) {
    eng::render::DecodeOptions options;
    options.maxSize = -1;
    options.readable = false;
    options.mipmap = true;
    const std::shared_ptr<eng::render::ImageFileLoader> load =
        eng::render::ImageFileLoader::load(path, options);
    while (!load->isDone()) {
        co_await eng::nextFrame();
    }
    if (!load->succeeded()) {
        // Nothing to crop: the crop screen stays closed and the slots keep their photos.
        eng::Log::warning("picked photo not opened: " + load->error());
        eng::platform::Services::toast().show(load->tooLarge() ? kPhotoTooLarge : kPhotoNotOpened);
        co_return;
    }
    const std::shared_ptr<eng::render::Texture> photo = load->texture();
    if (!imageToZoom) {
        eng::Log::error("the crop screen has no photo view; picked photo " + path + " not shown");
        co_return;
    }
    // The crop view's previous photo lives nowhere else (slots hold their crops).
    if (const std::shared_ptr<eng::render::Texture> previous = imageToZoom->texture();
        previous && previous != photo) {
        // Skipped when the view already holds this same texture, which would otherwise be
        // destroyed just before being shown.
        previous->destroy();
    }
    show(*imageToZoom, photo);
    eng::setActive(cropScreen, true);
    // Height goes first, then width.
    setTransform(static_cast<float>(photo->height()), static_cast<float>(photo->width()));
}

// Fits the photo to the height of the frame and keeps its proportions, so a wide photo may stick
// out at the sides. For a frame 600 high and a photo 1600 wide by 1200 high, the view becomes 600
// / 1200 * 1600 = 800 wide and 600 high. A height of zero skips the sizing, which divides by it.
void FetchServerData::setTransform(float ImgHight, float ImgWidth) {
    if (refrenceImg) {
        const eng::Vector2 frame = refrenceImg->rectTransform().size();
        width = frame.x;
        height = frame.y;
    }
    if (imageToZoom && ImgHight > 0.0f) {
        eng::RectTransform& rect = imageToZoom->rectTransform();
        rect.setSizeWithCurrentAnchors(0, height / ImgHight * ImgWidth);
        rect.setSizeWithCurrentAnchors(1, height / ImgHight * ImgHight);
    }
    eng::setActive(cropScreen, true);
}

// With isSetDirect the texture goes straight into the first six groups at most, and slots and the
// photo list stay untouched. Otherwise this takes over the texture: it ends up in the slot being
// filled, or is destroyed if there is none.
void FetchServerData::setImgOnClickedBtn(std::shared_ptr<eng::render::Texture> CurrentTexture,
                                         bool isSetDirect) {
    if (isSetDirect) {
        const std::size_t groups = std::min<std::size_t>(selectImgsList.size(), 6);
        for (std::size_t g = 0; g < groups; ++g) {
            for (const eng::Ref<eng::ui::Image>& image : selectImgsList[g].selectedImgs) {
                if (image) {
                    show(*image, CurrentTexture);
                }
            }
        }
        return;
    }
    PhotoSelectioButton* slot = slotButton(currentButtonTexture);
    if (slot == nullptr || !slot->selectedPhoto) {
        eng::Log::error("no photo slot is being filled; the cropped photo is dropped");
        if (CurrentTexture) {
            CurrentTexture->destroy();
        }
        return;
    }
    const eng::Ref<eng::ui::Image> img = slot->selectedPhoto;
    const std::size_t before = seletecPhotoImage.size();
    const auto index = static_cast<std::size_t>(std::max(currentPhotoSelectIndex, 0));
    // A filled slot is replaced in place, so the photo order holds: with three entries and index
    // 1, the middle one is erased and img goes back in at 1. An index beyond the end appends
    // instead.
    if (const std::shared_ptr<eng::render::Texture> old = img->texture()) {
        if (before > 0 && index < before) {
            seletecPhotoImage.erase(seletecPhotoImage.begin() + static_cast<std::ptrdiff_t>(index));
        }
        // Preview groups may still show this texture, so distributePhotos() below has to run
        // before returning to give them a live one.
        old->destroy();
        if (index <= seletecPhotoImage.size()) {
            seletecPhotoImage.insert(seletecPhotoImage.begin() + static_cast<std::ptrdiff_t>(index),
                                     img);
        } else {
            seletecPhotoImage.push_back(img);
        }
    } else {
        seletecPhotoImage.push_back(img);
    }
    show(*img, std::move(CurrentTexture));
    eng::setActive(slot->deletePhotoBtn, true);
    distributePhotos();
}

// Deals the photos out in turn, one per group, starting over when they run out: three photos over
// seven groups give 0, 1, 2, 0, 1, 2, 0. With no photos the groups keep what they show.
void FetchServerData::distributePhotos() {
    const std::size_t n = seletecPhotoImage.size();
    if (n == 0) {
        return;
    }
    std::size_t k = 0;
    for (const selectedImages& group : selectImgsList) {
        const eng::Ref<eng::ui::Image>& source = seletecPhotoImage[k];
        const std::shared_ptr<eng::render::Texture> photo =
            source ? source->texture() : std::shared_ptr<eng::render::Texture>{};
        for (const eng::Ref<eng::ui::Image>& image : group.selectedImgs) {
            if (image) {
                show(*image, photo);
            }
        }
        k = (k + 1) % n;
    }
}

// Merges the theme's photo places into the existing groups by position, group g into group g, so
// both show the same photo.
void FetchServerData::joinThemePhotoGroups(const eng::Object& theme) {
    for (selectedImages& group : selectImgsList) {
        // References to images that no longer exist go first; the lookup of shownNow below uses
        // the front image without testing it.
        std::erase_if(group.selectedImgs,
                      [](const eng::Ref<eng::ui::Image>& image) { return !image; });
    }
    const std::shared_ptr<eng::render::Texture> shownNow =
        !selectImgsList.empty() && !selectImgsList.front().selectedImgs.empty()
            ? selectImgsList.front().selectedImgs.front()->texture()
            : nullptr;
    for (const ThemeBundleData* bundleData : theme.getComponentsInChildren<ThemeBundleData>(true)) {
        for (std::size_t g = 0; g < bundleData->selectImgsList.size(); ++g) {
            // As g rises by one at a time, adding a single group whenever it reaches the end is
            // enough to keep the index valid.
            if (g == selectImgsList.size()) {
                selectImgsList.emplace_back();
            }
            for (const eng::Ref<eng::ui::Image>& image :
                 bundleData->selectImgsList[g].selectedImgs) {
                if (image) {
                    selectImgsList[g].selectedImgs.push_back(image);
                    // Without chosen photos distributePhotos() does nothing, so the new images
                    // take the picture the first group already shows.
                    if (seletecPhotoImage.empty() && shownNow) {
                        show(*image, shownNow);
                    }
                }
            }
        }
    }
    distributePhotos();
}

// Takes one photo out of the order and deals the rest out again. An index out of range removes
// nothing.
void FetchServerData::resetImageEffectAnimation(std::int32_t output) {
    if (output >= 0 && static_cast<std::size_t>(output) < seletecPhotoImage.size()) {
        seletecPhotoImage.erase(seletecPhotoImage.begin() + output);
    }
    distributePhotos();
}

// Closes the gap after a deletion by moving later photos forward. If slots 0, 1, 2 held A, B, C
// and B left the list, slot 1 takes C from slot 2's image and slot 2 is emptied. Going upwards
// matters: each texture is read before its old slot is overwritten or cleared.
void FetchServerData::resetGalleryImageButtons() {
    for (std::size_t k = 0; k < photoSelectionSetRaw.size(); ++k) {
        PhotoSelectioButton* slot = slotButton(photoSelectionSetRaw[k]);
        if (slot == nullptr || !slot->selectedPhoto) {
            continue;
        }
        eng::ui::Image& own = *slot->selectedPhoto;
        if (k < seletecPhotoImage.size()) {
            const eng::Ref<eng::ui::Image>& entry = seletecPhotoImage[k];
            show(own, entry ? entry->texture() : nullptr);
            eng::setActive(slot->deletePhotoBtn, true);
            // The entry must now point at this slot's own image, since the one it came from may be
            // cleared further on.
            seletecPhotoImage[k] = slot->selectedPhoto;
        } else {
            // Only the reference is dropped: after a shift, an earlier slot shows this same
            // texture.
            own.setTexture(nullptr);
            own.color = kEmptySlot;
            eng::setActive(slot->deletePhotoBtn, false);
        }
    }
}

}  // namespace zorvik
