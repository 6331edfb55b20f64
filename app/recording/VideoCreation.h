#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace zorvik {

// The created-video library screen's controller: the list is built from the public video folder
// the first time the screen is shown, and each later recording is appended with AddFile.
class VideoCreation : public eng::Component {
  public:
    eng::Ref<eng::Object> createdVideo;
    eng::Ref<eng::Object> createdVideParent;
    eng::Ref<eng::Object> PreviewCretion;
    eng::Ref<eng::Object> emptyBg;

    // Builds the list from the video files in myPath (the first showing).
    void DirCount(const std::string& myPath);
    // Appends one item for a new recording; hides the empty placeholder.
    void AddFile(const std::string& newPath);

    // True once the first-showing folder scan has run: from then on new recordings are added
    // with AddFile, before that the scan picks them up.
    bool hasScanned() const { return scanned_; }
    // The videos listed, in list order.
    const std::vector<std::string>& listedPaths() const { return listedPaths_; }

    void Start() override;

    static void registerType();

  private:
    bool scanned_ = false;
    std::vector<std::string> listedPaths_;
};

}  // namespace zorvik
