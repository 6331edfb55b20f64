#pragma once

#include <optional>
#include <string>

#include "app/MakeOptions.h"

namespace zorvik {

// The command line of `zorvik make` (arguments after "make"). Parsing ends in options to run
// with, or in an exit: 0 with the help text for --help, 2 with a message for a usage error.
class MakeCommandLine {
  public:
    struct Result {
        std::optional<MakeOptions> options;  // set when the command should run
        int exitCode = 0;                    // when options is empty
        std::string output;                  // help text (stdout) or usage error (stderr)
    };

    // argv[0] is the command's name ("make").
    static Result parse(int argc, const char* const* argv);
};

}  // namespace zorvik
