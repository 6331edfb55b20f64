#pragma once

#include <filesystem>
#include <string>

namespace eng::media {

// Puts a finished file at its final name so that no reader ever sees it half there: the data is
// synced, then renamed; across file systems it is copied to a hidden ".part" name beside the
// target (".<name>.part-<process id>"), synced and renamed. The source is gone afterwards.
//
// An existing file is never replaced: when the target's name is taken (another recording made in
// the same millisecond, by this process or another), the file goes to the next free name,
// "<stem>-2<ext>", "<stem>-3<ext>" and so on, and that path is returned. Throws
// std::filesystem::filesystem_error (or std::runtime_error) naming the files; on failure nothing is
// left at the target.
class FileMover {
  public:
    static std::filesystem::path moveIntoPlace(const std::filesystem::path& source,
                                               const std::filesystem::path& target);

    // The hidden copy a move across file systems makes beside target, for this process.
    static std::filesystem::path partPath(const std::filesystem::path& target);
    // Whether name is such a copy, and which process made it.
    static bool isPart(const std::string& name, long& owner);
};

}  // namespace eng::media
