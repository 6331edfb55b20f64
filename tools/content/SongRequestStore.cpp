#include "tools/content/SongRequestStore.h"

#include <sqlite3.h>

#include <glib.h>

#include <array>
#include <chrono>
#include <ctime>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace zorvik::content {

namespace {

struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

constexpr std::array<const char*, 6> kColumns{"request_name",       "request_email",
                                              "request_song_name",  "request_singer_name",
                                              "request_movie_name", "request_plateform"};

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS song_requests ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " received_at TEXT NOT NULL,"
    " request_name TEXT, request_email TEXT, request_song_name TEXT,"
    " request_singer_name TEXT, request_movie_name TEXT, request_plateform TEXT,"
    " query_fields TEXT NOT NULL)";

constexpr const char* kInsert =
    "INSERT INTO song_requests (received_at, request_name, request_email, request_song_name,"
    " request_singer_name, request_movie_name, request_plateform, query_fields)"
    " VALUES (?, ?, ?, ?, ?, ?, ?, ?)";

constexpr const char* kSelect =
    "SELECT id, received_at, request_name, request_email, request_song_name,"
    " request_singer_name, request_movie_name, request_plateform FROM song_requests ORDER BY id";

// A probe write, rolled back: it needs the write lock and the journal, as a real request does.
constexpr const char* kProbeWrite =
    "BEGIN IMMEDIATE;"
    " INSERT INTO song_requests (received_at, query_fields) VALUES ('', '{}');"
    " ROLLBACK";

// Line breaks and tabs are text a person may type into a field (a pasted lyric line); other
// control characters are not.
bool typedControl(gunichar character) {
    return character == '\n' || character == '\r' || character == '\t';
}

// Why a value is not text ("" when it is), and its number of characters.
std::string textRefusal(const std::string& text, std::size_t& characters) {
    const char* end = nullptr;
    if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), &end)) {
        return "is not UTF-8 text";
    }
    characters = 0;
    for (const char* at = text.data(); at < text.data() + text.size(); at = g_utf8_next_char(at)) {
        const gunichar character = g_utf8_get_char(at);
        if (g_unichar_iscntrl(character) && !typedControl(character)) {
            return "holds a control character";
        }
        ++characters;
    }
    return {};
}

std::string utcNow() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::array<char, 32> text{};
    std::strftime(text.data(), text.size(), "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text.data();
}

// SQLite's "copy the value" marker is a macro with a C cast; keep that in one place.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"
const sqlite3_destructor_type kCopyValue = SQLITE_TRANSIENT;
#pragma GCC diagnostic pop

}  // namespace

void SongRequestStore::DatabaseDeleter::operator()(sqlite3* database) const {
    sqlite3_close(database);
}

SongRequestStore::SongRequestStore(const std::filesystem::path& database, Access access)
    : path_(database) {
    sqlite3* raw = nullptr;
    const int flags = access == Access::ReadOnly ? SQLITE_OPEN_READONLY
                                                 : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    const int status = sqlite3_open_v2(database.c_str(), &raw, flags, nullptr);
    database_.reset(raw);  // sqlite3_open_v2 hands back a handle even when it fails
    if (status != SQLITE_OK) {
        fail("cannot open the database");
    }
    sqlite3_busy_timeout(database_.get(), 2000);
    if (access == Access::ReadWrite &&
        sqlite3_exec(database_.get(), kCreateTable, nullptr, nullptr, nullptr) != SQLITE_OK) {
        fail("cannot create the song_requests table");
    }
    // Found now rather than at the first request, which could only be answered 500.
    if (access == Access::ReadWrite) {
        if (sqlite3_db_readonly(database_.get(), "main") == 1) {
            fail("the database is not writable");
        }
        if (sqlite3_exec(database_.get(), kProbeWrite, nullptr, nullptr, nullptr) != SQLITE_OK) {
            const std::string reason = sqlite3_errmsg(database_.get());
            sqlite3_exec(database_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
            throw std::runtime_error(path_.string() + ": the database is not writable: " + reason);
        }
    }
}

std::string SongRequestStore::refusal(const std::multimap<std::string, std::string>& fields) {
    if (fields.size() > kMaxFields) {
        return "too many fields";
    }
    for (const char* required : {"request_name", "request_email", "request_song_name"}) {
        const auto found = fields.find(required);
        if (found == fields.end() || found->second.empty()) {
            return std::string("missing ") + required;
        }
    }
    for (const auto& [key, value] : fields) {
        std::size_t characters = 0;
        if (const std::string why = textRefusal(value, characters); !why.empty()) {
            return key + " " + why;
        }
        if (characters > kMaxFieldCharacters) {
            return key + " is longer than " + std::to_string(kMaxFieldCharacters) + " characters";
        }
    }
    return {};
}

std::vector<SongRequestStore::Row> SongRequestStore::list() {
    const std::lock_guard lock(mutex_);
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(database_.get(), kSelect, -1, &raw, nullptr) != SQLITE_OK) {
        fail("cannot read the song requests");
    }
    const Statement select(raw);
    const auto text = [&](int column) {
        const unsigned char* value = sqlite3_column_text(select.get(), column);
        return value == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(value));
    };
    std::vector<Row> rows;
    int status = SQLITE_ROW;
    while ((status = sqlite3_step(select.get())) == SQLITE_ROW) {
        rows.push_back({sqlite3_column_int64(select.get(), 0), text(1), text(2), text(3), text(4),
                        text(5), text(6), text(7)});
    }
    if (status != SQLITE_DONE) {
        fail("cannot read the song requests");
    }
    return rows;
}

void SongRequestStore::fail(const std::string& what) const {
    const std::string reason = database_ ? sqlite3_errmsg(database_.get()) : "out of memory";
    throw std::runtime_error(path_.string() + ": " + what + ": " + reason);
}

void SongRequestStore::store(const std::multimap<std::string, std::string>& fields) {
    nlohmann::json all = nlohmann::json::object();
    for (const auto& [key, value] : fields) {
        if (!all.contains(key)) {
            all[key] = value;
        }
    }
    const std::string allText = all.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);

    const std::lock_guard lock(mutex_);
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(database_.get(), kInsert, -1, &raw, nullptr) != SQLITE_OK) {
        fail("cannot prepare the insert");
    }
    const Statement insert(raw);
    const std::string receivedAt = utcNow();
    sqlite3_bind_text(insert.get(), 1, receivedAt.c_str(), -1, kCopyValue);
    for (std::size_t i = 0; i < kColumns.size(); ++i) {
        const int parameter = static_cast<int>(i) + 2;
        const auto found = fields.find(kColumns[i]);
        if (found == fields.end()) {
            sqlite3_bind_null(insert.get(), parameter);
        } else {
            sqlite3_bind_text(insert.get(), parameter, found->second.data(),
                              static_cast<int>(found->second.size()), kCopyValue);
        }
    }
    sqlite3_bind_text(insert.get(), 8, allText.data(), static_cast<int>(allText.size()),
                      kCopyValue);
    if (sqlite3_step(insert.get()) != SQLITE_DONE) {
        fail("cannot store the song request");
    }
}

}  // namespace zorvik::content
