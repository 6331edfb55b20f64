// The content server library: static files with the app's address quirks, refusal of every way
// out of the served folder, and the song-request store.

#include <gtest/gtest.h>
#include <httplib.h>
#include <sqlite3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/tools/ChildProcess.h"
#include "tests/tools/TempFolder.h"
#include "tools/content/ContentServer.h"
#include "tools/content/SongRequestStore.h"

namespace zorvik::content {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

class ContentServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        site_ = outer_.path() / "site";
        TempFolder::write(site_ / "uploads/json/homecategory.json", kCatalogue);
        TempFolder::write(outer_.path() / "secret.txt", kSecret);
        fs::create_symlink(outer_.path() / "secret.txt", site_ / "uploads/leak.txt");
        fs::create_symlink(outer_.path(), site_ / "images");
        server_.setRequestDatabase(outer_.path() / "requests.sqlite");
        port_ = server_.start(site_);
        client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
    }

    static constexpr const char* kCatalogue = R"({"HOME_CATEGORY":[]})";
    static constexpr const char* kSecret = "top secret outside the site";

    TempFolder outer_;
    fs::path site_;
    ContentServer server_;
    int port_ = 0;
    std::unique_ptr<httplib::Client> client_;
};

TEST_F(ContentServerTest, ServesFilesAndCollapsesDoubledSlashes) {
    for (const std::string path :
         {"/uploads/json/homecategory.json", "//uploads//json/homecategory.json",
          "/./uploads/json/homecategory.json"}) {
        SCOPED_TRACE(path);
        const auto response = client_->Get(path.c_str());
        ASSERT_TRUE(response);
        EXPECT_EQ(response->status, 200);
        EXPECT_EQ(response->body, kCatalogue);
        EXPECT_EQ(response->get_header_value("Content-Length"),
                  std::to_string(std::string(kCatalogue).size()));
    }
}

TEST_F(ContentServerTest, HeadAnswersTheRealLengthWithoutABody) {
    const auto response = client_->Head("//uploads/json/homecategory.json");
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 200);
    EXPECT_EQ(response->get_header_value("Content-Length"),
              std::to_string(std::string(kCatalogue).size()));
    EXPECT_TRUE(response->body.empty());
}

TEST_F(ContentServerTest, MissingFilesAndFoldersAre404) {
    for (const std::string path : {"/uploads/json/nothing.json", "/uploads/json/"}) {
        SCOPED_TRACE(path);
        const auto response = client_->Get(path.c_str());
        ASSERT_TRUE(response);
        EXPECT_EQ(response->status, 404);
    }
}

TEST_F(ContentServerTest, TheRootAnswersSoTheBaseUrlCanBeTheProbe) {
    const auto response = client_->Get("/");
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 200);
}

TEST_F(ContentServerTest, NothingOutsideTheFolderIsEverServed) {
    const std::string escapes[] = {
        "/../secret.txt",       "/uploads/../../secret.txt",         "/%2e%2e/secret.txt",
        "/%2E%2E%2Fsecret.txt", "/uploads/%2e%2e/%2e%2e/secret.txt", "//etc/passwd",
        "/uploads/leak.txt",   // a link to a file outside
        "/images/secret.txt",  // a link to a folder outside
    };
    for (const std::string& path : escapes) {
        SCOPED_TRACE(path);
        const auto response = client_->Get(path.c_str());
        ASSERT_TRUE(response);
        EXPECT_NE(response->status, 200);
        EXPECT_EQ(response->body.find(kSecret), std::string::npos);
    }
}

TEST_F(ContentServerTest, ServesByteRangesOfLargeFiles) {
    std::string big(3 * 1024 * 1024 + 17, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) {
        big[i] = static_cast<char>(i * 31 % 251);
    }
    TempFolder::write(site_ / "uploads/big.zip", big);
    const auto whole = client_->Get("/uploads/big.zip");
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->status, 200);
    EXPECT_TRUE(whole->body == big);

    const auto part = client_->Get("/uploads/big.zip", {{"Range", "bytes=1048570-1048589"}});
    ASSERT_TRUE(part);
    EXPECT_EQ(part->status, 206);
    EXPECT_EQ(part->body, big.substr(1048570, 20));
}

struct Row {
    std::string name, email, song, singer, movie, platform;
};

std::vector<Row> storedRequests(const fs::path& database) {
    sqlite3* raw = nullptr;
    EXPECT_EQ(sqlite3_open_v2(database.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, sqlite3_close);
    sqlite3_stmt* rawStatement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db.get(),
                                 "SELECT request_name, request_email, request_song_name, "
                                 "request_singer_name, request_movie_name, request_plateform "
                                 "FROM song_requests ORDER BY id",
                                 -1, &rawStatement, nullptr),
              SQLITE_OK);
    std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> statement(rawStatement,
                                                                         sqlite3_finalize);
    std::vector<Row> rows;
    const auto text = [&](int column) {
        const unsigned char* value = sqlite3_column_text(statement.get(), column);
        return value == nullptr ? std::string("<null>")
                                : std::string(reinterpret_cast<const char*>(value));
    };
    while (sqlite3_step(statement.get()) == SQLITE_ROW) {
        rows.push_back({text(0), text(1), text(2), text(3), text(4), text(5)});
    }
    return rows;
}

TEST_F(ContentServerTest, SongRequestsAreStoredFieldByField) {
    // Reserved characters and a quote stay inside their own value.
    const auto response = client_->Get(
        "/api.php?song_request&request_name=Ann%20%26%20Bo%3D1&request_email=ann%40mail.example"
        "&request_song_name=Rain%27s%20Song&request_singer_name=&request_movie_name="
        "&request_plateform=Android");
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 200);
    const auto second = client_->Get(
        "//api.php?song_request&request_name=Cy&request_email=c%40d.ef"
        "&request_song_name=X&request_singer_name=S"
        "&request_movie_name=M&request_plateform=Android");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->status, 200);

    const std::vector<Row> rows = storedRequests(outer_.path() / "requests.sqlite");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "Ann & Bo=1");
    EXPECT_EQ(rows[0].email, "ann@mail.example");
    EXPECT_EQ(rows[0].song, "Rain's Song");
    EXPECT_EQ(rows[0].singer, "");
    EXPECT_EQ(rows[0].movie, "");
    EXPECT_EQ(rows[0].platform, "Android");
    EXPECT_EQ(rows[1].singer, "S");
}

TEST_F(ContentServerTest, OtherScriptCallsAreRefusedAndNotStored) {
    const auto response = client_->Get("/api.php?request_name=x");
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 400);
    EXPECT_TRUE(storedRequests(outer_.path() / "requests.sqlite").empty());
}

TEST_F(ContentServerTest, OversizedOrMalformedRequestsAreRefusedAndNotStored) {
    const std::string ok = "&request_email=a%40b.cd&request_song_name=S";
    const auto repeat = [](const std::string& unit, int times) {
        std::string text;
        for (int i = 0; i < times; ++i) {
            text += unit;
        }
        return text;
    };
    const auto manyFields = [](int count) {
        std::string text;
        for (int i = 0; i < count; ++i) {
            text += "&extra" + std::to_string(i) + "=1";
        }
        return text;
    };
    struct Case {
        const char* what;
        std::string query;
        int status;
    };
    const Case cases[] = {
        {"a name of 201 characters", "request_name=" + repeat("a", 201) + ok, 400},
        {"a name of 200 two-byte characters", "request_name=" + repeat("%C3%A9", 200) + ok, 200},
        {"no e-mail", "request_name=N&request_song_name=S", 400},
        {"an empty song", "request_name=N&request_email=a%40b.cd&request_song_name=", 400},
        {"bytes that are not UTF-8", "request_name=%FF%FE" + ok, 400},
        {"a line break in a value (typed text)", "request_name=A%0D%0Ab" + ok, 200},
        {"a tab in a value", "request_name=A%09b" + ok, 200},
        {"another control character", "request_name=A%07b" + ok, 400},
        {"a movie of 201 characters",
         "request_name=N" + ok + "&request_movie_name=" + repeat("m", 201), 400},
        {"too many fields", "request_name=N" + ok + manyFields(20), 400},
    };
    std::size_t accepted = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto response = client_->Get(("/api.php?song_request&" + c.query).c_str());
        ASSERT_TRUE(response);
        EXPECT_EQ(response->status, c.status);
        accepted += c.status == 200 ? 1 : 0;
        EXPECT_EQ(storedRequests(outer_.path() / "requests.sqlite").size(), accepted);
    }
}

TEST_F(ContentServerTest, TheRequestsCommandListsWhatTheServerStored) {
    const fs::path database = outer_.path() / "requests.sqlite";
    const auto requests = [&](std::vector<std::string> extra) {
        std::vector<std::string> argv{ZORVIK_CONTENT_TOOL, "requests", database.string()};
        argv.insert(argv.end(), extra.begin(), extra.end());
        return zorvik::testing::ChildProcess::run(argv);
    };
    EXPECT_EQ(requests({}).out, "no song requests yet\n");

    ASSERT_TRUE(
        client_->Get("/api.php?song_request&request_name=Ann%20%26%20Bo%3D1"
                     "&request_email=ann%40mail.example&request_song_name=%C3%89t%C3%A9"
                     "&request_singer_name=&request_movie_name=&request_plateform=Android"));
    ASSERT_TRUE(
        client_->Get("/api.php?song_request&request_name=Cy&request_email=c%40d.ef"
                     "&request_song_name=X&request_singer_name=S&request_movie_name=M"
                     "&request_plateform=Android"));

    const auto json = requests({"--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const auto list = nlohmann::json::parse(json.out);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["request_name"], "Ann & Bo=1");
    EXPECT_EQ(list[0]["request_song_name"], "\u00c9t\u00e9");
    EXPECT_EQ(list[0]["request_singer_name"], "");
    EXPECT_EQ(list[1]["request_movie_name"], "M");
    EXPECT_EQ(list[1]["request_plateform"], "Android");
    EXPECT_LT(list[0]["id"].get<int>(), list[1]["id"].get<int>());

    const auto text = requests({});
    EXPECT_NE(text.out.find("song:   \u00c9t\u00e9"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("from:   Cy <c@d.ef> (Android)"), std::string::npos) << text.out;

    const auto missing = zorvik::testing::ChildProcess::run(
        {ZORVIK_CONTENT_TOOL, "requests", (outer_.path() / "absent.sqlite").string()});
    EXPECT_NE(missing.exitCode, 0);
    EXPECT_NE(missing.err.find("absent.sqlite"), std::string::npos) << missing.err;
}

TEST_F(ContentServerTest, RefusalsSayWhatIsWrongWithTheValue) {
    const std::string ok = "&request_email=a%40b.cd&request_song_name=S";
    struct Case {
        const char* query;
        const char* reason;
    };
    const Case cases[] = {
        {"request_name=%FF%FE", "request_name is not UTF-8 text"},
        {"request_name=A%07b", "request_name holds a control character"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const auto response =
            client_->Get(("/api.php?song_request&" + std::string(c.query) + ok).c_str());
        ASSERT_TRUE(response);
        EXPECT_EQ(response->status, 400);
        EXPECT_NE(response->body.find(c.reason), std::string::npos) << response->body;
    }
    const auto multiLine = client_->Get(
        ("/api.php?song_request&request_name=Ann&request_movie_name=One%0ATwo" + ok).c_str());
    ASSERT_TRUE(multiLine);
    EXPECT_EQ(multiLine->status, 200) << multiLine->body;
    const auto rows = storedRequests(outer_.path() / "requests.sqlite");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].movie, "One\nTwo");
}

TEST_F(ContentServerTest, OnlyAGetStoresASongRequest) {
    const std::string query =
        "/api.php?song_request&request_name=N&request_email=a%40b.cd&request_song_name=S";
    const auto head = client_->Head(query.c_str());
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 405);
    EXPECT_EQ(head->get_header_value("Allow"), "GET");
    EXPECT_TRUE(storedRequests(outer_.path() / "requests.sqlite").empty());
    const auto get = client_->Get(query.c_str());
    ASSERT_TRUE(get);
    EXPECT_EQ(get->status, 200);
    EXPECT_EQ(storedRequests(outer_.path() / "requests.sqlite").size(), 1u);
}

TEST_F(ContentServerTest, ARangeOutsideTheFileIs416WithTheFilesLength) {
    TempFolder::write(site_ / "uploads/ten.bin", "0123456789");
    struct Case {
        const char* range;
        int status;
        const char* body;
    };
    const Case cases[] = {
        {"bytes=10-20", 416, nullptr}, {"bytes=100-", 416, nullptr}, {"bytes=-0", 416, nullptr},
        {"bytes=9-", 206, "9"},        {"bytes=-3", 206, "789"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        const auto response = client_->Get("/uploads/ten.bin", {{"Range", c.range}});
        ASSERT_TRUE(response);
        EXPECT_EQ(response->status, c.status);
        if (c.status == 416) {
            EXPECT_EQ(response->get_header_value("Content-Range"), "bytes */10");
        } else {
            EXPECT_EQ(response->body, c.body);
        }
    }
}

// Holds an exclusive lock on a SQLite database, as another writer would.
class DatabaseLock {
  public:
    explicit DatabaseLock(const fs::path& database) {
        EXPECT_EQ(sqlite3_open(database.c_str(), &db_), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    ~DatabaseLock() {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
    }
    DatabaseLock(const DatabaseLock&) = delete;
    DatabaseLock& operator=(const DatabaseLock&) = delete;

  private:
    sqlite3* db_ = nullptr;
};

TEST_F(ContentServerTest, ARequestThatCannotBeStoredIsLoggedWithSqlitesReason) {
    std::vector<std::string> errors;
    std::mutex mutex;
    ContentServer server;
    server.setRequestDatabase(outer_.path() / "second.sqlite");
    server.setErrorLog([&](const std::string& line) {
        const std::lock_guard lock(mutex);
        errors.push_back(line);
    });
    httplib::Client client("127.0.0.1", server.start(site_));
    const DatabaseLock lock(outer_.path() / "second.sqlite");
    const auto response = client.Get(
        "/api.php?song_request&request_name=N&request_email=a%40b.cd&request_song_name=S");
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 500);
    server.stop();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("second.sqlite"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("database is locked"), std::string::npos) << errors[0];
}

TEST(ContentServerLifecycle, ADatabaseThatCannotBeWrittenStopsTheStart) {
    TempFolder folder;
    const fs::path database = folder.path() / "requests.sqlite";
    { SongRequestStore created(database); }
    const DatabaseLock lock(database);
    ContentServer server;
    server.setRequestDatabase(database);
    try {
        server.start(folder.path());
        ADD_FAILURE() << "the server started on a locked database";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("requests.sqlite"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("database is locked"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(server.isRunning());
}

// A raw connection to the server from a chosen loopback address (any of 127.0.0.0/8).
class RawClient {
  public:
    RawClient(const char* from, int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &local.sin_addr);
        EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof(local)), 0);
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(static_cast<std::uint16_t>(port));
        ::inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&server), sizeof(server)) == 0;
        timeval wait{.tv_sec = 20, .tv_usec = 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
    }
    ~RawClient() { ::close(fd_); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return connected_; }
    void send(const std::string& text) {
        EXPECT_EQ(::send(fd_, text.data(), text.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(text.size()));
    }
    // Everything the server sends until it closes (or 20 s pass).
    std::string receiveAll() {
        std::string all;
        std::array<char, 4096> buffer{};
        for (ssize_t got = 0; (got = ::recv(fd_, buffer.data(), buffer.size(), 0)) > 0;) {
            all.append(buffer.data(), static_cast<std::size_t>(got));
        }
        return all;
    }

  private:
    int fd_;
    bool connected_ = false;
};

std::string statusLine(const std::string& answer) {
    return answer.substr(0, answer.find("\r\n"));
}

TEST_F(ContentServerTest, SlowClientsDoNotHoldUpOthers) {
    // Sixteen clients that start a request and send a header line only now and then.
    std::vector<std::unique_ptr<RawClient>> slow;
    for (int i = 0; i < 16; ++i) {
        slow.push_back(std::make_unique<RawClient>("127.0.0.1", port_));
        ASSERT_TRUE(slow.back()->connected());
        slow.back()->send("GET /uploads/json/homecategory.json HTTP/1.1\r\n");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (auto& client : slow) {
        client->send("X-Slow: 1\r\n");
    }
    // Another client, from the same address and from another, is served at once.
    for (const char* from : {"127.0.0.1", "127.0.0.2"}) {
        SCOPED_TRACE(from);
        RawClient other(from, port_);
        auto answer = std::async(std::launch::async, [&] {
            other.send(
                "GET /uploads/json/homecategory.json HTTP/1.1\r\nHost: x\r\n"
                "Connection: close\r\n\r\n");
            return other.receiveAll();
        });
        ASSERT_EQ(answer.wait_for(std::chrono::seconds(3)), std::future_status::ready)
            << "a plain request waited behind the slow clients";
        EXPECT_EQ(statusLine(answer.get()), "HTTP/1.1 200 OK");
    }
}

TEST(ContentServerLimits, AHeadThatTakesTooLongIsCutOff) {
    TempFolder folder;
    TempFolder::write(folder.path() / "a.txt", "a");
    ContentServer server;
    server.setConnectionLimits(24, std::chrono::milliseconds(600));
    const int port = server.start(folder.path());
    RawClient trickle("127.0.0.1", port);
    const auto started = std::chrono::steady_clock::now();
    trickle.send("GET /a.txt HTTP/1.1\r\n");
    // Each line comes well within the per-read time-out; the head as a whole does not.
    auto closed = std::async(std::launch::async, [&] { return trickle.receiveAll(); });
    for (int i = 0;
         i < 20 && closed.wait_for(std::chrono::milliseconds(150)) != std::future_status::ready;
         ++i) {
        trickle.send("X-Line: " + std::to_string(i) + "\r\n");
    }
    ASSERT_EQ(closed.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    // Closed with no more than a refusal of the unfinished request.
    const std::string answer = closed.get();
    EXPECT_TRUE(answer.empty() || statusLine(answer) == "HTTP/1.1 400 Bad Request") << answer;
    EXPECT_EQ(answer.find("HTTP/1.1", 1), std::string::npos) << answer;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
    // A client that sends its head whole is served as before.
    httplib::Client client("127.0.0.1", port);
    const auto response = client.Get("/a.txt");
    ASSERT_TRUE(response);
    EXPECT_EQ(response->body, "a");
}

TEST(ContentServerLimits, OneAddressMayHoldOnlySoManyConnections) {
    TempFolder folder;
    TempFolder::write(folder.path() / "a.txt", "a");
    ContentServer server;
    server.setConnectionLimits(3, std::chrono::seconds(10));
    const int port = server.start(folder.path());
    std::vector<std::unique_ptr<RawClient>> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(std::make_unique<RawClient>("127.0.0.1", port));
        held.back()->send("GET /a.txt HTTP/1.1\r\n");  // an unfinished head holds the slot
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    RawClient fourth("127.0.0.1", port);
    EXPECT_EQ(statusLine(fourth.receiveAll()), "HTTP/1.1 503 Service Unavailable");
    RawClient other("127.0.0.3", port);
    other.send("GET /a.txt HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(statusLine(other.receiveAll()), "HTTP/1.1 200 OK");
    // A slot comes free when its connection closes.
    held.pop_back();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    RawClient again("127.0.0.1", port);
    again.send("GET /a.txt HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(statusLine(again.receiveAll()), "HTTP/1.1 200 OK");
}

TEST(ContentServerLifecycle, StopsAndRefusesAMissingFolder) {
    TempFolder folder;
    ContentServer server;
    EXPECT_THROW(server.start(folder.path() / "absent"), std::runtime_error);
    const int port = server.start(folder.path());
    EXPECT_TRUE(server.isRunning());
    server.stop();
    server.stop();
    EXPECT_FALSE(server.isRunning());
    httplib::Client client("127.0.0.1", port);
    EXPECT_FALSE(client.Get("/"));
}

}  // namespace
}  // namespace zorvik::content
