#include "engine/platform/ProgramRun.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

extern char** environ;

namespace eng::platform {
namespace {

// A file descriptor closed with the object.
class Descriptor {
  public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    void reset(int fd = -1) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = fd;
    }

  private:
    int fd_;
};

// posix_spawn's attributes and file actions, released with the object.
class SpawnActions {
  public:
    SpawnActions() {
        posix_spawnattr_init(&attributes_);
        posix_spawn_file_actions_init(&actions_);
        // Default signal handling and its own process group: a Ctrl+C meant for us does not
        // take the clipboard with it.
        sigset_t none;
        sigemptyset(&none);
        sigset_t all;
        sigfillset(&all);
        posix_spawnattr_setsigmask(&attributes_, &none);
        posix_spawnattr_setsigdefault(&attributes_, &all);
        posix_spawnattr_setpgroup(&attributes_, 0);
        posix_spawnattr_setflags(
            &attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    }
    ~SpawnActions() {
        posix_spawn_file_actions_destroy(&actions_);
        posix_spawnattr_destroy(&attributes_);
    }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;

    posix_spawn_file_actions_t* actions() { return &actions_; }
    const posix_spawnattr_t* attributes() const { return &attributes_; }

  private:
    posix_spawnattr_t attributes_{};
    posix_spawn_file_actions_t actions_{};
};

std::string readAll(int fd) {
    std::string text;
    char buffer[512];
    ::lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(n));
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

bool writeAll(int fd, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::string ProgramRun::Outcome::describe(const std::string& program) const {
    std::string line = program;
    if (!ran) {
        line += " did not run";
    } else {
        line += " exited with status " + std::to_string(exitStatus);
    }
    return errorText.empty() ? line : line + ": " + errorText;
}

ProgramRun::Outcome ProgramRun::run(const std::vector<std::string>& argv, const std::string& input,
                                    std::chrono::milliseconds timeout) {
    Outcome outcome;
    if (argv.empty()) {
        outcome.errorText = "no program given";
        return outcome;
    }
    int inputPipe[2];
    if (::pipe2(inputPipe, O_CLOEXEC) != 0) {
        outcome.errorText = std::string("no pipe: ") + std::strerror(errno);
        return outcome;
    }
    Descriptor readEnd(inputPipe[0]);
    Descriptor writeEnd(inputPipe[1]);
    // Its error text goes to an unnamed file, so a part that stays in the background holds no
    // pipe that would fill up or break.
    std::FILE* errors = std::tmpfile();
    if (errors == nullptr) {
        outcome.errorText = std::string("no temporary file: ") + std::strerror(errno);
        return outcome;
    }
    const Descriptor errorFile(::fcntl(::fileno(errors), F_DUPFD_CLOEXEC, 0));
    std::fclose(errors);

    SpawnActions spawn;
    posix_spawn_file_actions_adddup2(spawn.actions(), readEnd.get(), 0);
    posix_spawn_file_actions_addopen(spawn.actions(), 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(spawn.actions(), errorFile.get(), 2);
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    pid_t child = 0;
    const int error = posix_spawnp(&child, argv[0].c_str(), spawn.actions(), spawn.attributes(),
                                   args.data(), environ);
    if (error != 0) {
        outcome.errorText = std::strerror(error);
        return outcome;
    }
    readEnd.reset();
    // A program that exits without reading all of it must not stop us with SIGPIPE.
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &previous);
    writeAll(writeEnd.get(), input);
    ::sigaction(SIGPIPE, &previous, nullptr);
    writeEnd.reset();

    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    pid_t reaped = 0;
    while ((reaped = ::waitpid(child, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (reaped == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        outcome.errorText = "it did not finish within " + std::to_string(timeout.count()) + " ms";
        return outcome;
    }
    outcome.errorText = readAll(errorFile.get());
    if (reaped < 0 || !WIFEXITED(status)) {
        outcome.errorText = reaped < 0
                                ? std::string("it could not be waited for")
                                : "it was killed by signal " + std::to_string(WTERMSIG(status));
        return outcome;
    }
    outcome.ran = true;
    outcome.exitStatus = WEXITSTATUS(status);
    return outcome;
}

}  // namespace eng::platform
