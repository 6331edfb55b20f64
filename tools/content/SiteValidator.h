#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zorvik::content {

// Checks a built server tree the way the app will read it: every catalogue parses (enveloped
// ones decrypt), every encrypted value decrypts, every file a catalogue names exists, every
// archive holds its description file and the files it names, every bundle holds prefab.json
// whose root object carries the bundle's name, bundle checksums match, and every video the app
// plays from the tree (a template's preview, a video a bundle carries) is an H.264 MP4.
class SiteValidator {
  public:
    struct Options {
        // A template without a preview video is a problem (a site built with previews).
        bool requirePreviews = false;
    };

    // Every problem found, each "file: reason"; empty when the tree is sound.
    static std::vector<std::string> validate(const std::filesystem::path& root, Options options);
    static std::vector<std::string> validate(const std::filesystem::path& root) {
        return validate(root, Options());
    }
};

}  // namespace zorvik::content
