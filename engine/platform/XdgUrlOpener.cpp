#include "engine/platform/XdgUrlOpener.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/Log.h"

extern char** environ;

namespace eng::platform {

struct XdgUrlOpener::Launches {
    struct Finished {
        std::string url;
        int status = 0;
    };

    std::mutex mutex;
    std::condition_variable changed;
    int running = 0;
    std::vector<Finished> finished;
    // Launchers no thread could be started for; reaped without blocking by reportFinished().
    std::vector<std::pair<pid_t, std::string>> unwatched;

    void add() {
        const std::lock_guard lock(mutex);
        ++running;
    }

    void exited(std::string url, int status) {
        {
            const std::lock_guard lock(mutex);
            --running;
            finished.push_back({std::move(url), status});
        }
        changed.notify_all();
    }

    void reapUnwatched() {
        std::vector<std::pair<pid_t, std::string>> stillRunning;
        {
            const std::lock_guard lock(mutex);
            stillRunning.swap(unwatched);
        }
        for (auto it = stillRunning.begin(); it != stillRunning.end();) {
            int status = 0;
            const pid_t reaped = waitpid(it->first, &status, WNOHANG);
            if (reaped == 0) {
                ++it;
                continue;
            }
            exited(std::move(it->second), reaped < 0 ? -1 : status);
            it = stillRunning.erase(it);
        }
        const std::lock_guard lock(mutex);
        unwatched.insert(unwatched.end(), stillRunning.begin(), stillRunning.end());
    }

    std::vector<Finished> takeFinished() {
        reapUnwatched();
        const std::lock_guard lock(mutex);
        return std::exchange(finished, {});
    }
};

namespace {

// posix_spawn attributes and file actions, released with the object.
class SpawnSetup {
  public:
    SpawnSetup() {
        posix_spawnattr_init(&attributes_);
        posix_spawn_file_actions_init(&actions_);
        // The browser is not ours: it keeps running when the app is interrupted from a terminal,
        // starts with default signal handling and reads nothing from our standard input.
        sigset_t none;
        sigemptyset(&none);
        sigset_t defaults;
        sigfillset(&defaults);
        posix_spawnattr_setsigmask(&attributes_, &none);
        posix_spawnattr_setsigdefault(&attributes_, &defaults);
        posix_spawnattr_setpgroup(&attributes_, 0);
        posix_spawnattr_setflags(
            &attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
        posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions_);
        posix_spawnattr_destroy(&attributes_);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    const posix_spawnattr_t* attributes() const { return &attributes_; }
    const posix_spawn_file_actions_t* actions() const { return &actions_; }

  private:
    posix_spawnattr_t attributes_{};
    posix_spawn_file_actions_t actions_{};
};

int waitForExit(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return status;
}

std::string describeFailure(int status) {
    if (status < 0) {
        return "it could not be waited for";
    }
    if (WIFSIGNALED(status)) {
        return "it was killed by signal " + std::to_string(WTERMSIG(status));
    }
    return "it exited with status " + std::to_string(WEXITSTATUS(status));
}

}  // namespace

XdgUrlOpener::XdgUrlOpener(std::string program)
    : program_(std::move(program)), launches_(std::make_shared<Launches>()) {}

XdgUrlOpener::~XdgUrlOpener() {
    // Whoever would tell the user may be gone by now; the log still says what failed.
    failed_ = nullptr;
    reportFinished();
}

bool XdgUrlOpener::launch(const std::string& url) {
    reportFinished();
    const SpawnSetup setup;
    std::vector<char*> argv{const_cast<char*>(program_.c_str()), const_cast<char*>(url.c_str()),
                            nullptr};
    pid_t child = 0;
    const int error = posix_spawnp(&child, program_.c_str(), setup.actions(), setup.attributes(),
                                   argv.data(), environ);
    if (error != 0) {
        Log::error("cannot open \"" + url + "\": " + program_ + " did not start (" +
                   std::strerror(error) + ")");
        linkFailed(url);
        return false;
    }
    launches_->add();
    try {
        std::thread([launches = launches_, child, url] {
            launches->exited(url, waitForExit(child));
        }).detach();
    } catch (const std::system_error&) {
        const std::lock_guard lock(launches_->mutex);
        launches_->unwatched.emplace_back(child, url);
    }
    return true;
}

void XdgUrlOpener::reportFinished() {
    for (const Launches::Finished& f : launches_->takeFinished()) {
        if (f.status != 0) {
            Log::error("cannot open \"" + f.url + "\": " + program_ + " failed (" +
                       describeFailure(f.status) + ")");
            linkFailed(f.url);
        }
    }
}

void XdgUrlOpener::linkFailed(const std::string& url) const {
    // Folders are the app's own way of pointing at a file it wrote; only links are the user's.
    if (failed_ && !url.starts_with("file:")) {
        failed_(url);
    }
}

bool XdgUrlOpener::waitForLaunches(std::chrono::milliseconds timeout) {
    // Launchers without a reaping thread are polled, so the wait is sliced.
    constexpr std::chrono::milliseconds kSlice{20};
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool done = false;
    while (true) {
        launches_->reapUnwatched();
        std::unique_lock lock(launches_->mutex);
        const auto left = deadline - std::chrono::steady_clock::now();
        done = launches_->changed.wait_for(
            lock, std::min<std::chrono::steady_clock::duration>(left, kSlice),
            [this] { return launches_->running == 0; });
        if (done || left <= kSlice) {
            break;
        }
    }
    reportFinished();
    return done;
}

}  // namespace eng::platform
