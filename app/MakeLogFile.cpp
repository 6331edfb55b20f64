/*
 * Sends log lines to a newly truncated file while the object lives, then puts the earlier sink
 * back.
 */
#include "app/MakeLogFile.h"

#include <fstream>
#include <memory>
#include <mutex>
#include <system_error>

namespace zorvik {

MakeLogFile::MakeLogFile(std::filesystem::path path) : path_(std::move(path)) {
    std::error_code error;
    std::filesystem::create_directories(path_.parent_path(), error);
    // The sink shares ownership of the stream and the mutex, so both last as long as the sink or a
    // copy of it.
    auto out = std::make_shared<std::ofstream>(path_, std::ios::trunc);
    if (!*out) {
        return;
    }
    // Lines are whole even if a worker thread logs while the main thread does.
    auto mutex = std::make_shared<std::mutex>();
    previous_ = eng::Log::setSink([out, mutex](const eng::Log::Line& line) {
        const std::lock_guard lock(*mutex);
        *out << eng::Log::prefix(line.level) << line.text << '\n';
        // Flushing each line keeps what was logged so far if the process ends abruptly.
        out->flush();
    });
    installed_ = true;
}

MakeLogFile::~MakeLogFile() {
    if (installed_) {
        eng::Log::setSink(previous_);
    }
}

std::string MakeLogFile::where() const {
    return installed_ ? "\nThe app's log: " + path_.string() : std::string();
}

}  // namespace zorvik
