#include "ContentServerProcess.h"

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

namespace zorvik::e2e {

namespace {

std::string textOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

ContentServerProcess::ContentServerProcess(const std::filesystem::path& site,
                                           const std::filesystem::path& log,
                                           const std::vector<std::string>& options)
    : log_(log) {
    std::vector<std::string> argv{ZORVIK_CONTENT_TOOL, "serve", site.string(), "--port", "0"};
    argv.insert(argv.end(), options.begin(), options.end());
    process_ = std::make_unique<ChildProcess>(argv, std::map<std::string, std::string>{}, log_);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (url_.empty() && std::chrono::steady_clock::now() < deadline) {
        const std::string text = textOf(log_);
        if (const auto at = text.find("http://"); at != std::string::npos) {
            if (const auto end = text.find('\n', at); end != std::string::npos) {
                url_ = text.substr(at, end - at);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!url_.empty() && url_.back() != '/') {
        url_ += '/';
    }
}

std::string ContentServerProcess::log() const {
    return textOf(log_);
}

}  // namespace zorvik::e2e
