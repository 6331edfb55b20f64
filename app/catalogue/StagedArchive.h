#pragma once

#include <functional>
#include <string>

namespace zorvik {

// Unpacks a downloaded archive (a template or a song) into a folder of its own: first into a
// staging folder beside it, checked there, and moved onto its final name only when whole, so a
// kill or a bad archive never leaves a folder that looks downloaded. Runs on any thread.
class StagedArchive {
  public:
    struct Result {
        bool ok = false;
        // What went wrong, for the log: the archive and the reason.
        std::string error;
        // True when the archive itself could not be unpacked (damaged, unsafe entries, too
        // large); false when it unpacked but the check refused what it holds.
        bool unreadable = false;
    };
    // Looks at the unpacked folder (ending in "/"); "" when it is what the caller needs, else
    // the reason it is not.
    using Check = std::function<std::string(const std::string& folder)>;

    // zip is unpacked into folder + name (the previous folder of that name is replaced).
    static Result install(const std::string& zip, const std::string& folder,
                          const std::string& name, const Check& check);
    // Where an archive named name is unpacked until it is known to be whole.
    static std::string stagingFolderOf(const std::string& folder, const std::string& name);
};

}  // namespace zorvik
