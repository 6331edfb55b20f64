#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace zorvik {

// The main controller's share of the music library: which song archives are downloading (with
// their progress) and which are on the device. Rows are recycled while the list scrolls, so a
// row asks here about the song it shows now instead of keeping a download's state itself.
class MusicLibraryState {
  public:
    static constexpr const char* kSongsFolder = "/00HomeData_Audio/";

    // The folder a song archive is unpacked into (ending in "/"), or "" when the catalogue's
    // archive name gives no folder of its own ("", ".zip", "..").
    static std::string songFolderOf(std::string_view archive);

    // A song counts as downloaded exactly when its folder exists; asked once per archive and
    // then remembered, so binding rows while scrolling touches neither disk nor heap.
    bool isDownloaded(std::string_view archive);
    bool isDownloading(std::string_view archive) const;
    // 0 to 1 while downloading (0 until the size is known).
    float progress(std::string_view archive) const;

    void beginDownload(const std::string& archive);
    void setProgress(std::string_view archive, float ratio);
    // ok: the folder is in place now; otherwise the song counts as not downloaded.
    void endDownload(std::string_view archive, bool ok);
    // Forget what is known about folders (they are asked again), e.g. after they were deleted.
    void forgetFolders();

  private:
    std::map<std::string, float, std::less<>> downloads_;
    std::map<std::string, bool, std::less<>> downloaded_;
};

}  // namespace zorvik
