#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using sqlite3 = struct sqlite3;

namespace zorvik::content {

// Song requests received by the server's script endpoint, kept in a SQLite table:
//   song_requests(id, received_at, request_name, request_email, request_song_name,
//                 request_singer_name, request_movie_name, request_plateform, query_fields)
// where query_fields holds every query field of the request as a JSON object. Values go in
// through bound parameters only. Calls may come from several server threads.
class SongRequestStore {
  public:
    // The longest value a field may hold, in characters: the app refuses longer ones before
    // sending, so a longer one is not a request of ours.
    static constexpr std::size_t kMaxFieldCharacters = 200;
    static constexpr std::size_t kMaxFields = 16;

    struct Row {
        long long id = 0;
        std::string receivedAt;
        std::string name, email, song, singer, movie, platform;
    };

    enum class Access { ReadWrite, ReadOnly };

    // ":memory:" keeps the requests for the life of the process only. Read-only access needs an
    // existing database; read-write access makes sure a request can be written (not read-only,
    // not locked by another writer). Throws std::runtime_error naming the database and
    // SQLite's reason.
    explicit SongRequestStore(const std::filesystem::path& database,
                              Access access = Access::ReadWrite);

    // Why these query fields are not a song request ("" when they are): the name, e-mail and song
    // must be there and not empty, every value valid UTF-8 without control characters (line
    // breaks and tabs are text) and at most kMaxFieldCharacters long, and at most kMaxFields
    // fields.
    static std::string refusal(const std::multimap<std::string, std::string>& fields);

    void store(const std::multimap<std::string, std::string>& fields);
    // Every stored request, oldest first.
    std::vector<Row> list();

  private:
    struct DatabaseDeleter {
        void operator()(sqlite3* database) const;
    };

    [[noreturn]] void fail(const std::string& what) const;

    std::filesystem::path path_;
    std::unique_ptr<sqlite3, DatabaseDeleter> database_;
    std::mutex mutex_;
};

}  // namespace zorvik::content
