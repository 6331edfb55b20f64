/*
 * Runs the app's catalogue, icon and template downloads against a web server inside the test
 * process, and checks what is left on disk, on screen, in the log and in the server's record of
 * requests. A test normally loads the server with files and faults, then calls start() to point
 * the app at it, and after that uses the controller and the storage path. Transfers run beside the
 * frame loop, so tests step frames until a routine reports its end or the network falls idle. The
 * server's files and record are shared between its threads and the test under one lock.
 */
#include <gtest/gtest.h>

#include <sys/mount.h>

#include <zip.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "app/AppTypes.h"
#include "app/MainScene.h"
#include "app/catalogue/HomeContent_Cat_Button_Handler.h"
#include "app/catalogue/Home_cat_button.h"
#include "app/editor/FetchServerData.h"
#include "app/foundation/Const.h"
#include "app/foundation/CryptoHelper.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/net/Network.h"
#include "engine/platform/Paths.h"
#include "engine/platform/RecordingToastService.h"
#include "engine/platform/Services.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/app/catalogue/ZipFixture.h"
#include "tests/support/AppTestEnvironment.h"
#include "tests/support/FrameDriver.h"
#include "tests/support/LocalHttpServer.h"

namespace {

namespace fs = std::filesystem;
using zorvik::Const;
using zorvik::FetchServerData;

// One request as the server received it. The path is stored with doubled slashes already
// collapsed, and a header the client did not send is an empty string, which is how a test sees
// that no Range was asked for.
struct Seen {
    std::string method;
    std::string path;
    std::string cacheControl;
    std::string pragma;
    std::string range;
};

// A content server whose answers a test can bend: missing files, no Content-Length on HEAD,
// bodies cut short, slow bodies.
class FaultServer {
  public:
    // One catch-all route serves everything; httplib also sends HEAD requests to GET handlers, so
    // answer() tells the two apart by the method. The handler captures this, so the object must
    // stay where it was built.
    FaultServer() {
        auto& s = http_.server();
        s.Get(".*",
              [this](const httplib::Request& req, httplib::Response& res) { answer(req, res); });
        http_.start();
        put("/", "home page");  // the reachability probe
    }
    // Replaces the body if the path already exists. It takes the lock, so a test can swap a file
    // while the app is running, as the icon test does.
    void put(const std::string& path, std::string body) {
        std::lock_guard lock(mutex_);
        files_[path] = std::move(body);
    }
    // These switches are read by the server's threads without the lock, so tests set them before
    // start(), while no client is asking yet. Paths given here are compared after collapsing, so
    // write them with single slashes.
    void withoutLengthOnHead() { noHeadLength_ = true; }
    void cutShort(const std::string& path) { cutShort_ = path; }
    void slow(const std::string& path) { slow_.insert(path); }
    // Answers missing files with an error page, as real servers do, instead of an empty body.
    void notFoundPage(std::string page) { notFoundPage_ = std::move(page); }
    // Returns a copy made under the lock, so a test can walk through it while further requests are
    // still being recorded.
    std::vector<Seen> seen() {
        std::lock_guard lock(mutex_);
        return seen_;
    }
    std::string baseUrl() const { return http_.baseUrl(); }
    eng::testing::LocalHttpServer& http() { return http_; }

  private:
    // Doubled slashes name the same file, as real servers treat them (some addresses have one).
    static std::string collapsed(std::string path) {
        // The search goes on from the same position after an erase, so longer runs shrink
        // completely: "/a///b" becomes "/a//b" and then "/a/b".
        for (auto at = path.find("//"); at != std::string::npos; at = path.find("//", at)) {
            path.erase(at, 1);
        }
        return path;
    }

    // Runs on the server's threads. The cases are tried in a fixed order: missing file, HEAD
    // without a length, ordinary HEAD, cut or slow body, plain body. A missing file is thus a 404
    // for HEAD as well as for GET.
    void answer(const httplib::Request& req, httplib::Response& res) {
        std::string body;
        const std::string path = collapsed(req.path);
        {
            // The lock covers only the record and the copy of the body. Holding it while a slow
            // body is sent would block put(), seen() and every other request.
            std::lock_guard lock(mutex_);
            // Recorded before the lookup, so requests for missing files are counted too.
            seen_.push_back({req.method, path, req.get_header_value("Cache-Control"),
                             req.get_header_value("Pragma"), req.get_header_value("Range")});
            auto it = files_.find(path);
            if (it == files_.end()) {
                res.status = 404;
                if (!notFoundPage_.empty()) {
                    res.set_content(notFoundPage_, "text/html");
                }
                return;
            }
            body = it->second;
        }
        if (req.method == "HEAD" && noHeadLength_) {
            // A chunked answer carries no Content-Length, and ending it at once leaves an empty
            // body.
            res.set_chunked_content_provider("application/octet-stream",
                                             [](size_t, httplib::DataSink& sink) {
                                                 sink.done();
                                                 return true;
                                             });
            return;
        }
        if (req.method == "HEAD") {
            // httplib derives Content-Length from this body but sends only the headers for HEAD.
            // Files marked as cut or slow therefore announce their full size without delay.
            res.set_content(body, "application/octet-stream");  // the length, at once
            return;
        }
        if (path == cutShort_ || slow_.contains(path)) {
            const bool cut = path == cutShort_;
            const bool slow = slow_.contains(path);
            // The full size is declared up front, so a client can tell that a dropped body is
            // incomplete. The provider runs after answer() has returned, so it holds its own copy
            // of the body.
            res.set_content_provider(
                body.size(), "application/octet-stream",
                [body, cut, slow](size_t offset, size_t, httplib::DataSink& sink) {
                    // Checked before each piece of 4096 bytes, so the cut falls on the first piece
                    // boundary at or past the middle. For 200,000 bytes, 24 pieces give 98,304,
                    // still below 100,000, so a 25th goes out and the connection drops after
                    // 102,400.
                    if (cut && offset >= body.size() / 2) {
                        return false;  // drop the connection mid-body
                    }
                    if (slow) {
                        // The pause applies to each piece, so the size sets the duration: 600,000
                        // bytes make 147 pieces, or about 2.9 s.
                        std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    }
                    const size_t n = std::min<size_t>(4096, body.size() - offset);
                    sink.write(body.data() + offset, n);
                    return true;
                });
            return;
        }
        res.set_content(body, "application/octet-stream");
    }

    eng::testing::LocalHttpServer http_;
    // Guards files_ and seen_, which the test thread and the server's threads both use.
    std::mutex mutex_;
    std::map<std::string, std::string> files_;
    std::vector<Seen> seen_;
    bool noHeadLength_ = false;
    std::string cutShort_;
    std::set<std::string> slow_;
    std::string notFoundPage_;
};

using zorvik::testing::zipWith;

// Gives each test its own server and app environment. The server is declared before the
// environment and so is destroyed after it, which keeps it reachable while the app shuts down.
// driver_ stays null until start() or the test itself sets it.
class DownloadEngine : public ::testing::Test {
  protected:
    void start() { driver_ = &env_.start(server_.baseUrl(), ""); }
    // Valid only once the app has started. It reads the instance afresh on each call, and the
    // tests that reload the scene do not keep the reference across the reload.
    FetchServerData& controller() { return *FetchServerData::_instance; }

    // The template popup (percentage text, fill bar) and an item's action picture, wired as the
    // scene wires them.
    struct Popup {
        eng::ui::Text* percentage;
        eng::ui::Image* filler;
        eng::ui::Image* action;
    };
    // Needs a started app, because it creates objects in the scene and hangs them on the
    // controller. The returned pointers belong to those scene objects. Another call builds a new
    // popup and new pictures and points the controller at them.
    Popup attachPopup() {
        auto& c = controller();
        eng::Object& popup = eng::Object::create("downLoadVideoDataPopup");
        Popup p{&eng::Object::create("Percentage", &popup).addComponent<eng::ui::Text>(),
                &eng::Object::create("Filler", &popup).addComponent<eng::ui::Image>(),
                &eng::Object::create("ActionButton").addComponent<eng::ui::Image>()};
        c.downLoadVideoDataPopup = &popup;
        c.downloadPercentageText = p.percentage;
        c.downloadFiller = p.filler;
        // Two separate 1 x 1 sprites that look alike: tests tell "download" from "play" by
        // comparing which sprite the action picture holds, not by its pixels.
        c.downloadBtnImg = eng::render::Sprite::create(eng::render::Texture::create(1, 1));
        c.playBtnImg = eng::render::Sprite::create(eng::render::Texture::create(1, 1));
        p.action->sprite = c.downloadBtnImg;
        return p;
    }
    bool refreshDone() { return env_.runStartup(); }
    // The five files in the shapes the app reads them in.
    void putCatalogue() {
        server_.put("/uploads/json/homecontents.json", envelope(R"({"HOME_CONTENT":[]})"));
        server_.put("/uploads/json/homecategory.json", "{\"HOME_CATEGORY\":[]}");
        server_.put("/uploads/json/magiccategory.json", R"({"magic":"categories"})");
        server_.put("/uploads/json/magiccontents.json", R"({"magic":"effects"})");
        server_.put("/uploads/json/lyricscontents.json", R"({"lyrics":"themes"})");
    }
    // Encrypts through the app's own helper and constant, so the file is in the form the app
    // decrypts. Of the five catalogue files, only homecontents.json is wrapped this way.
    static std::string envelope(const std::string& json) {
        return zorvik::CryptoHelper::EncryptString(
            json, zorvik::CryptoHelper::deriveKey(Const::homeContent_json_DecriptPass),
            zorvik::CryptoHelper::zeroVector());
    }
    const std::vector<std::string>& toasts() {
        // The cast is to a reference, so it throws if the environment did not install the
        // recording service. The history grows through the whole test, and a test that checks
        // several failures in a row has to count from an earlier size.
        return dynamic_cast<eng::platform::RecordingToastService&>(eng::platform::Services::toast())
            .history();
    }

    FaultServer server_;
    zorvik::testing::AppTestEnvironment env_{
        ::testing::UnitTest::GetInstance()->current_test_info()->name()};
    eng::testing::FrameDriver* driver_ = nullptr;
};

TEST_F(DownloadEngine, OnlineStartFetchesTheFiveCatalogueFilesInOrderWithNoCacheHeaders) {
    putCatalogue();
    // The capture must exist before start(), or the lines logged during start-up would be missed.
    eng::Log::Capture log;
    start();
    ASSERT_TRUE(refreshDone());
    std::vector<std::string> gets;
    for (const Seen& s : server_.seen()) {
        // Leaves out HEAD requests and the probe of "/", so that the comparison below sees just
        // the catalogue downloads. Comparing whole vectors checks the order and also that nothing
        // was fetched twice.
        if (s.method == "GET" && s.path != "/") {
            gets.push_back(s.path);
            EXPECT_EQ(s.cacheControl, "max-age=0, no-cache, no-store") << s.path;
            EXPECT_EQ(s.pragma, "no-cache") << s.path;
        }
    }
    EXPECT_EQ(gets, (std::vector<std::string>{
                        "/uploads/json/homecontents.json", "/uploads/json/homecategory.json",
                        "/uploads/json/magiccategory.json", "/uploads/json/magiccontents.json",
                        "/uploads/json/lyricscontents.json"}));
    const std::string root = Const::appDataStorePath;
    std::ifstream lyrics(root + "/BeatEffects/lyricscontents.json");
    // The empty braces are the end-of-stream iterator, so the whole file is read and compared.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(lyrics), {}), R"({"lyrics":"themes"})");
    EXPECT_TRUE(fs::exists(root + "/00HomeData/homecontents.json"));
    EXPECT_TRUE(fs::exists(root + "/MagicEffects/magiccontents.json"));
    EXPECT_TRUE(log.contains("online: catalogue refreshed"));
    EXPECT_TRUE(toasts().empty());
}

TEST_F(DownloadEngine, HeadWithoutContentLengthStillDownloadsWithoutClaimingAnError) {
    putCatalogue();
    server_.withoutLengthOnHead();
    eng::Log::Capture log;
    start();
    ASSERT_TRUE(refreshDone());
    // The downloads succeed: no error toast, only the missing percentage is logged.
    EXPECT_TRUE(toasts().empty());
    EXPECT_TRUE(log.contains(eng::Log::Level::Warning, "homecontents.json: no Content-Length"));
    EXPECT_TRUE(fs::exists(Const::appDataStorePath + "/00HomeData/homecontents.json"));
    // The total stays at zero when the server announces no length, so no percentage can be worked
    // out from it.
    EXPECT_EQ(controller().totalData, 0u);
}

// A failed download keeps what was cached before (it arrives beside it and replaces it only
// when complete).
TEST_F(DownloadEngine, ANotFoundCatalogueFileKeepsTheCachedCopy) {
    putCatalogue();
    start();
    ASSERT_TRUE(refreshDone());
    // The first start fills the cache from a complete server; without this copy on disk the second
    // start would have nothing to keep.
    const std::string cached = Const::appDataStorePath + "/MagicEffects/magiccategory.json";
    ASSERT_TRUE(fs::exists(cached));

    FaultServer gone;  // a server without that file
    gone.put("/uploads/json/homecontents.json", envelope(R"({"HOME_CONTENT":[]})"));
    // Only the server address changes and the data folder stays, so the reloaded scene refreshes
    // over the existing cache. This server has one of the five files and answers 404 for the
    // others.
    Const::configure(gone.baseUrl(), "");
    eng::SceneManager::reloadActiveScene();
    driver_->frame();
    ASSERT_TRUE(refreshDone());
    std::ifstream in(cached);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), R"({"magic":"categories"})");
    // The name under which a new copy arrives beside the cached one; a failed download must remove
    // it again.
    EXPECT_FALSE(fs::exists(cached + ".download"));
    EXPECT_TRUE(fs::exists(Const::appDataStorePath + "/00HomeData/homecontents.json"));
}

TEST_F(DownloadEngine, DroppedConnectionsDeleteOnlyTheirOwnPartialFiles) {
    const std::string big(200000, 'x');
    server_.put("/images/home_contents/a.jpg", big);
    server_.put("/images/home_contents/b.jpg", big);
    server_.put("/images/home_contents/ok.jpg", big);
    server_.cutShort("/images/home_contents/a.jpg");
    start();
    const std::string folder = Const::appDataStorePath + "/00TestData/";
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before any download starts.
    std::ofstream(folder + "b.jpg") << "cached b";  // b is not touched by a's failure
    bool thumbnailA = false;
    auto& c = controller();
    // baseUrl() ends with a slash, so the path is appended without one. The two downloads are
    // started one after the other without waiting, so a's failure happens while ok.jpg may still
    // be in transfer.
    c.startRoutine(c.FireWebRequest(
        folder + "a.jpg", server_.baseUrl() + "images/home_contents/a.jpg",
        FetchServerData::standardRequest(server_.baseUrl() + "images/home_contents/a.jpg"), false,
        true, [&](const std::string&) { thumbnailA = true; }));
    c.startRoutine(c.FireWebRequest(
        folder + "ok.jpg", server_.baseUrl() + "images/home_contents/ok.jpg",
        FetchServerData::standardRequest(server_.baseUrl() + "images/home_contents/ok.jpg"), false,
        true));
    // The network falls idle before the routines have dealt with the results; the two extra frames
    // let them resume, delete the partial file and finish.
    ASSERT_TRUE(driver_->runUntil([&] { return eng::net::Network::activeCount() == 0; }));
    driver_->frames(2);
    EXPECT_FALSE(fs::exists(folder + "a.jpg"));
    EXPECT_FALSE(thumbnailA);
    EXPECT_EQ(fs::file_size(folder + "ok.jpg"), big.size());
    EXPECT_TRUE(fs::exists(folder + "b.jpg"));
    // The handle does not keep its request alive, so it expires once the routines are done.
    EXPECT_TRUE(c.dh.expired());
}

TEST_F(DownloadEngine, TemplateArchiveExtractsIntoItsFolderAndIsDeleted) {
    // The doubled ending matters: "my.zip.zip" has to unpack into "my" and not into "my.zip", as
    // the folder checked below shows.
    server_.put("/uploads/music/music_contents/my.zip.zip",
                zipWith({{"system_log.json", "{}"}, {"song.mp3", "mp3"}}));
    start();
    auto& c = controller();
    const std::string folder = Const::appDataStorePath + "/00HomeData_Video/";
    bool finishedOk = false;
    const Popup popup = attachPopup();
    c.startRoutine(c.FireWebRequestForVideoZipDownload(
        folder, "my.zip.zip", Const::audio_zip_path + "my.zip.zip", popup.action,
        [&](bool ok) { finishedOk = ok; }));
    // The wait ends only on success, so a download that reports failure shows up here as a
    // timeout.
    ASSERT_TRUE(driver_->runUntil([&] { return finishedOk; }, 5000));
    EXPECT_TRUE(fs::exists(folder + "my/system_log.json"));
    EXPECT_FALSE(fs::exists(folder + "my.zip.zip"));
    EXPECT_EQ(popup.percentage->text, "0 %");
    EXPECT_EQ(popup.filler->fillAmount, 0.0f);
    EXPECT_EQ(popup.action->sprite, c.playBtnImg);
    EXPECT_FALSE(c.downLoadVideoDataPopup->activeSelf());
}

// Archives that must not become a template folder: one writing outside its folder, one without
// the description file (it would never open), one that is not a zip at all.
TEST_F(DownloadEngine, ArchivesThatGiveNoWholeTemplateLeaveNoFolderAndAreReported) {
    // Each archive has one reason to be refused. The first includes the description file, so only
    // its escaping entry counts against it; the second has a song and lyrics but no
    // system_log.json; the third is 3000 bytes that are not a zip.
    const std::vector<std::pair<std::string, std::string>> archives = {
        {"evil", zipWith({{"system_log.json", "{}"}, {"../../escaped.txt", "gotcha"}})},
        {"bare", zipWith({{"song.mp3", "mp3"}, {"lyrics.json", "[]"}})},
        {"junk", std::string(3000, 'j')},
    };
    for (const auto& [name, bytes] : archives) {
        server_.put("/uploads/music/music_contents/" + name + ".zip", bytes);
    }
    putCatalogue();  // a start-up without a catalogue would toast on its own
    start();
    ASSERT_TRUE(refreshDone());
    auto& c = controller();
    const std::string folder = Const::appDataStorePath + "/00HomeData_Video/";
    for (const auto& [name, bytes] : archives) {
        SCOPED_TRACE(name);
        // Empty means the callback has not run yet, which a plain bool could not tell apart from a
        // reported failure.
        std::optional<bool> finished;
        // A fresh capture for each archive, so an error logged for an earlier one cannot satisfy
        // the check.
        eng::Log::Capture log;
        const Popup popup = attachPopup();
        const auto toastsBefore = toasts().size();
        c.startRoutine(c.FireWebRequestForVideoZipDownload(
            folder, name + ".zip", Const::audio_zip_path + name + ".zip", popup.action,
            [&](bool ok) { finished = ok; }));
        // Unpacking runs on a worker thread, which a loaded machine may start late.
        ASSERT_TRUE(driver_->runUntil([&] { return finished.has_value(); }, 5000));
        EXPECT_FALSE(*finished);
        EXPECT_FALSE(fs::exists(folder + name));
        // The working folder beside the final one, named after the template, must go as well when
        // unpacking fails.
        EXPECT_FALSE(fs::exists(folder + ".unpacking-" + name));
        EXPECT_FALSE(fs::exists(folder + name + ".zip"));
        EXPECT_EQ(popup.action->sprite, c.downloadBtnImg);
        EXPECT_TRUE(log.contains(eng::Log::Level::Error, name + ".zip"));
        EXPECT_EQ(toasts().size(), toastsBefore + 1);
        EXPECT_EQ(toasts().back(), "Something Went Wrong. Please Try Again...");
    }
    // The entry climbs two levels. Taken from 00HomeData_Video/evil it would land in the storage
    // root, and taken from 00HomeData_Video itself it would land one level above the root, so both
    // places are checked.
    EXPECT_FALSE(fs::exists(Const::appDataStorePath + "/escaped.txt"));
    EXPECT_FALSE(fs::exists(folder + "../../escaped.txt"));
}

TEST_F(DownloadEngine,
       CancellingATemplateDownloadDeletesThePartialArchiveAndALaterTryStartsAfresh) {
    std::string noise(400000, '\0');
    std::uint32_t state = 1;
    for (char& ch : noise) {
        state = state * 1664525u + 1013904223u;  // incompressible, so the archive stays large
        // The top byte is taken because the low bits of such a generator repeat after short
        // periods, which would compress. The fixed seed gives the same bytes on every run.
        ch = static_cast<char>(state >> 24);
    }
    const std::string archive = zipWith({{"system_log.json", "{}"}, {"song.mp3", noise}});
    server_.put("/uploads/music/music_contents/slow.zip", archive);
    // The archive holds about 400,000 bytes that do not shrink, so at 20 ms for each 4096 bytes it
    // takes about two seconds, long enough to be cancelled on the way.
    server_.slow("/uploads/music/music_contents/slow.zip");
    putCatalogue();
    start();
    // The start-up refresh shares the progress total with every download; let it finish first.
    ASSERT_TRUE(refreshDone());
    auto& c = controller();
    const std::string folder = Const::appDataStorePath + "/00HomeData_Video/";
    const Popup popup = attachPopup();
    std::optional<bool> finished;
    c.startRoutine(
        c.FireWebRequestForVideoZipDownload(folder, "slow.zip", Const::audio_zip_path + "slow.zip",
                                            popup.action, [&](bool ok) { finished = ok; }));
    ASSERT_TRUE(driver_->runUntil(
        [&] {
            // Part-way, with the popup following the download.
            const auto running = c._zipDownloadHandler.lock();
            // The handle may still be empty in the first frames, so it is locked and tested before
            // use. 40,000 bytes is about a tenth of the archive, well before its end.
            return running && running->downloadedBytes() > 40000 &&
                   popup.percentage->text != "0.0 %";
        },
        3000));
    c.cancelAllVideoData();
    // Checked before another frame runs: the cancel call resets the popup itself, while the
    // routine needs further frames to report its end. "0 %" is the reset text, and "0.0 %" is what
    // a running download shows at the start.
    EXPECT_EQ(popup.percentage->text, "0 %");
    EXPECT_EQ(popup.filler->fillAmount, 0.0f);
    ASSERT_TRUE(driver_->runUntil([&] { return finished.has_value(); }, 200));
    EXPECT_FALSE(*finished);
    EXPECT_FALSE(fs::exists(folder + "slow.zip"));
    EXPECT_FALSE(fs::exists(folder + "slow"));
    EXPECT_TRUE(c._zipDownloadHandler.expired());
    EXPECT_EQ(popup.action->sprite, c.downloadBtnImg);
    EXPECT_TRUE(toasts().empty()) << "the user cancelled; nothing failed";

    // The next try downloads the whole archive again, from its first byte.
    const auto getsBefore = server_.seen().size();
    // Cleared so that the next wait does not end at once on the cancelled download's answer.
    finished.reset();
    eng::setActive(c.downLoadVideoDataPopup, true);
    c.startRoutine(
        c.FireWebRequestForVideoZipDownload(folder, "slow.zip", Const::audio_zip_path + "slow.zip",
                                            popup.action, [&](bool ok) { finished = ok; }));
    ASSERT_TRUE(driver_->runUntil([&] { return finished.has_value(); }, 3000));
    EXPECT_TRUE(*finished);
    // One snapshot serves the whole loop, so its size and its elements belong together. getsBefore
    // is the length of the full record, HEAD requests included, and works as a start index; the
    // methods are sorted out inside the loop.
    const auto seen = server_.seen();
    std::vector<Seen> retries;
    for (auto i = getsBefore; i < seen.size(); ++i) {
        if (seen[i].method == "GET") {
            retries.push_back(seen[i]);
        }
    }
    ASSERT_EQ(retries.size(), 1u);
    EXPECT_EQ(retries[0].range, "") << "no resumption of the cancelled part";
    // Opened as binary because the noise contains every kind of byte. Equality over its full
    // length shows that the second archive arrived and unpacked whole.
    std::ifstream song(folder + "slow/song.mp3", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(song), {}), noise);
    EXPECT_EQ(popup.action->sprite, c.playBtnImg);
}

TEST_F(DownloadEngine, AMissingArchiveClosesThePopupSaysSoAndOffersTheDownloadAgain) {
    // With a page as the body, the 404 brings bytes that could be mistaken for an archive; none of
    // them may stay on disk.
    server_.notFoundPage("<html><body>Not Found</body></html>");
    // A start-up without a catalogue would show its own toast, and the toast list is compared as a
    // whole below.
    putCatalogue();
    start();
    ASSERT_TRUE(refreshDone());
    auto& c = controller();
    const std::string folder = Const::appDataStorePath + "/00HomeData_Video/";
    const Popup popup = attachPopup();
    // Set to the play picture first, so that finding the download picture at the end proves the
    // failure put it back.
    popup.action->sprite = c.playBtnImg;
    std::optional<bool> finished;
    c.startRoutine(c.FireWebRequestForVideoZipDownload(
        folder, "missing.zip", Const::audio_zip_path + "missing.zip", popup.action,
        [&](bool ok) { finished = ok; }));
    ASSERT_TRUE(driver_->runUntil([&] { return finished.has_value(); }, 300));
    EXPECT_FALSE(*finished);
    EXPECT_EQ(popup.percentage->text, "0 %");
    EXPECT_EQ(popup.filler->fillAmount, 0.0f);
    EXPECT_FALSE(c.downLoadVideoDataPopup->activeSelf());
    EXPECT_EQ(toasts(), std::vector<std::string>{"Download failed. Please try again."});
    EXPECT_EQ(popup.action->sprite, c.downloadBtnImg);
    EXPECT_FALSE(fs::exists(folder + "missing.zip"));
    EXPECT_FALSE(fs::exists(folder + "missing"));
}

TEST_F(DownloadEngine, ATemplateThatCannotBeStoredSaysTheStorageIsNotWritable) {
    server_.put("/uploads/music/music_contents/my.zip.zip",
                zipWith({{"system_log.json", "{}"}, {"song.mp3", "mp3"}}));
    start();
    auto& c = controller();
    const std::string folder = Const::appDataStorePath + "/00HomeData_Video/";
    // The templates' folder on a disk that takes no writes.
    fs::create_directories(folder);
    // Mounting needs privileges, so the test skips itself where they are missing. The folder must
    // exist beforehand to serve as the mount point. Writes there fail with the system error whose
    // text, "Read-only file system", is repeated in the expected toast.
    if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_RDONLY, "size=64k") != 0) {
        GTEST_SKIP() << "cannot mount a read-only file system here";
    }
    const Popup popup = attachPopup();
    std::optional<bool> finished;
    c.startRoutine(c.FireWebRequestForVideoZipDownload(
        folder, "my.zip.zip", Const::audio_zip_path + "my.zip.zip", popup.action,
        [&](bool ok) { finished = ok; }));
    // The result is kept and asserted only after the unmount, since a failing assert returns at
    // once and would leave the read-only mount in place for the clean-up.
    const bool ended = driver_->runUntil([&] { return finished.has_value(); }, 300);
    ::umount2(folder.c_str(), MNT_DETACH);
    ASSERT_TRUE(ended);
    EXPECT_FALSE(*finished);
    EXPECT_FALSE(c.downLoadVideoDataPopup->activeSelf());
    EXPECT_EQ(toasts(),
              std::vector<std::string>{
                  "Cannot save the template: storage is not writable (Read-only file system)."});
    EXPECT_EQ(popup.action->sprite, c.downloadBtnImg);
}

// The side length marks the picture: tests recognise which version is shown by the width of its
// texture.
std::string pngIcon(int size) {
    auto texture = eng::render::Texture::create(size, size);
    texture->fill(eng::Color(0.9f, 0.2f, 0.4f, 1.0f));
    const auto bytes = eng::render::ImageCodec::encodePng(*texture);
    return {bytes.begin(), bytes.end()};
}

// The bitwise CRC-32 that PNG uses for its chunks. The loop takes unsigned bytes, because a
// negative char would be sign-extended and disturb the upper bits.
std::uint32_t crc32Of(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) {
            // Subtracting the low bit from zero gives a mask: a 1 becomes all ones and applies the
            // polynomial, a 0 becomes zero and leaves only the shift.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

// A square PNG of exactly the given file size: a text chunk before the end chunk makes up the
// difference (decoders skip it).
std::string pngIconOfSize(int side, std::size_t bytes) {
    std::string png = pngIcon(side);
    // The end chunk has no data, so it is 4 bytes of length, 4 of type and 4 of CRC. The padding
    // has to go in front of it, as nothing may follow the end chunk.
    const std::size_t end = png.size() - 12;  // the IEND chunk
    const std::size_t overhead = 12 + 4;      // length, type, CRC; the keyword "pad" and its NUL
    // The requested size must leave room for the smallest padding chunk; the subtraction below is
    // unsigned and would wrap round otherwise. ASSERT is not available in a function that returns
    // a value.
    EXPECT_GE(bytes, png.size() + overhead);
    // A length of 4 makes the string take in the NUL after "pad". The filler is the requested size
    // less the picture and the 16 fixed bytes, so the sum comes out exact.
    const std::string data =
        std::string("pad", 4) + std::string(bytes - png.size() - overhead, 'x');
    std::string chunk;
    // PNG stores numbers with the highest byte first: a length of 4400 is written as 00 00 11 30
    // in hexadecimal.
    for (int shift = 24; shift >= 0; shift -= 8) {
        chunk += static_cast<char>((data.size() >> shift) & 0xFF);
    }
    // The checksum covers the chunk's type and data but not its length field.
    const std::uint32_t crc = crc32Of("tEXt" + data);
    chunk += "tEXt" + data;
    for (int shift = 24; shift >= 0; shift -= 8) {
        chunk += static_cast<char>((crc >> shift) & 0xFF);
    }
    png.insert(end, chunk);
    return png;
}

TEST_F(DownloadEngine, ACategoryTabShowsItsCachedIconOnlyWhileItsSizeMatchesTheServer) {
    putCatalogue();
    server_.put("/uploads/json/homecategory.json",
                R"({"HOME_CATEGORY":[{"name":"Love","image":"love.png"}]})");
    const std::string path = "/images/thumbs/home_category_thumb/love.png";
    // The icon as it was replaced on a real server: 4,560 bytes, then 7,044.
    const std::string small = pngIconOfSize(8, 4560);
    const std::string large = pngIconOfSize(16, 7044);
    ASSERT_EQ(small.size(), 4560u);
    ASSERT_EQ(large.size(), 7044u);
    server_.put(path, small);
    // Counts over the whole test and for this icon only, so the expected numbers below add up from
    // one start to the next.
    auto requestsOf = [&](const std::string& method) {
        int count = 0;
        for (const Seen& s : server_.seen()) {
            count += s.method == method && s.path == path ? 1 : 0;
        }
        return count;
    };
    // The tab of the real home screen, once its own icon fetch has ended.
    auto shownIcon = [&]() -> std::shared_ptr<eng::render::Texture> {
        // EXPECT is used because an ASSERT cannot leave a lambda that returns a value; the missing
        // cases return null by hand, and the caller asserts on that.
        EXPECT_TRUE(refreshDone());
        auto* home = zorvik::HomeContent_Cat_Button_Handler::_instance.get();
        EXPECT_NE(home, nullptr);
        if (home == nullptr || home->homeContentScrollingObject.empty()) {
            return nullptr;
        }
        eng::Ref<zorvik::Home_cat_button> tab = home->homeContentScrollingObject.front();
        driver_->frames(2);  // the tab starts its fetch on its first frame
        EXPECT_TRUE(driver_->runUntil([&] { return tab && !tab->isRoutineRunning("iconFetch"); }));
        if (tab->image->texture()) {
            // The scene keeps the icon's place clear until the icon is there.
            EXPECT_EQ(tab->image->color.a, 1.0f) << "the icon arrived but is drawn clear";
        }
        return tab->image->texture();
    };
    // The storage path is known only after start(), so the lambda starts the app first and lets
    // the path be a constant.
    const std::string cached = [&] {
        start();
        return Const::appDataStorePath + "/00TestData/love.png";
    }();

    auto first = shownIcon();  // not cached: downloaded, then shown
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->width(), 8);
    EXPECT_EQ(requestsOf("GET"), 1);

    eng::SceneManager::reloadActiveScene();  // same length on the server: shown from the cache
    driver_->frame();
    EXPECT_NE(shownIcon(), nullptr);
    EXPECT_EQ(requestsOf("GET"), 1);
    // One HEAD over both starts: the first had no cached copy to compare, and the second found
    // 4560 bytes on both sides and downloaded nothing.
    EXPECT_EQ(requestsOf("HEAD"), 1);

    // Now the server announces 7044 bytes against 4560 in the cache, so the copy counts as
    // outdated and a second GET follows.
    server_.put(path, large);  // replaced on the server: the next online start fetches it
    eng::SceneManager::reloadActiveScene();
    driver_->frame();
    auto replaced = shownIcon();
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(replaced->width(), 16);
    EXPECT_EQ(requestsOf("GET"), 2);
    EXPECT_EQ(fs::file_size(cached), large.size());

    // Offline: the cache as it is, and nothing asked of the server.
    const std::string closed =
        "http://127.0.0.1:" + std::to_string(eng::testing::LocalHttpServer::closedPort()) + "/";
    // The probe address points at a closed port while the content server keeps running. An
    // unchanged request count therefore shows that the app did not ask, not that it could not
    // connect.
    env_.start(server_.baseUrl(), closed);
    const auto requestsBefore = server_.seen().size();
    auto offline = shownIcon();
    ASSERT_NE(offline, nullptr);
    EXPECT_EQ(offline->width(), 16);
    EXPECT_EQ(server_.seen().size(), requestsBefore);
}

// A category icon's name comes from the server; one named like a catalogue file beside it is
// refused, so the cached catalogue stays what it is and the next offline start still has it.
TEST_F(DownloadEngine, AnIconNamedLikeACatalogueFileIsNotFetchedOverIt) {
    for (const char* name : {"homecategory.json", "musiccategory.json"}) {
        SCOPED_TRACE(name);
        putCatalogue();
        const std::string categories =
            std::string(R"({"HOME_CATEGORY":[{"name":"Love","image":")") + name + R"("}]})";
        server_.put("/uploads/json/homecategory.json", categories);
        const std::string path = std::string("/images/thumbs/home_category_thumb/") + name;
        // The server really offers a picture under this name. If the app asked for it, the fetch
        // would succeed and show in the record, so silence there means the name was refused
        // beforehand.
        server_.put(path, pngIcon(8));
        eng::Log::Capture log;
        start();
        ASSERT_TRUE(refreshDone());
        auto* home = zorvik::HomeContent_Cat_Button_Handler::_instance.get();
        ASSERT_NE(home, nullptr);
        ASSERT_FALSE(home->homeContentScrollingObject.empty());
        eng::Ref<zorvik::Home_cat_button> tab = home->homeContentScrollingObject.front();
        driver_->frames(2);
        ASSERT_TRUE(driver_->runUntil([&] { return tab && !tab->isRoutineRunning("iconFetch"); }));
        EXPECT_TRUE(log.contains(eng::Log::Level::Error, "app's own files"));
        // Neither HEAD nor GET may appear, as the name has to be refused before the size probe
        // too.
        for (const Seen& seen : server_.seen()) {
            EXPECT_NE(seen.path, path) << seen.method;
        }
        // Both rounds compare homecategory.json with the text that was served, so any write over
        // it by the icon would show.
        std::ifstream cached(Const::appDataStorePath + "/00TestData/homecategory.json");
        EXPECT_EQ(
            std::string(std::istreambuf_iterator<char>(cached), std::istreambuf_iterator<char>()),
            categories);
    }
}

TEST_F(DownloadEngine, HeadAnsweredWithoutHeadersIsLoggedAndLeavesTheCachedIconUnshown) {
    // A cache from an earlier start, and a content server that has gone while the probe still
    // answers: the refresh fails (the cache stays) and the tab's size probe gets no response.
    const std::string cache = env_.dataDir() + "/app_cacheFile/00TestData/";
    // The app has not started yet, so the path is built from the environment's data folder and not
    // from Const. The files must be there before start() for the scene to find them as an old
    // cache.
    fs::create_directories(cache);
    std::ofstream(cache + "homecategory.json")
        << R"({"HOME_CATEGORY":[{"name":"Love","image":"love.png"}]})";
    std::ofstream(cache + "love.png", std::ios::binary) << pngIcon(8);
    eng::Log::Capture log;
    driver_ = &env_.start(
        "http://127.0.0.1:" + std::to_string(eng::testing::LocalHttpServer::closedPort()) + "/",
        server_.baseUrl());
    ASSERT_TRUE(refreshDone());
    // A precondition: if the app thought itself offline it would show the cache without a size
    // probe, and the wait below would never see the log line.
    ASSERT_TRUE(FetchServerData::isInternetAvailable);
    ASSERT_TRUE(driver_->runUntil([&] { return log.contains("response header is null"); }));
    driver_->frames(3);
    auto* home = zorvik::HomeContent_Cat_Button_Handler::_instance.get();
    // The single tab comes from the cached category file, as the content server could not deliver
    // a new one.
    ASSERT_EQ(home->homeContentScrollingObject.size(), 1u);
    EXPECT_EQ(home->homeContentScrollingObject.front()->image->texture(), nullptr);
    EXPECT_TRUE(fs::exists(cache + "love.png")) << "a probe without an answer deletes nothing";
}

TEST_F(DownloadEngine, AContentLengthThatIsNotADecimalNumberShowsNoPercentage) {
    putCatalogue();
    start();
    ASSERT_TRUE(refreshDone());
    auto& c = controller();
    const Popup popup = attachPopup();
    // Served by a route of its own: a HEAD whose Content-Length is not a number.
    eng::testing::LocalHttpServer odd;
    odd.server().Get("/odd.zip", [](const httplib::Request& request, httplib::Response& response) {
        if (request.method == "HEAD") {
            // Begins with digits on purpose: a lenient parser would read 12 and work out
            // percentages from it, so the whole value has to be checked.
            response.set_header("Content-Length", "12ab");
            return;
        }
        response.set_content(std::string(5000, 'z'), "application/zip");
    });
    odd.start();
    const std::string url = odd.baseUrl() + "odd.zip";
    auto request = FetchServerData::standardRequest(url);
    request->SendWebRequest();
    // Only the progress routine is under test, so the request is sent by hand and no file is
    // written.
    c.startRoutine("progress", c.DownloadProgress(request, url, true));
    ASSERT_TRUE(driver_->runUntil([&] { return !c.isRoutineRunning("progress"); }));
    EXPECT_EQ(c.totalData, 0u);
    // The download itself succeeds, but without a total the text stays at its starting value and
    // the bar stays empty.
    EXPECT_EQ(popup.percentage->text, "0.0 %");
    EXPECT_EQ(popup.filler->fillAmount, 0.0f);
    EXPECT_TRUE(toasts().empty());
}

// Every routine that keeps a download handle is stopped mid-transfer (its request goes with
// it), and then every cancel path runs: nothing may reach a freed handler, no transfer may run
// on, and no partial file may stay. Meant for the sanitizer build as much as for the default one.
TEST_F(DownloadEngine, StoppingEveryRoutineMidDownloadLeavesTheCancelPathsNothingToTouch) {
    const std::string big(600'000, 'q');
    // One slow file for each of the five download handles checked below, each taking about three
    // seconds, so that all can be caught in transfer at the same moment.
    for (const char* path :
         {"/uploads/music/music_contents/slow.zip",
          "/uploads/previewvideo/home_contents/slow_theme",
          "/uploads/android/magic_contents/slow_theme", "/images/home_contents/slow.jpg",
          "/images/thumbs/home_category_thumb/slow.png"}) {
        server_.put(path, big);
        server_.slow(path);
    }
    putCatalogue();
    start();
    ASSERT_TRUE(refreshDone());
    auto& c = controller();
    attachPopup();
    const std::string root = Const::appDataStorePath;
    c.startRoutine("zip",
                   c.FireWebRequestForVideoZipDownload(root + "/00HomeData_Video/", "slow.zip",
                                                       Const::audio_zip_path + "slow.zip"));
    c.startRoutine("preview",
                   c.FireWebRequestForVideoDownload(root + "/00HomeData_Video/slow_theme",
                                                    Const::home_video_previewPath + "slow_theme"));
    c.startRoutine("theme", c.WaitForReqForTheme("slow_theme"));
    c.startRoutine("thumbnail",
                   c.FireWebRequest(
                       root + "/00TestData/slow.jpg", Const::home_video_thumbanail + "slow.jpg",
                       FetchServerData::standardRequest(Const::home_video_thumbanail + "slow.jpg"),
                       false, true));
    eng::Object& tabObject = eng::Object::create("Slow");
    auto& tab = tabObject.addComponent<zorvik::Home_cat_button>();
    tab.image = &tabObject.addComponent<eng::ui::Image>();
    // Set before the next frame runs, because a tab starts its icon fetch on its first frame.
    tab.catImg_path = Const::home_cat_icon_apiLink + "slow.png";

    auto arriving = [](const FetchServerData::DownloadHandle& handle) {
        // Locking gives null while the download has not begun or once it is gone; both count as
        // not arriving.
        const auto request = handle.lock();
        return request && request->downloadedBytes() > 0;
    };
    const bool allArriving = driver_->runUntil(
        [&] {
            return arriving(c._zipDownloadHandler) && arriving(c._dhVideo) &&
                   arriving(c.newDownloadHandler) && arriving(c.dh) && arriving(tab.iconFetch.dh);
        },
        3000);
    ASSERT_TRUE(allArriving);

    // Stopped routines go at the next frame: the cancel paths run once before and once after.
    c.stopAllRoutines();
    // Destroys the tab while its icon is still arriving, so its fetch must end with it. The tab
    // reference is dead from here on.
    eng::destroyImmediate(tabObject);
    c.cancelAllVideoData();
    c.previewLoadingVideoBackBtn();
    driver_->frame();
    for (const auto* handle : {&c._zipDownloadHandler, &c._dhVideo, &c.newDownloadHandler, &c.dh}) {
        EXPECT_TRUE(handle->expired());
    }
    c.cancelAllVideoData();
    c.previewLoadingVideoBackBtn();
    driver_->frames(3);
    // A quick request of the home screen's own may still be finishing on a busy machine; a slow
    // transfer that ran on would take seconds more than this.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (eng::net::Network::activeCount() != 0 && std::chrono::steady_clock::now() < deadline) {
        driver_->frame();
        // The pause leaves the network threads time to finish; the loop would otherwise spin
        // through frames.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(eng::net::Network::activeCount(), 0);
    // These are the places where the five downloads would leave their files. The final name and
    // the ".part" name are both checked, so it does not matter under which of the two a transfer
    // was writing.
    for (const char* partial :
         {"/00HomeData_Video/slow.zip", "/00HomeData_Video/slow_theme", "/magic/slow_theme",
          "/00TestData/slow.jpg", "/00TestData/slow.png"}) {
        EXPECT_FALSE(fs::exists(root + partial)) << partial;
        EXPECT_FALSE(fs::exists(root + partial + ".part")) << partial;
    }
}

}  // namespace
