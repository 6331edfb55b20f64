// The song request form of the real main scene: what it accepts, what it refuses and in which
// order, what reaches a real content server (checked in the row the server stored), what the user
// sees when the server fails, and the keyboard.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/foundation/Const.h"
#include "app/screens/SongRequest.h"
#include "engine/host/ObjectPath.h"
#include "engine/platform/RecordingToastService.h"
#include "engine/platform/Services.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Input.h"
#include "engine/ui/InputField.h"
#include "tests/support/AppTestEnvironment.h"
#include "tests/support/LocalHttpServer.h"
#include "tools/content/ContentServer.h"
#include "tools/content/SongRequestStore.h"

namespace {

namespace fs = std::filesystem;
using eng::ui::Input;
using eng::ui::InputField;
using eng::ui::Key;

constexpr const char* kSongMissing = "Please Enter your favourite song name.";
constexpr const char* kNameMissing = "Please Enter your name.";
constexpr const char* kEmailMissing = "Please Enter your Email ID.";
constexpr const char* kEmailInvalid = "Please Enter your Valid Email ID.";
constexpr const char* kThanks = "Thanks for Requesting us.";
constexpr const char* kFailed = "Sorry, Something went wrong.";

struct Entries {
    std::string name, email, song, singer, movie;
};

class SongRequestForm : public ::testing::Test {
  protected:
    void SetUp() override { Input::reset(); }
    void TearDown() override {
        Input::reset();
        if (server_) {
            server_->stop();
        }
    }

    static std::string closedUrl() {
        return "http://127.0.0.1:" + std::to_string(eng::testing::LocalHttpServer::closedPort()) +
               "/";
    }
    fs::path database() const { return env_.scratch() / "requests.sqlite"; }

    // The app against our content server, started offline so nothing else is fetched.
    void startWithServer() {
        fs::create_directories(env_.scratch() / "site");
        server_ = std::make_unique<zorvik::content::ContentServer>();
        server_->setRequestDatabase(database());
        const int port = server_->start(env_.scratch() / "site");
        start("http://127.0.0.1:" + std::to_string(port) + "/");
    }
    void start(const std::string& server) {
        driver_ = &env_.start(server, closedUrl());
        ASSERT_TRUE(env_.runStartup());
        driver_->frames(2);
        object("/Canvas/songRequestPopup").setActive(true);
        driver_->frame();
    }

    eng::Object& object(const std::string& path) const {
        eng::Object* o = eng::host::ObjectPath::parse(path).resolve(driver_->scene());
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    InputField& field(const std::string& name) const {
        return *object("/Canvas/songRequestPopup/Card/" + name).getComponent<InputField>();
    }
    bool shown(const std::string& name) const {
        return object("/Canvas/" + name).activeInHierarchy();
    }

    void fill(const Entries& e) const {
        field("userName").setText(e.name);
        field("userEmailName").setText(e.email);
        field("userSongName").setText(e.song);
        field("userSingerName").setText(e.singer);
        field("userMovieName").setText(e.movie);
    }
    Entries typed() const {
        return {field("userName").text(), field("userEmailName").text(),
                field("userSongName").text(), field("userSingerName").text(),
                field("userMovieName").text()};
    }
    void tapSubmit() const {
        object("/Canvas/songRequestPopup/Card/submitBtn")
            .getComponent<eng::ui::Button>()
            ->onClick.invoke();
    }

    static const std::vector<std::string>& toasts() {
        return dynamic_cast<eng::platform::RecordingToastService&>(eng::platform::Services::toast())
            .history();
    }
    bool waitForToast(const std::string& text) {
        return driver_->runUntil([&] { return !toasts().empty() && toasts().back() == text; }, 600);
    }
    void press(Key key, bool shift = false) {
        Input::beginFrame();
        if (shift) {
            Input::keyDown(Key::LeftShift);
        }
        Input::keyDown(key);
        driver_->frame();
        Input::beginFrame();
        Input::keyUp(key);
        if (shift) {
            Input::keyUp(Key::LeftShift);
        }
        driver_->frame();
        Input::beginFrame();
    }

    // Every query field the server stored for each request, oldest first.
    std::vector<nlohmann::json> storedQueryFields() const {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open_v2(database().c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
                  SQLITE_OK);
        std::unique_ptr<sqlite3, decltype(&sqlite3_close)> owner(db, &sqlite3_close);
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT query_fields FROM song_requests ORDER BY id", -1,
                                     &statement, nullptr),
                  SQLITE_OK);
        std::vector<nlohmann::json> rows;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            rows.push_back(nlohmann::json::parse(
                reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
        }
        sqlite3_finalize(statement);
        return rows;
    }

    zorvik::testing::AppTestEnvironment env_{"screens-song-request"};
    eng::testing::FrameDriver* driver_ = nullptr;
    std::unique_ptr<zorvik::content::ContentServer> server_;
};

TEST(SongRequestEmail, MatchesThePatternOverTheWholeText) {
    struct Case {
        const char* email;
        bool valid;
    };
    const Case cases[] = {
        {"ab.cd@ef.gh", true},
        {"a@b.c", true},
        {"AB.CD@EF.GH", true},
        {"a-b!#$%&'*+/=?^_{|}~9@ef.gh", true},
        {"ab@e-f.g-h", true},
        {"ab@ef.gh.ij2", true},
        {"ab@ef", false},         // one-label domain
        {".ab@ef.gh", false},     // local part starts with a dot
        {"ab.@ef.gh", false},     // ... or ends with one
        {"ab..cd@ef.gh", false},  // two dots in a row
        {"ab@ef.1gh", false},     // a label starting with a digit
        {"ab@1ef.gh", false},
        {"ab@ef-.gh", false},  // hyphens only inside a label, one at a time
        {"ab@-ef.gh", false},
        {"ab@e--f.gh", false},
        {"ab@ef..gh", false},
        {"ab@ef.gh.", false},
        {"ab@@ef.gh", false},
        {"a`b@ef.gh", false},  // not one of the listed characters
        {"a b@ef.gh", false},
        {"\xC3\xA9@ef.gh", false},
        {"ab@ef.gh ", false},  // the whole text must match
        {" ab@ef.gh", false},
        {"ab@ef.gh\n", false},
        {"abef.gh", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zorvik::SongRequest::IsValidEmail(c.email), c.valid) << '"' << c.email << '"';
    }
}

TEST_F(SongRequestForm, RefusesInTheOrderOfItsChecksAndKeepsWhatWasTyped) {
    ASSERT_NO_FATAL_FAILURE(start(closedUrl()));
    const std::string tooLong(201, 'x');
    struct Case {
        Entries entries;
        const char* toast;
    };
    const Case cases[] = {
        {{"", "", "", "", ""}, kSongMissing},
        {{"", "bad", "   ", "", ""}, kSongMissing},
        {{"", "", "Song", "", ""}, kNameMissing},
        {{"  ", "bad", "Song", "", ""}, kNameMissing},
        {{"Asha", "", "Song", "", ""}, kEmailMissing},
        {{"Asha", " ", "Song", "", ""}, kEmailMissing},
        {{"Asha", "asha@example", "Song", "", ""}, kEmailInvalid},
        {{"Asha", "asha@example.com ", "Song", "", ""}, kEmailInvalid},
        {{"Asha", "asha@example.com", "Song", tooLong, ""}, zorvik::SongRequest::kFieldTooLong},
        {{tooLong, "asha@example.com", "Song", "", ""}, zorvik::SongRequest::kFieldTooLong},
    };
    for (const Case& c : cases) {
        fill(c.entries);
        const std::size_t before = toasts().size();
        tapSubmit();
        driver_->frame();
        ASSERT_EQ(toasts().size(), before + 1) << c.toast;
        EXPECT_EQ(toasts().back(), c.toast);
        const Entries kept = typed();
        EXPECT_EQ(kept.name, c.entries.name);
        EXPECT_EQ(kept.email, c.entries.email);
        EXPECT_EQ(kept.song, c.entries.song);
        EXPECT_EQ(kept.singer, c.entries.singer);
        EXPECT_TRUE(shown("songRequestPopup")) << c.toast;
        EXPECT_FALSE(shown("ThanksPopup")) << c.toast;
    }
}

TEST_F(SongRequestForm, ARequestArrivesWithEveryValueInItsOwnKey) {
    ASSERT_NO_FATAL_FAILURE(startWithServer());
    // 200 characters of two bytes each are still within the limit.
    const std::string longestSinger = [] {
        std::string s;
        for (int i = 0; i < 200; ++i) {
            s += "\xC3\xA9";
        }
        return s;
    }();
    fill({"Tom & Jerry = Duo", "ab.cd@ef.gh", "Tum Hi Ho?x=1&y", "", ""});
    tapSubmit();

    // Thanked and cleared at once, before the server answers.
    EXPECT_FALSE(shown("songRequestPopup"));
    EXPECT_TRUE(shown("ThanksPopup"));
    const Entries cleared = typed();
    EXPECT_EQ(cleared.name + cleared.email + cleared.song + cleared.singer + cleared.movie, "");
    ASSERT_TRUE(waitForToast(kThanks));

    object("/Canvas/songRequestPopup").setActive(true);
    fill({"Asha", "asha@example.com", "Kun Faya Kun", longestSinger, "Rockstar 100%"});
    field("userMovieName").activateInputField();
    press(Key::Return);  // Return in a field sends like the button
    EXPECT_TRUE(shown("ThanksPopup"));
    ASSERT_TRUE(driver_->runUntil(
        [&] { return std::count(toasts().begin(), toasts().end(), kThanks) == 2; }));

    const std::vector<zorvik::content::SongRequestStore::Row> rows =
        zorvik::content::SongRequestStore(database(),
                                          zorvik::content::SongRequestStore::Access::ReadOnly)
            .list();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "Tom & Jerry = Duo");
    EXPECT_EQ(rows[0].email, "ab.cd@ef.gh");
    EXPECT_EQ(rows[0].song, "Tum Hi Ho?x=1&y");
    EXPECT_EQ(rows[0].singer, "");
    EXPECT_EQ(rows[0].movie, "");
    EXPECT_EQ(rows[0].platform, "Android");
    EXPECT_EQ(rows[1].name, "Asha");
    EXPECT_EQ(rows[1].singer, longestSinger);
    EXPECT_EQ(rows[1].movie, "Rockstar 100%");

    // The empty optional fields came as keys of their own with empty values, and the "&" and "="
    // inside the values made no keys of their own.
    const std::vector<nlohmann::json> queries = storedQueryFields();
    ASSERT_EQ(queries.size(), 2u);
    const nlohmann::json expected = {{"song_request", ""},
                                     {"request_name", "Tom & Jerry = Duo"},
                                     {"request_email", "ab.cd@ef.gh"},
                                     {"request_song_name", "Tum Hi Ho?x=1&y"},
                                     {"request_singer_name", ""},
                                     {"request_movie_name", ""},
                                     {"request_plateform", "Android"}};
    EXPECT_EQ(queries[0], expected) << queries[0].dump();
}

TEST_F(SongRequestForm, ThanksAtOnceAndSaysSoWhenTheServerCannotBeReached) {
    ASSERT_NO_FATAL_FAILURE(start(closedUrl()));
    fill({"Asha", "asha@example.com", "Kun Faya Kun", "", ""});
    tapSubmit();
    EXPECT_TRUE(shown("ThanksPopup"));
    EXPECT_FALSE(shown("songRequestPopup"));
    ASSERT_TRUE(waitForToast(kFailed));
    EXPECT_TRUE(shown("ThanksPopup"));
    // What was typed is gone for good.
    object("/Canvas/songRequestPopup").setActive(true);
    EXPECT_EQ(typed().song, "");
}

TEST_F(SongRequestForm, TabMovesThroughTheFieldsInOrder) {
    ASSERT_NO_FATAL_FAILURE(start(closedUrl()));
    const std::vector<std::string> order = {"userName", "userEmailName", "userSongName",
                                            "userSingerName", "userMovieName"};
    const auto focused = [&] {
        std::string names;
        for (const std::string& name : order) {
            if (field(name).isFocused()) {
                names += name;
            }
        }
        return names;
    };
    eng::ui::EventSystem::current()->setSelectedGameObject(
        &object("/Canvas/songRequestPopup/Card/userName"));
    driver_->frame();
    for (std::size_t i = 1; i <= order.size(); ++i) {
        press(Key::Tab);
        EXPECT_EQ(focused(), order[i % order.size()]);  // from the last field back to the first
    }
    press(Key::Tab, true);
    EXPECT_EQ(focused(), order.back());
}

}  // namespace
