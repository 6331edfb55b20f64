#include "tools/content/IconsCommand.h"

#include <CLI/CLI.hpp>

#include <filesystem>

#include "tools/content/IconPainter.h"
#include "tools/content/ImageEncoder.h"
#include "tools/content/OutputTree.h"

namespace zorvik::content {

IconsCommand::IconsCommand(CLI::App& program)
    : ContentCommand(program, "icons",
                     "Draw the app's interface pictures (download, open, back, close, pause, "
                     "share, delete, videos) as white "
                     "PNG icons on a transparent square.") {
    command().add_option("OUTPUT_DIR", output_, "Folder to write the PNG files into")->required();
    command().add_option("--size", size_, "Edge length in pixels (default 96)");
}

int IconsCommand::run() {
    try {
        std::filesystem::create_directories(output_);
        for (const std::string& name : IconPainter::names()) {
            const CairoSurface surface = IconPainter::paint(name, size_);
            OutputTree::writeFileAtomically(std::filesystem::path(output_) / (name + ".png"),
                                            ImageEncoder::png(surface.get()));
        }
        return kExitSuccess;
    } catch (const std::exception& error) {
        reportError(error.what());
        return kExitFailure;
    }
}

}  // namespace zorvik::content
