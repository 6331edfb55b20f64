#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/LocalHttpServer.h"

namespace eng::testing {

// A content server of in-memory files whose answers for chosen paths go wrong the way real
// servers and links do. Doubled slashes in a path name the same file (some app addresses have
// one). Every GET and HEAD is recorded.
class FaultyContentServer {
  public:
    enum class Fault {
        None,
        NotFound,         // 404 with an HTML page
        ServerError,      // 500 with an HTML page
        DroppedMidBody,   // the connection closes after half the announced body
        NoLength,         // chunked body, and a HEAD without Content-Length
        NeverAnswers,     // accepts the request and sends nothing
        HtmlWithSuccess,  // status 200 with an HTML error page instead of the file
    };

    struct Seen {
        std::string method;
        std::string path;
    };

    FaultyContentServer() {
        http_.server().set_keep_alive_max_count(1);
        http_.server().Get(".*",
                           [this](const httplib::Request& request, httplib::Response& response) {
                               answer(request, response);
                           });
        http_.start();
    }
    ~FaultyContentServer() {
        stopping_ = true;
        http_.stop();
    }
    FaultyContentServer(const FaultyContentServer&) = delete;
    FaultyContentServer& operator=(const FaultyContentServer&) = delete;

    void put(const std::string& path, std::string body) {
        const std::lock_guard lock(mutex_);
        files_[collapsed(path)] = std::move(body);
    }
    void fault(const std::string& path, Fault fault) {
        const std::lock_guard lock(mutex_);
        faults_[collapsed(path)] = fault;
    }
    std::vector<Seen> seen() {
        const std::lock_guard lock(mutex_);
        return seen_;
    }
    std::string baseUrl() const { return http_.baseUrl(); }

  private:
    static std::string collapsed(std::string path) {
        for (auto at = path.find("//"); at != std::string::npos; at = path.find("//", at)) {
            path.erase(at, 1);
        }
        return path;
    }

    static void errorPage(httplib::Response& response, int status) {
        response.status = status;
        response.set_content("<html><body><h1>" + std::to_string(status) + "</h1></body></html>",
                             "text/html");
    }

    void answer(const httplib::Request& request, httplib::Response& response) {
        const std::string path = collapsed(request.path);
        std::string body;
        Fault fault = Fault::None;
        {
            const std::lock_guard lock(mutex_);
            seen_.push_back({request.method, path});
            if (auto it = faults_.find(path); it != faults_.end()) {
                fault = it->second;
            }
            auto it = files_.find(path);
            if (it == files_.end()) {
                errorPage(response, 404);
                return;
            }
            body = it->second;
        }
        const bool head = request.method == "HEAD";
        switch (fault) {
            case Fault::None:
                response.set_content(body, "application/octet-stream");
                return;
            case Fault::NotFound:
                errorPage(response, 404);
                return;
            case Fault::ServerError:
                errorPage(response, 500);
                return;
            case Fault::HtmlWithSuccess:
                errorPage(response, 200);
                return;
            case Fault::NeverAnswers:
                while (!stopping_) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
                response.status = 503;
                return;
            case Fault::NoLength:
                response.set_chunked_content_provider(
                    "application/octet-stream",
                    [body, head](std::size_t offset, httplib::DataSink& sink) {
                        if (!head && offset < body.size()) {
                            sink.write(body.data() + offset,
                                       std::min<std::size_t>(4096, body.size() - offset));
                            return true;
                        }
                        sink.done();
                        return true;
                    });
                return;
            case Fault::DroppedMidBody:
                if (head) {
                    response.set_content(body, "application/octet-stream");
                    return;
                }
                response.set_content_provider(
                    body.size(), "application/octet-stream",
                    [body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                        if (offset >= body.size() / 2) {
                            return false;  // the connection goes mid-body
                        }
                        return sink.write(body.data() + offset,
                                          std::min<std::size_t>(1024, body.size() / 2 - offset));
                    });
                return;
        }
    }

    LocalHttpServer http_;
    std::mutex mutex_;
    std::map<std::string, std::string> files_;
    std::map<std::string, Fault> faults_;
    std::vector<Seen> seen_;
    std::atomic<bool> stopping_{false};
};

}  // namespace eng::testing
