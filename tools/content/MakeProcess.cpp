#include "tools/content/MakeProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "tools/content/OutputTree.h"

extern char** environ;

namespace zorvik::content {

namespace {

constexpr std::size_t kTailBytes = 2000;
constexpr auto kPollInterval = std::chrono::milliseconds(20);

// Spawn file actions, destroyed with their owner.
class FileActions {
  public:
    FileActions() { posix_spawn_file_actions_init(&actions_); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }

  private:
    posix_spawn_file_actions_t actions_;
};

std::string tailOf(const std::filesystem::path& log) {
    try {
        const std::string text = OutputTree::readFile(log);
        return text.size() > kTailBytes ? text.substr(text.size() - kTailBytes) : text;
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

MakeProcess::Result MakeProcess::run(const std::vector<std::string>& argv,
                                     const std::filesystem::path& log, std::chrono::seconds limit) {
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    FileActions actions;
    posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(actions.get(), STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    if (const int error = posix_spawn(&pid, args[0], actions.get(), nullptr, args.data(), environ);
        error != 0) {
        throw std::runtime_error(argv[0] + ": cannot be started: " + std::strerror(error));
    }
    Result result;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            result.finished = true;
            break;
        }
        if (done < 0 && errno != EINTR) {
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    if (result.finished && WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    }
    result.logTail = tailOf(log);
    return result;
}

}  // namespace zorvik::content
