#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace zorvik {

// The created-video library screen's controller: the list is built from the public video folder
// the first time the screen is shown, newest first, and each later recording is put at the top
// with AddFile.
class VideoCreation : public eng::Component {
  public:
    static inline eng::Ref<VideoCreation> _instance;

    eng::Ref<eng::Object> createdVideo;
    eng::Ref<eng::Object> createdVideParent;
    eng::Ref<eng::Object> PreviewCretion;
    eng::Ref<eng::Object> emptyBg;

    // The library's folder: the public video folder.
    static std::string videoFolder();

    // Builds the list from the video files in myPath (the first showing).
    void DirCount(const std::string& myPath);
    // Puts one item for a new recording at the top of the list; hides the empty placeholder.
    void AddFile(const std::string& newPath);
    // Shows the player screen playing the file at videoURLPath.
    void directPreview(const std::string& videoURLPath, bool directPlay);
    // Opens the share sheet with the app's store link.
    void shareApp();

    // True once the first-showing folder scan has run: from then on new recordings are added
    // with AddFile, before that the scan picks them up.
    bool hasScanned() const { return scanned_; }
    // The videos listed, in list order (deleted items are gone).
    std::vector<std::string> listedPaths() const;

    void Awake() override;
    void Start() override;
    void LateUpdate() override;

    static void registerType();

  private:
    // As the list's first item (a new recording) or after the others.
    void addItem(const std::string& path, bool first);
    std::size_t itemCount() const;
    // The list's content grows with its rows, so the scroll view reaches the last one.
    void fitListToItems();

    bool scanned_ = false;
    std::vector<eng::Ref<eng::Object>> items_;
};

}  // namespace zorvik
