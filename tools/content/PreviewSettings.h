#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zorvik::content {

// How the build renders the templates' preview videos: with the app's own `zorvik make`, short
// and small so the catalogue's previews stay cheap to build and quick to stream. An empty app
// means no previews are rendered.
struct PreviewSettings {
    // Bump when the look of the previews changes in a way their inputs do not show (length,
    // size, how they are made): every preview is then rendered again.
    static constexpr int kFormatVersion = 1;
    static constexpr double kSeconds = 8.0;
    static constexpr int kWidth = 360;
    static constexpr int kHeight = 640;

    std::filesystem::path app;                  // the zorvik program
    std::vector<std::filesystem::path> photos;  // in slot order, up to six
    // How many makes run side by side; 0: one per processor this process may use, at most
    // four (a make keeps about one processor busy: on two, two makes side by side take 60 % of
    // the time of one after the other; more than one per processor starve each other's
    // real-time waits).
    unsigned jobs = 0;

    bool enabled() const { return !app.empty(); }
};

}  // namespace zorvik::content
