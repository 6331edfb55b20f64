#pragma once

#include <string>
#include <vector>

namespace eng::platform {

// Writes a report when the process dies of a fatal signal (SIGSEGV, SIGABRT, SIGBUS, SIGFPE,
// SIGILL): "<folder>/zorvik-<yyyy_MM_dd_HH_mm_ss_fff>.txt" with the version, the signal, a
// backtrace and the last log lines, then re-raises the signal so the process still dies of it.
//
// The handler runs on the crashing thread's own signal stack (eng::ThreadSignalStack: install()
// gives the calling thread one, the engine's worker threads give themselves one), so a stack
// overflow on any of them is reported too, and uses only async-signal-safe calls on memory
// prepared by install() or on that stack: the report is written to a ".part-<thread>" name and
// linked to its final name when complete. Threads crashing at once each write their own report,
// and the process goes when all are done. A torn ".part-" file of a run that died meanwhile is
// removed by takeNewReports(). Function names in the backtrace are the raw (mangled) dynamic
// symbols and offsets; takeNewReports() demangles them at the next start and names the frames of
// static and anonymous-namespace functions too (CrashSymbols, when the program is the same
// build).
class CrashReporter {
  public:
    // Creates the folder, prepares the buffers and installs the handlers. Calling it again moves
    // the reports to another folder. Throws std::runtime_error when the folder cannot be made.
    static void install(const std::string& folder, const std::string& version);
    // Restores the previous handlers (tests).
    static void uninstall();

    // Reports in the folder not announced before, oldest first: each is symbolised and recorded as
    // announced, so a report is returned once.
    static std::vector<std::string> takeNewReports(const std::string& folder);

    // "_ZN3eng6Object6createEv+0x1c" inside a backtrace line becomes "eng::Object::create()+0x1c".
    static std::string demangleLine(const std::string& line);
};

}  // namespace eng::platform
