#pragma once

#include <filesystem>
#include <string>

#include "engine/core/Log.h"

namespace zorvik {

// While it lives, the app's log lines go to a file instead of standard error, which during a
// make holds only the progress bar and the outcome. When the file cannot be opened the lines
// keep going where they went.
class MakeLogFile {
  public:
    explicit MakeLogFile(std::filesystem::path path);
    ~MakeLogFile();
    MakeLogFile(const MakeLogFile&) = delete;
    MakeLogFile& operator=(const MakeLogFile&) = delete;

    // A line naming the file, for failure messages; empty when no file is written.
    std::string where() const;

  private:
    std::filesystem::path path_;
    eng::Log::Sink previous_;
    bool installed_ = false;
};

}  // namespace zorvik
