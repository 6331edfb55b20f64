#include "tools/content/RequestsCommand.h"

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <nlohmann/json.hpp>

#include "tools/content/SongRequestStore.h"

namespace zorvik::content {
namespace {

std::string asJson(const std::vector<SongRequestStore::Row>& rows) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& row : rows) {
        list.push_back({{"id", row.id},
                        {"received_at", row.receivedAt},
                        {"request_name", row.name},
                        {"request_email", row.email},
                        {"request_song_name", row.song},
                        {"request_singer_name", row.singer},
                        {"request_movie_name", row.movie},
                        {"request_plateform", row.platform}});
    }
    return list.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::string asText(const std::vector<SongRequestStore::Row>& rows) {
    if (rows.empty()) {
        return "no song requests yet\n";
    }
    std::string text;
    for (const auto& row : rows) {
        text += fmt::format(
            "#{} {}\n  song:   {}\n  singer: {}\n  movie:  {}\n  from:   {} <{}> ({})\n", row.id,
            row.receivedAt, row.song, row.singer, row.movie, row.name, row.email, row.platform);
    }
    return text;
}

}  // namespace

RequestsCommand::RequestsCommand(CLI::App& program)
    : ContentCommand(program, "requests", "List the song requests that `serve` stored.") {
    command()
        .add_option("DB", database_, "The SQLite file given to serve --requests")
        ->required()
        ->check(CLI::ExistingFile);
    command().add_flag("--json", json_, "Print a JSON array instead of readable blocks");
}

int RequestsCommand::run() {
    try {
        SongRequestStore store(database_, SongRequestStore::Access::ReadOnly);
        const auto rows = store.list();
        writeStandardOutput(json_ ? asJson(rows) : asText(rows));
        return kExitSuccess;
    } catch (const std::exception& error) {
        reportError(error.what());
        return kExitFailure;
    }
}

}  // namespace zorvik::content
