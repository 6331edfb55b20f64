#include "tools/content/ContentServer.h"

#include <httplib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <fstream>
#include <iostream>
#include <map>
#include <stdexcept>
#include <thread>

#include "tools/content/GuardedHttpServer.h"
#include "tools/content/SitePath.h"
#include "tools/content/SongRequestStore.h"

namespace zorvik::content {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;
constexpr const char* kSongRequestPath = "/api.php";

std::string contentTypeOf(const fs::path& file) {
    static const std::map<std::string, std::string> kTypes{
        {".json", "application/json"}, {".zip", "application/zip"}, {".png", "image/png"},
        {".jpg", "image/jpeg"},        {".jpeg", "image/jpeg"},     {".mp3", "audio/mpeg"},
        {".mp4", "video/mp4"},         {".txt", "text/plain"}};
    const auto found = kTypes.find(file.extension().string());
    return found != kTypes.end() ? found->second : "application/octet-stream";
}

void answerText(httplib::Response& response, int status, const std::string& text) {
    response.status = status;
    response.set_content(text + "\n", "text/plain");
}

}  // namespace

struct ContentServer::Impl {
    GuardedHttpServer server;
    std::thread thread;
    fs::path root;
    fs::path requestDatabase = ":memory:";
    AccessLog accessLog;
    ErrorLog errorLog = [](const std::string& line) { std::cerr << line << std::endl; };
    std::unique_ptr<SongRequestStore> requests;
    int port = 0;
    std::size_t bytesPerSecond = 0;

    void handle(const httplib::Request& request, httplib::Response& response) {
        const std::string path = SitePath::collapseSlashes(request.path);
        if (path == kSongRequestPath) {
            handleSongRequest(request, response);
            return;
        }
        const SitePath::Result resolved = SitePath::resolve(root, path);
        switch (resolved.outcome) {
            case SitePath::Outcome::Refused:
                answerText(response, 403, "Forbidden");
                return;
            case SitePath::Outcome::NotFound:
                if (path == "/") {
                    // The root answers, so the server's base URL works as a reachability probe.
                    answerText(response, 200, "Zorvik content server");
                    return;
                }
                answerText(response, 404, "Not Found");
                return;
            case SitePath::Outcome::File:
                serveFile(resolved.file, request, response, bytesPerSecond);
                return;
        }
    }

    // True when no byte of the file lies in any of the ranges asked for (a first byte at or
    // past the end, or an empty suffix): such a request is answered 416, not with an empty
    // part.
    static bool noRangeSatisfiable(const httplib::Ranges& ranges, std::uintmax_t size) {
        return !ranges.empty() && std::ranges::none_of(ranges, [size](const httplib::Range& range) {
            const bool suffix = range.first < 0;
            return suffix ? range.second > 0 && size > 0
                          : static_cast<std::uintmax_t>(range.first) < size;
        });
    }

    static void serveFile(const fs::path& file, const httplib::Request& request,
                          httplib::Response& response, std::size_t bytesPerSecond) {
        std::error_code error;
        const auto size = fs::file_size(file, error);
        auto stream = std::make_shared<std::ifstream>(file, std::ios::binary);
        if (error || !*stream) {
            answerText(response, 404, "Not Found");
            return;
        }
        if (noRangeSatisfiable(request.ranges, size)) {
            response.set_header("Content-Range", "bytes */" + std::to_string(size));
            answerText(response, 416, "Range Not Satisfiable");
            return;
        }
        response.set_content_provider(
            static_cast<std::size_t>(size), contentTypeOf(file),
            [stream, bytesPerSecond](std::size_t offset, std::size_t length,
                                     httplib::DataSink& sink) {
                std::array<char, kChunkBytes> buffer{};
                stream->clear();
                stream->seekg(static_cast<std::streamoff>(offset));
                // A slow link sends smaller chunks, so progress moves smoothly.
                const std::size_t chunk =
                    bytesPerSecond == 0
                        ? buffer.size()
                        : std::clamp<std::size_t>(bytesPerSecond / 10, 1, buffer.size());
                const std::size_t wanted = std::min(length, chunk);
                stream->read(buffer.data(), static_cast<std::streamsize>(wanted));
                const auto got = static_cast<std::size_t>(stream->gcount());
                if (got == 0) {
                    return false;  // the file shrank under us: end the response
                }
                if (bytesPerSecond != 0) {
                    std::this_thread::sleep_for(
                        std::chrono::microseconds(got * std::size_t{1'000'000} / bytesPerSecond));
                }
                return sink.write(buffer.data(), got);
            });
    }

    void handleSongRequest(const httplib::Request& request, httplib::Response& response) {
        // The form sends a GET; a HEAD (a link checker, a prefetch) must not add a row.
        if (request.method != "GET") {
            response.set_header("Allow", "GET");
            answerText(response, 405, "Song requests are sent with GET");
            return;
        }
        if (!request.has_param("song_request")) {
            answerText(response, 400, "Unknown request");
            return;
        }
        std::multimap<std::string, std::string> fields(request.params.begin(),
                                                       request.params.end());
        if (const std::string why = SongRequestStore::refusal(fields); !why.empty()) {
            answerText(response, 400, "Not a song request: " + why);
            return;
        }
        try {
            requests->store(fields);
        } catch (const std::exception& e) {
            errorLog(std::string("song request not stored: ") + e.what());
            answerText(response, 500, "Cannot store the request");
            return;
        }
        response.status = 200;
        response.set_content("{\"status\":\"ok\"}\n", "application/json");
    }
};

ContentServer::ContentServer() : impl_(std::make_unique<Impl>()) {}

ContentServer::~ContentServer() {
    stop();
}

void ContentServer::setRequestDatabase(fs::path database) {
    impl_->requestDatabase = std::move(database);
}

void ContentServer::setRateLimit(std::size_t bytesPerSecond) {
    impl_->bytesPerSecond = bytesPerSecond;
}

void ContentServer::setAccessLog(AccessLog log) {
    impl_->accessLog = std::move(log);
}

void ContentServer::setErrorLog(ErrorLog log) {
    impl_->errorLog = std::move(log);
}

void ContentServer::setConnectionLimits(std::size_t perAddress,
                                        std::chrono::milliseconds requestHeadDeadline) {
    GuardedHttpServer::Limits limits;
    limits.connectionsPerAddress = perAddress;
    limits.requestHeadDeadline = requestHeadDeadline;
    impl_->server.setLimits(limits);
}

int ContentServer::start(const fs::path& dir, const std::string& host, int port) {
    if (impl_->thread.joinable()) {
        throw std::logic_error("the content server is already running");
    }
    std::error_code error;
    impl_->root = fs::canonical(dir, error);
    if (error || !fs::is_directory(impl_->root)) {
        throw std::runtime_error(dir.string() + ": cannot serve: not a folder");
    }
    impl_->requests = std::make_unique<SongRequestStore>(impl_->requestDatabase);
    Impl* impl = impl_.get();
    impl->server.Get(".*", [impl](const httplib::Request& request, httplib::Response& response) {
        impl->handle(request, response);
        // Logged before the answer leaves, so lines keep the order in which requests came.
        if (impl->accessLog) {
            // A streamed answer gets its 200 from the library after this point.
            const int status = response.status == -1 ? 200 : response.status;
            impl->accessLog(request.method + " " + request.path + " " + std::to_string(status) +
                            " cache-control=" + request.get_header_value("Cache-Control") +
                            " pragma=" + request.get_header_value("Pragma"));
        }
    });
    if (port == 0) {
        impl->port = impl->server.bind_to_any_port(host);
    } else {
        impl->port = impl->server.bind_to_port(host, port) ? port : -1;
    }
    if (impl->port <= 0) {
        throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port));
    }
    impl->thread = std::thread([impl] { impl->server.listen_after_bind(); });
    // stop() only works once the loop runs, so wait for it before handing the port out.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!impl->server.is_running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!impl->server.is_running()) {
        impl->server.stop();
        impl->thread.join();
        throw std::runtime_error("the server on " + host + ":" + std::to_string(impl->port) +
                                 " did not start");
    }
    return impl->port;
}

void ContentServer::stop() {
    if (impl_->thread.joinable()) {
        impl_->server.stop();
        impl_->thread.join();
    }
}

bool ContentServer::isRunning() const {
    return impl_->thread.joinable() && impl_->server.is_running();
}

int ContentServer::port() const {
    return impl_->port;
}

}  // namespace zorvik::content
