#pragma once

#include <string>
#include <string_view>

namespace zorvik {

// How cached files are named. Every name comes from the catalogue, i.e. from outside, so each is
// reduced to one safe file name before it meets the file system: the part after the last "/"
// (or "\"), without NUL bytes; "", "." and ".." are not names and give "" (callers skip those).
class CacheNaming {
  public:
    // The file name of an address or catalogue path: "a/b/c.jpg" -> "c.jpg".
    static std::string fileNameOf(std::string_view address);
    // The template folder of an archive name: every ".zip" removed ("my.zip.zip" -> "my").
    static std::string templateFolderName(std::string_view archiveName);
    static bool isSafeFileName(std::string_view name);

    // Names of work in progress, beside the file or folder they become when complete: a file
    // being downloaded (a catalogue file being refreshed, a thumbnail, a preview, a bundle) and an
    // archive being unpacked. A download arrives under "<name>.download" (the engine's file
    // handler writes it to "<name>.download.part" until the transfer is complete), and the app
    // renames it onto the cached name once it has checked what came (not an error page, a
    // catalogue that reads), so a cached copy is only ever replaced by one that is good.
    static constexpr std::string_view kArrivingSuffix = ".download";
    static constexpr std::string_view kUnpackingPrefix = ".unpacking-";
    // Such a name: found at start-up, it was left by a run that did not finish.
    static bool isWorkInProgress(std::string_view name, bool isFolder);
    // Where a download of path is written until it is complete.
    static std::string downloadingPathOf(const std::string& path);
    // Gives a complete download its final name (replacing what was there); false, with the
    // reason logged and the partial file removed, when that fails.
    static bool moveIntoPlace(const std::string& arriving, const std::string& path);
    // A file:// address for a local path; "%" is escaped because the loader decodes escapes.
    static std::string fileUrlOf(const std::string& path);
};

}  // namespace zorvik
