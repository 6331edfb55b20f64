#pragma once

#include <string>
#include <vector>

namespace eng::platform {

// Names for the frames of a crash report that the dynamic symbol table cannot give: static
// functions, functions in anonymous namespaces and other hidden symbols show in a backtrace only
// as an offset into the program ("zorvik(+0x6daf2)"). The report carries the program's build id;
// at the next start, when the running program is that same build, binutils' addr2line reads the
// program's own symbols and turns each such offset into its function (and source line, when the
// build has debug information).
class CrashSymbols {
  public:
    // The running program's GNU build id in hex; empty when it has none.
    static std::string programBuildId();
    // The report's lines, each frame of this program that had only an offset followed by
    // " <function> at <file:line>". Lines of other builds or other files stay as they are; so do
    // all of them when addr2line cannot be run.
    static std::vector<std::string> nameFrames(const std::vector<std::string>& lines,
                                               const std::string& reportBuildId);
};

}  // namespace eng::platform
