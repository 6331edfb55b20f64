// zorvik-content: tooling that prepares content for the app's server.

#include <CLI/CLI.hpp>

#include <memory>
#include <vector>

#include "tools/content/BuildCommand.h"
#include "tools/content/ContentCommand.h"
#include "tools/content/DecryptCommand.h"
#include "tools/content/EncryptCommand.h"
#include "tools/content/IconsCommand.h"
#include "tools/content/Lrc2JsonCommand.h"
#include "tools/content/RequestsCommand.h"
#include "tools/content/ServeCommand.h"
#include "tools/content/ValidateCommand.h"

int main(int argc, char** argv) {
    using zorvik::content::ContentCommand;

    CLI::App program{"Content tooling for Zorvik", "zorvik-content"};
    program.require_subcommand(1);

    std::vector<std::unique_ptr<ContentCommand>> commands;
    commands.push_back(std::make_unique<zorvik::content::EncryptCommand>(program));
    commands.push_back(std::make_unique<zorvik::content::DecryptCommand>(program));
    commands.push_back(std::make_unique<zorvik::content::BuildCommand>(program));
    commands.push_back(std::make_unique<zorvik::content::ServeCommand>(program));
    commands.push_back(std::make_unique<zorvik::content::ValidateCommand>(program));
    commands.push_back(std::make_unique<zorvik::content::Lrc2JsonCommand>(program));
    commands.push_back(std::make_unique<zorvik::content::IconsCommand>(program));
    commands.push_back(std::make_unique<zorvik::content::RequestsCommand>(program));

    try {
        program.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        const int code = program.exit(error);  // prints help or the usage error
        return code == 0 ? ContentCommand::kExitSuccess : ContentCommand::kExitUsage;
    }
    for (const auto& command : commands) {
        if (command->selected()) {
            return command->run();
        }
    }
    return ContentCommand::kExitUsage;
}
