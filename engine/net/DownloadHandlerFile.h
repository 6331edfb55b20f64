#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/net/DownloadHandler.h"

namespace eng::net {

// Streams the body into one file; nothing is held in memory beyond the current chunk.
//
// The body is written to "<path>.part" beside the destination and renamed onto `path` only when
// the transfer is complete and successful: every announced byte arrived, the server answered
// with success, and the data reached the disk. Until then a file already at `path` (the copy
// cached by an earlier start) stays as it was. A failed, aborted or cancelled transfer, or a
// handler destroyed before completion, deletes the ".part" file and leaves `path` untouched.
// A process killed mid-way leaves only a ".part" file, which removeStalePartFiles() clears at
// the next start. One download at a time per destination.
//
// The ".part" file is created (or truncated) when the request is sent, so an unwritable
// folder fails the request before any traffic.
class DownloadHandlerFile : public DownloadHandler {
  public:
    static constexpr const char* kPartSuffix = ".part";

    explicit DownloadHandlerFile(std::filesystem::path path);
    ~DownloadHandlerFile() override;

    bool BeginContent() override;
    bool ReceiveData(const uint8_t* data, size_t length) override;
    bool CompleteContent() override;
    void AbortContent() override;

    // Abandons the download: the request is aborted at once (it ends as an aborted
    // ConnectionError, "cancelled"), the ".part" file is deleted and `path` keeps what it had.
    // After a completed download it does nothing: the file is whole.
    void Cancel();

    const std::filesystem::path& path() const { return path_; }
    // Where the body is written while it arrives.
    const std::filesystem::path& partPath() const { return partPath_; }

    // Deletes the ".part" files left directly in `folder` by downloads that a killed process
    // never finished (not in subfolders; folders named so are left alone). Call it before
    // any download into `folder` starts. Returns how many were removed; a file that cannot
    // be removed, or an unreadable folder, is reported in *error (when given), naming it. A
    // missing folder is not an error.
    static size_t removeStalePartFiles(const std::filesystem::path& folder,
                                       std::string* error = nullptr);

  private:
    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };

    bool open();
    bool allAnnouncedBytesArrived();
    void removePartialFile();

    std::filesystem::path path_;
    std::filesystem::path partPath_;
    std::unique_ptr<std::FILE, FileCloser> file_;
    bool complete_ = false;
};

}  // namespace eng::net
