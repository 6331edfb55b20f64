#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace zorvik::content {

// A small static HTTP server for a built server tree, on its own thread.
//
// GET and HEAD (HEAD answers the real Content-Length without a body); byte ranges; repeated "/"
// in paths collapse, so the app's doubled slashes work; 404 for anything missing or a folder;
// 403 for any path that would lead outside the folder ("..", encoded or not, or a symbolic link
// pointing out); 416 for a range that holds no byte of the file. Files stream from disk in small
// chunks. "api.php" is the song-request endpoint: a GET carrying the key "song_request" has its
// query fields stored in SQLite and is answered 200 (any other method: 405, nothing stored).
// Each request's head must arrive within a deadline and one client address may hold only so
// many connections (see GuardedHttpServer), so slow clients cannot stall the others.
class ContentServer {
  public:
    ContentServer();
    ~ContentServer();  // stops the server
    ContentServer(const ContentServer&) = delete;
    ContentServer& operator=(const ContentServer&) = delete;

    // Where song requests go; call before start(). Default: an in-memory database.
    void setRequestDatabase(std::filesystem::path database);

    // Receives one line per answered request, "METHOD PATH STATUS cache-control=V pragma=V", on
    // the server's threads (the callback must be thread-safe). Call before start().
    using AccessLog = std::function<void(const std::string& line)>;
    void setAccessLog(AccessLog log);

    // Receives one line for each failure the server cannot answer away (a song request that
    // could not be stored, with SQLite's reason). Default: standard error. Call before start().
    using ErrorLog = std::function<void(const std::string& line)>;
    void setErrorLog(ErrorLog log);

    // The open connections one client address may hold, and the time from a request's first
    // byte to the end of its head. Call before start(); the defaults suit a public server.
    void setConnectionLimits(std::size_t perAddress, std::chrono::milliseconds requestHeadDeadline);

    // Sends file bodies at about this many bytes per second (0: as fast as possible), to watch
    // download progress and cancel mid-way against a local server. Call before start().
    void setRateLimit(std::size_t bytesPerSecond);

    // Serves `dir` on host:port (port 0: any free port) and returns the bound port once the
    // server accepts connections. Throws std::runtime_error when the folder is missing, the
    // request database cannot be opened or written, or the address cannot be bound.
    int start(const std::filesystem::path& dir, const std::string& host = "127.0.0.1",
              int port = 0);
    // Stops accepting, finishes and joins the server thread. Safe to call twice.
    void stop();

    bool isRunning() const;
    int port() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zorvik::content
