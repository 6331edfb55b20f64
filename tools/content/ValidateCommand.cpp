#include "tools/content/ValidateCommand.h"

#include <CLI/CLI.hpp>

#include <iostream>

#include "tools/content/SiteValidator.h"

namespace zorvik::content {

ValidateCommand::ValidateCommand(CLI::App& program)
    : ContentCommand(
          program, "validate",
          "Check a built server tree: catalogues parse and decrypt, every named file "
          "exists, archives hold system_log.json and the files it names, bundles hold "
          "prefab.json with the bundle's root object, preview and theme videos are H.264 MP4.") {
    command()
        .add_option("DIR", dir_, "Server tree to check")
        ->required()
        ->check(CLI::ExistingDirectory);
    command().add_flag("--require-previews", requirePreviews_,
                       "Every template must have its preview video (a site built with --app)");
}

int ValidateCommand::run() {
    try {
        const std::vector<std::string> problems =
            SiteValidator::validate(dir_, {.requirePreviews = requirePreviews_});
        for (const std::string& problem : problems) {
            reportError(dir_ + "/" + problem);
        }
        if (problems.empty()) {
            std::cout << dir_ << ": valid\n";
            return kExitSuccess;
        }
    } catch (const std::exception& error) {
        reportError(error.what());
    }
    return kExitFailure;
}

}  // namespace zorvik::content
