#include "engine/platform/CrashSymbols.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <system_error>

extern char** environ;

namespace eng::platform {
namespace fs = std::filesystem;
namespace {

constexpr const char* kAddr2line = "addr2line";

// The build id note among the main program's loaded segments.
int findBuildId(dl_phdr_info* info, size_t, void* out) {
    if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0') {
        return 0;  // a shared library; the program comes first, with an empty name
    }
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_NOTE) {
            continue;
        }
        const auto* at = reinterpret_cast<const unsigned char*>(info->dlpi_addr + segment.p_vaddr);
        const unsigned char* end = at + segment.p_memsz;
        while (at + sizeof(ElfW(Nhdr)) <= end) {
            const auto* note = reinterpret_cast<const ElfW(Nhdr)*>(at);
            const unsigned char* name = at + sizeof(ElfW(Nhdr));
            const unsigned char* desc = name + ((note->n_namesz + 3) & ~3u);
            if (note->n_type == NT_GNU_BUILD_ID && note->n_namesz == 4 &&
                std::string(reinterpret_cast<const char*>(name), 3) == "GNU") {
                std::string& hex = *static_cast<std::string*>(out);
                char digits[3];
                for (unsigned k = 0; k < note->n_descsz; ++k) {
                    std::snprintf(digits, sizeof digits, "%02x", desc[k]);
                    hex += digits;
                }
                return 1;
            }
            at = desc + ((note->n_descsz + 3) & ~3u);
        }
    }
    return 1;
}

// What addr2line prints for the offsets, two lines each (function, then file:line); empty when
// it cannot be run. An argument vector, never a shell.
std::vector<std::string> runAddr2line(const std::string& program,
                                      const std::vector<std::string>& offsets) {
    std::vector<std::string> args{kAddr2line, "-f", "-C", "-e", program};
    args.insert(args.end(), offsets.begin(), offsets.end());
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    const int spawned = posix_spawnp(&child, kAddr2line, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    std::string output;
    if (spawned == 0) {
        std::array<char, 4096> buffer{};
        for (ssize_t n = 0; (n = ::read(pipeEnds[0], buffer.data(), buffer.size())) > 0;) {
            output.append(buffer.data(), static_cast<std::size_t>(n));
        }
    }
    ::close(pipeEnds[0]);
    int status = 0;
    if (spawned != 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return {};
    }
    std::vector<std::string> lines;
    std::istringstream text(output);
    for (std::string line; std::getline(text, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The offset of a frame "path(+0x1234) [0x...]" of the running program, or empty.
std::string programOffset(const std::string& line, const fs::path& program) {
    const auto open = line.find("(+0x");
    const auto close = line.find(')', open == std::string::npos ? 0 : open);
    if (open == std::string::npos || close == std::string::npos) {
        return {};
    }
    std::error_code error;
    if (!fs::equivalent(line.substr(0, open), program, error)) {
        return {};
    }
    return line.substr(open + 2, close - open - 2);
}

}  // namespace

std::string CrashSymbols::programBuildId() {
    std::string hex;
    dl_iterate_phdr(findBuildId, &hex);
    return hex;
}

std::vector<std::string> CrashSymbols::nameFrames(const std::vector<std::string>& lines,
                                                  const std::string& reportBuildId) {
    const std::string current = programBuildId();
    if (reportBuildId.empty() || reportBuildId != current) {
        return lines;  // another build's offsets would name the wrong functions
    }
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error) {
        return lines;
    }
    std::vector<std::string> offsets;
    std::vector<std::size_t> frames;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (std::string offset = programOffset(lines[i], program); !offset.empty()) {
            offsets.push_back(std::move(offset));
            frames.push_back(i);
        }
    }
    if (offsets.empty()) {
        return lines;
    }
    const std::vector<std::string> answer = runAddr2line(program.string(), offsets);
    if (answer.size() != 2 * offsets.size()) {
        return lines;
    }
    std::vector<std::string> named = lines;
    for (std::size_t k = 0; k < frames.size(); ++k) {
        const std::string& function = answer[2 * k];
        const std::string& place = answer[2 * k + 1];
        if (function == "??") {
            continue;
        }
        named[frames[k]] += " " + function;
        if (!place.starts_with("??")) {
            named[frames[k]] += " at " + place;
        }
    }
    return named;
}

}  // namespace eng::platform
