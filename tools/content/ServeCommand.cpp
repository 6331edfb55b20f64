#include "tools/content/ServeCommand.h"

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <csignal>
#include <iostream>

#include "tools/content/ContentServer.h"

namespace zorvik::content {

ServeCommand::ServeCommand(CLI::App& program)
    : ContentCommand(program, "serve",
                     "Serve a built server tree over HTTP (GET, HEAD, ranges) with the "
                     "song-request endpoint api.php, until interrupted.\nPrints \"serving DIR on "
                     "http://HOST:PORT/\" once it accepts connections.") {
    command()
        .add_option("DIR", dir_, "Server tree to serve")
        ->required()
        ->check(CLI::ExistingDirectory);
    command().add_option("--host", host_, "Address to listen on")->capture_default_str();
    command()
        .add_option("--port", port_, "Port (0: any free port)")
        ->capture_default_str()
        ->check(CLI::Range(0, 65535));
    command().add_option("--rate", rate_,
                         "Send file bodies at about this many bytes per second (default: no "
                         "limit), to watch downloads move");
    command().add_option("--requests", requests_,
                         "SQLite file for song requests (default: kept in memory)");
}

int ServeCommand::run() {
    // Block the stop signals before the server's threads start, so they inherit the mask and
    // only sigwait below sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    try {
        ContentServer server;
        if (!requests_.empty()) {
            server.setRequestDatabase(requests_);
        }
        server.setRateLimit(rate_);
        const int port = server.start(dir_, host_, port_);
        std::cout << fmt::format("serving {} on http://{}:{}/", dir_, host_, port) << std::endl;
        int received = 0;
        sigwait(&stopSignals, &received);
        server.stop();
        return kExitSuccess;
    } catch (const std::exception& error) {
        reportError(error.what());
        return kExitFailure;
    }
}

}  // namespace zorvik::content
