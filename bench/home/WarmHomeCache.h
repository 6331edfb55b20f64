#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zorvik::bench {

// A storage root as the app leaves it after an online start: the category file, the encrypted
// home contents file, every category icon and every template thumbnail in the cache, so the home
// screen builds without touching the network. Templates are dealt to the categories in turn;
// thumbnails are distinct 360 x 640 JPEGs like the ones the content tool renders.
class WarmHomeCache {
  public:
    WarmHomeCache(const std::string& name, std::vector<std::string> categories, int templates);
    ~WarmHomeCache();
    WarmHomeCache(const WarmHomeCache&) = delete;
    WarmHomeCache& operator=(const WarmHomeCache&) = delete;

    const std::string& root() const { return root_; }
    const std::vector<std::string>& categories() const { return categories_; }
    int templates() const { return templates_; }

    static std::string templateName(int index);
    static std::string thumbnailName(int index);

  private:
    void writeCategoryFile() const;
    void writeContentsFile() const;
    void writeIcons() const;
    void writeThumbnails() const;

    std::string root_;
    std::vector<std::string> categories_;
    int templates_;
};

}  // namespace zorvik::bench
