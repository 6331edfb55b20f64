/*
 * Starts the whole app against a local HTTP server and checks what start-up leaves behind:
 * folders, preferences, log lines, toasts, dialogs and the home screen. The fixture owns the
 * server and the app environment. Its start() passes in a server address and a probe address, and
 * the frame driver it gets back moves the app forward. Most tests then run frames until the
 * connection check has ended, and a few more so that the home screen can be built. Whatever
 * start-up has to read, such as cache files, preferences, time-outs and the server's answers, must
 * be in place before the start.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "app/AppTypes.h"
#include "app/MainScene.h"
#include "app/editor/FetchServerData.h"
#include "app/foundation/Const.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/net/Network.h"
#include "engine/platform/AndroidBridge.h"
#include "engine/platform/FixedNetworkStatus.h"
#include "engine/platform/Paths.h"
#include "engine/platform/QueuedGalleryPicker.h"
#include "engine/platform/RecordingDialogService.h"
#include "engine/platform/RecordingToastService.h"
#include "engine/platform/Services.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "tests/support/AppTestEnvironment.h"
#include "tests/support/FrameDriver.h"
#include "tests/support/LocalHttpServer.h"

namespace {

namespace fs = std::filesystem;
using zorvik::Const;
using zorvik::FetchServerData;

// The storage layout as the app's documentation fixes it, written out here rather than taken
// from the app, so that a misspelt or missing folder fails.
const std::vector<std::string> kLayoutFolders = {"00TestData",
                                                 "00HomeData",
                                                 "00HomeData_Video",
                                                 "00HomeData_Audio",
                                                 "VideoThumbnail",
                                                 "MagicEffects",
                                                 "MagicEffects_Thumbnail",
                                                 "BeatEffects_Thumbnail",
                                                 "beats",
                                                 "magic",
                                                 "BeatEffects"};

// Directories get a trailing "/", so a plain file that has taken a folder's name does not pass for
// the folder. The iterator's order is unspecified, hence the sort. A missing folder throws and so
// fails the test.
std::vector<std::string> sortedEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string() + (entry.is_directory() ? "/" : ""));
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Puts the expected folders into the form sortedEntries() returns. The "/" is added before sorting
// so that both lists are ordered by the same strings, and comparing them catches extra entries as
// well as missing ones.
std::vector<std::string> sortedLayout() {
    std::vector<std::string> names;
    for (const auto& folder : kLayoutFolders) {
        names.push_back(folder + "/");
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The app's state is reached through statics (Const, PlayerPrefs, Services, SceneManager), so a
// test can only trust what it reads after its own start().
class Startup : public ::testing::Test {
  protected:
    void SetUp() override {
        // One pattern takes every GET, so no request the app makes goes unrecorded. The handler
        // runs on a server thread, which is why the path list is locked.
        server_.server().Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard lock(pathsMutex_);
                paths_.push_back(req.path);
            }
            // Only the end of the path is compared, so the folder the app asks in does not matter.
            // The flag is read per request, but tests set it before the start to have the first
            // request see it.
            if (serveCategories_ && req.path.ends_with("/homecategory.json")) {
                res.set_content(R"({"HOME_CATEGORY":[{"name":"New","image":"new.png"}]})",
                                "application/json");
                return;
            }
            // A successful answer whose body is not JSON: the download works and the reading of it
            // fails, which is what the unreadable-catalogue tests rely on.
            res.set_content("ok", "text/plain");
        });
        server_.start();
    }
    // The failure mode is static and would otherwise carry over into the next test in the same
    // process.
    void TearDown() override { eng::platform::AndroidBridge::resetFailure(); }

    // An empty probe makes the content server its own probe. The driver stays null until this has
    // run, so nothing that uses frames may come earlier.
    void start(const std::string& probe) { driver_ = &env_.start(server_.baseUrl(), probe); }
    // Runs frames until the scene has made its FetchServerData and the connection check is no
    // longer running. The null check covers frames without an instance. False means the frame cap
    // came first. Routines that the check itself started may still be running when this returns
    // true.
    bool waitForStartupTest() {
        return driver_->runUntil([] {
            auto* c = FetchServerData::_instance.get();
            return c != nullptr && !c->isRoutineRunning("checkInternetConnection");
        });
    }
    // An address on this machine with a port nobody listens on: the connection is refused at once,
    // so the probe fails without waiting for a time-out.
    std::string closedProbe() const {
        return "http://127.0.0.1:" + std::to_string(eng::testing::LocalHttpServer::closedPort()) +
               "/";
    }
    // A directory's write time changes when an entry directly inside it is added or removed, so
    // equal maps before and after mean that nothing was created in the root or in a layout folder.
    std::map<std::string, fs::file_time_type> folderTimes() const {
        std::map<std::string, fs::file_time_type> times;
        times[Const::appDataStorePath] = fs::last_write_time(Const::appDataStorePath);
        for (const auto& folder : kLayoutFolders) {
            times[folder] = fs::last_write_time(Const::appDataStorePath + "/" + folder);
        }
        return times;
    }

    // The cast to a reference throws if some other toast service is installed, so a wrong set-up
    // fails loudly instead of reading as "no toasts".
    static const std::vector<std::string>& toasts() {
        return dynamic_cast<eng::platform::RecordingToastService&>(eng::platform::Services::toast())
            .history();
    }
    // Looked up afresh on each call, because a reload replaces the scene and an older pointer
    // would dangle.
    static eng::Object* object(const std::string& name) {
        eng::Scene* scene = eng::SceneManager::activeScene();
        return scene != nullptr ? scene->root().findDeep(name) : nullptr;
    }
    // An object under an inactive parent counts as hidden, and so does one that does not exist.
    // EXPECT_FALSE(shown(...)) therefore passes for a misspelt name too.
    static bool shown(const std::string& name) {
        const eng::Object* found = object(name);
        return found != nullptr && found->activeInHierarchy();
    }
    // Searches for "Message" below the problem panel only, so that an object of the same name
    // elsewhere is not read. The placeholder turns a missing link into a readable mismatch instead
    // of a crash.
    static std::string problemMessage() {
        eng::Object* problem = object("catalogueProblem");
        eng::Object* message = problem != nullptr ? problem->findDeep("Message") : nullptr;
        auto* text = message != nullptr ? message->getComponent<eng::ui::Text>() : nullptr;
        return text != nullptr ? text->text : std::string("(no message)");
    }
    // Invokes the click handler directly, without pointer input, so it also works on a button that
    // is covered or hidden. The ASSERT leaves only this function: the calling test goes on after a
    // failure.
    void tap(const std::string& name) {
        eng::Object* target = object(name);
        ASSERT_NE(target, nullptr) << name;
        target->getComponent<eng::ui::Button>()->onClick.invoke();
    }

    // Returns a copy, since a server thread may still be appending while the test walks the list.
    std::vector<std::string> requestedPaths() {
        std::lock_guard lock(pathsMutex_);
        return paths_;
    }

    // Members are destroyed in reverse order: first the environment, then the server, and last the
    // mutex and list its handler uses. Keep these two above server_.
    std::mutex pathsMutex_;
    std::vector<std::string> paths_;
    // The server answers the category list properly (every other file is "ok").
    std::atomic<bool> serveCategories_{false};
    eng::testing::LocalHttpServer server_;
    // Runs when the fixture is built for a test, at which point current_test_info() is already
    // set, so each test of the suite passes its own name.
    zorvik::testing::AppTestEnvironment env_{
        ::testing::UnitTest::GetInstance()->current_test_info()->name()};
    // Known before start(), which lets a test put files in place for start-up to find.
    const std::string dataDir_ = env_.dataDir();
    const std::string videosDir_ = env_.videosDir();
    eng::testing::FrameDriver* driver_ = nullptr;
};

TEST_F(Startup, FreshStartCreatesEveryFolderAndResetsTheCaptionNameButNotTheProfileName) {
    // Both names start out different from the default "Name", so the checks below can tell a reset
    // from a value that was never touched.
    eng::PlayerPrefs::SetString("EnterName", "Asha");
    eng::PlayerPrefs::SetString("ProfileName", "Asha");
    start(closedProbe());
    EXPECT_EQ(eng::PlayerPrefs::GetString("ProfileName"), "Asha");
    EXPECT_EQ(Const::appDataStorePath, dataDir_ + "/app_cacheFile");
    EXPECT_EQ(sortedEntries(Const::appDataStorePath), sortedLayout());
    EXPECT_TRUE(fs::is_directory(videosDir_ + "/Zorvik - Quenlo Video/"));
    EXPECT_EQ(eng::PlayerPrefs::GetString("EnterName"), "Name");
    EXPECT_EQ(eng::Application::sleepTimeout(), eng::Application::kNeverSleep);
    auto& picker =
        dynamic_cast<eng::platform::QueuedGalleryPicker&>(eng::platform::Services::galleryPicker());
    // Exactly one request is expected; a second one would make the list longer and fail.
    EXPECT_EQ(picker.permissionRequests(), std::vector<bool>{false});  // read and write
}

TEST_F(Startup, ThumbnailFoldersWithoutTrailingSeparatorAreTheSameFolderWithIt) {
    start(closedProbe());
    for (const char* folder : {"MagicEffects_Thumbnail", "BeatEffects_Thumbnail"}) {
        // Writers append the name with a trailing "/": the file lands in the folder made at
        // start-up, and no second folder appears.
        std::ofstream(Const::appDataStorePath + "/" + folder + "/" + "icon.png") << "png";
        EXPECT_EQ(sortedEntries(Const::appDataStorePath + "/" + folder),
                  std::vector<std::string>{"icon.png"})
            << folder;
    }
    EXPECT_EQ(sortedEntries(Const::appDataStorePath), sortedLayout());
}

TEST_F(Startup, ReloadWithEveryFolderPresentCreatesNothingAndKeepsTheRoot) {
    start(closedProbe());
    // The connection check must be over before the folder times are taken, so that its work does
    // not fall between the two snapshots.
    ASSERT_TRUE(waitForStartupTest());
    // This reference does not keep the object alive: it tests false once the object is destroyed,
    // which is how the reload is proved below.
    eng::Ref<FetchServerData> first = FetchServerData::_instance;
    const std::string root = Const::appDataStorePath;
    const auto before = folderTimes();
    // Changed again so that the second start has something to reset.
    eng::PlayerPrefs::SetString("EnterName", "Ravi");

    eng::SceneManager::reloadActiveScene();
    driver_->frame();
    EXPECT_FALSE(first);
    ASSERT_TRUE(FetchServerData::_instance);
    EXPECT_EQ(Const::appDataStorePath, root);
    EXPECT_EQ(folderTimes(), before);
    EXPECT_EQ(eng::PlayerPrefs::GetString("EnterName"), "Name");
}

TEST_F(Startup, FailingBridgeFallsBackToThePersistentDataFolder) {
    // Set before the start, because the storage root is chosen during start-up.
    eng::platform::AndroidBridge::failFor(eng::platform::AndroidBridge::Failure::All);
    eng::Log::Capture log;
    start(closedProbe());
    // In the fallback the root is the data folder itself, with no "app_cacheFile" below it.
    EXPECT_EQ(Const::appDataStorePath, dataDir_);
    EXPECT_TRUE(log.contains(eng::Log::Level::Warning, "activity"));
    // Each folder is checked singly rather than by an exact listing, because here the data folder
    // also holds the video output folder.
    for (const auto& folder : kLayoutFolders) {
        EXPECT_TRUE(fs::is_directory(dataDir_ + "/" + folder)) << folder;
    }
    EXPECT_TRUE(fs::is_directory(dataDir_ + "/Zorvik - Quenlo Video/"));
    EXPECT_FALSE(fs::exists(videosDir_));
}

// A cache from an earlier start: the home categories (no templates needed).
void seedCategoryCache(const std::string& dataDir) {
    // The path start-up uses while the bridge works. With a failing bridge the root is a different
    // folder and this cache would not be found.
    const std::string folder = dataDir + "/app_cacheFile/00TestData";
    fs::create_directories(folder);
    // The stream is a temporary, so the file is flushed and closed at the end of the statement,
    // before the app can read it.
    std::ofstream(folder + "/homecategory.json")
        << R"({"HOME_CATEGORY":[{"name":"New","image":"new.png"}]})";
}

TEST_F(Startup, UnreachableProbeReportsOfflineAndRequestsNoCatalogueFile) {
    seedCategoryCache(dataDir_);
    eng::Log::Capture log;
    start(closedProbe());
    ASSERT_TRUE(waitForStartupTest());
    driver_->frames(3);
    EXPECT_FALSE(FetchServerData::isInternetAvailable);
    // Category icons that were never cached may still be fetched; catalogue files are not.
    for (const std::string& path : requestedPaths()) {
        EXPECT_EQ(path.find("/uploads/json/"), std::string::npos) << path;
    }
    EXPECT_TRUE(log.contains("offline: building the home screen from the cache"));
    EXPECT_EQ(eng::platform::Services::dialog().current(), nullptr);  // no dialog at start-up
}

TEST_F(Startup, OfflineWithoutACachedCatalogueSaysSoOnceAndOffersRetryAndClose) {
    start(closedProbe());
    ASSERT_TRUE(waitForStartupTest());
    driver_->frames(3);
    const auto* dialog = eng::platform::Services::dialog().current();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title, "No Internet Connection");
    EXPECT_EQ(dialog->buttons, (std::vector<std::string>{"Close", "Retry"}));
    // Streamed operands are evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(toasts().empty()) << "the dialog is the one message: " << toasts().front();

    // Closed, the home screen still says what is missing and offers Retry in the lists' place.
    ASSERT_TRUE(eng::platform::Services::dialog().press("Close"));
    driver_->frames(2);
    EXPECT_EQ(eng::platform::Services::dialog().current(), nullptr);
    EXPECT_TRUE(shown("catalogueProblem"));
    EXPECT_EQ(
        problemMessage(),
        "No Internet connection. Make sure Wi-Fi or cellular data is turned on then try again");
    eng::Ref<FetchServerData> first = FetchServerData::_instance;
    tap("catalogueRetryBtn");
    driver_->frame();
    EXPECT_FALSE(first) << "Retry starts the app again";
    EXPECT_TRUE(FetchServerData::_instance);
}

// Only a catalogue that never arrived while offline is blamed on the network; the other ways of
// having no home screen say what went wrong, without the no-internet dialog.
struct NoCatalogueCase {
    // Becomes part of the test's name, so it must be unique and contain only letters and digits.
    const char* name;
    bool online;
    // Prepares the data folder before the start.
    void (*prepare)(const std::string& dataDir);
    // What the home screen says in the lists' place.
    const char* says;
    bool dialog;
};

// Inherits the fixture's server and helpers but forms a suite of its own, so the plain Startup
// tests are not repeated for each case.
class NoCatalogue : public Startup, public ::testing::WithParamInterface<NoCatalogueCase> {};

TEST_P(NoCatalogue, TellsTheUserWhatWentWrong) {
    const NoCatalogueCase& c = GetParam();
    c.prepare(dataDir_);
    eng::Log::Capture log;
    // Online cases name the content server as the probe, so the check succeeds and whatever goes
    // wrong comes later.
    start(c.online ? server_.baseUrl() : closedProbe());
    ASSERT_TRUE(env_.runStartup());
    driver_->frames(3);
    EXPECT_TRUE(toasts().empty()) << toasts().front();
    EXPECT_TRUE(shown("catalogueProblem"));
    EXPECT_EQ(problemMessage(), c.says);
    EXPECT_EQ(eng::platform::Services::dialog().current() != nullptr, c.dialog);
    EXPECT_TRUE(log.contains(eng::Log::Level::Error, "home screen not built"));
}

INSTANTIATE_TEST_SUITE_P(
    Causes, NoCatalogue,
    ::testing::Values(
        NoCatalogueCase{"OfflineWithoutACache", false, [](const std::string&) {},
                        "No Internet connection. Make sure Wi-Fi or cellular data is turned on "
                        "then try again",
                        true},
        NoCatalogueCase{"MalformedCachedCategoryFile", false,
                        [](const std::string& dataDir) {
                            fs::create_directories(dataDir + "/app_cacheFile/00TestData");
                            // The JSON breaks off inside the array. A cache file is present yet
                            // unreadable, so although the case is offline, the message is about
                            // reading and no dialog appears.
                            std::ofstream(dataDir + "/app_cacheFile/00TestData/homecategory.json")
                                << "{\"HOME_CATEGORY\": [";
                        },
                        "The catalogue from the server could not be read. Please try again later.",
                        false},
        // This server answers every address with the text "ok".
        NoCatalogueCase{"ServerFileThatIsNotACatalogue", true, [](const std::string&) {},
                        "The catalogue from the server could not be read. Please try again later.",
                        false},
        NoCatalogueCase{"StorageNotWritable", true,
                        [](const std::string& dataDir) {
                            // A file where the cache folder should be: nothing can be written
                            // there, whoever runs the test.
                            fs::create_directories(dataDir + "/app_cacheFile");
                            std::ofstream(dataDir + "/app_cacheFile/00TestData") << "in the way";
                        },
                        "Storage is not writable, so the catalogue cannot be saved.", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The network is fine and the server is not: the user is told that, not to check the Wi-Fi.
TEST_F(Startup, AServerThatDoesNotAnswerIsNamedInsteadOfTheNetwork) {
    // One that refuses the connection, and one that takes it and never answers.
    std::atomic<bool> released{false};
    // Declared after the flag and before the release guard. Destruction runs backwards: the guard
    // sets the flag, the server can finish its handlers, and the flag they read goes last.
    eng::testing::LocalHttpServer silent;
    silent.server().Get(".*", [&](const httplib::Request&, httplib::Response& response) {
        while (!released) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        response.set_content("late", "text/plain");
    });
    silent.start();
    // Lets the silent server's handler end before the server stops, however the test ends.
    const std::unique_ptr<std::atomic<bool>, void (*)(std::atomic<bool>*)> release(
        &released, [](std::atomic<bool>* flag) { *flag = true; });
    // The silent server can only be given up on by time-out, so a short one keeps that pass quick;
    // the refused connection does not need it.
    Const::probeTimeoutSeconds = 0.3;
    for (const std::string& server : {closedProbe(), silent.baseUrl()}) {
        SCOPED_TRACE(server);
        // Starts each pass with fresh services, so that the first server's dialog is not mistaken
        // for the second's.
        eng::platform::Services::reset();
        driver_ = &env_.start(server, "");  // the server is its own probe
        ASSERT_TRUE(waitForStartupTest());
        driver_->frames(3);
        const auto* dialog = eng::platform::Services::dialog().current();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->title, "Server Not Reachable");
        EXPECT_TRUE(dialog->message.starts_with("The Zorvik server cannot be reached."))
            << dialog->message;
        EXPECT_EQ(dialog->buttons, (std::vector<std::string>{"Close", "Retry"}));
        EXPECT_TRUE(toasts().empty()) << "the dialog is the one message: " << toasts().front();
        EXPECT_TRUE(shown("catalogueProblem"));
        EXPECT_EQ(problemMessage(), "The Zorvik server cannot be reached.");
    }
}

// Which of the two it is, when the probe did not answer (or did, and the server then did not).
TEST_F(Startup, ConnectionProblemsAreToldApartByTheProbeTheServersPlaceAndTheNetwork) {
    // Calls the decision directly, without starting the app: its inputs are the configured
    // addresses, the network status and whether the probe answered.
    struct Case {
        const char* name;
        const char* server;
        const char* probe;  // empty: the server is its own probe
        bool probeAnswered;
        // What the status service reports. It decides only where the server is remote and is its
        // own probe.
        bool network;
        FetchServerData::ConnectionProblem problem;
    };
    using P = FetchServerData::ConnectionProblem;
    const Case cases[] = {
        {"probe answered", "https://cdn.zorvik.example/", "https://probe.example/", true, false,
         P::ServerUnreachable},
        {"own probe silent", "https://cdn.zorvik.example/", "https://probe.example/", false, true,
         P::NoNetwork},
        {"server on this machine", "http://127.0.0.1:9/", "", false, false, P::ServerUnreachable},
        {"server on localhost", "http://LocalHost:9/", "", false, false, P::ServerUnreachable},
        {"server on ::1", "http://[::1]:9/", "", false, false, P::ServerUnreachable},
        {"server on 127.1.2.3", "http://user@127.1.2.3/", "", false, false, P::ServerUnreachable},
        {"remote server, no network", "https://cdn.zorvik.example/", "", false, false,
         P::NoNetwork},
        {"remote server, network up", "https://cdn.zorvik.example/", "", false, true,
         P::ServerUnreachable},
        {"a name that only starts like this machine's", "https://127.example/", "", false, false,
         P::NoNetwork},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Const::configure(c.server, c.probe);
        eng::platform::Services::setNetworkStatus(
            std::make_unique<eng::platform::FixedNetworkStatus>(c.network));
        EXPECT_EQ(FetchServerData::connectionProblem(c.probeAnswered), c.problem);
    }
}

// The categories arrive but the template list does not read: the tabs show, and in the lists'
// place the reason and a Retry instead of a blank page.
TEST_F(Startup, AFreshInstallWhoseTemplateListCannotBeReadSaysSoInsteadOfABlankHome) {
    // Only the category file becomes readable; the template list still gets "ok" and cannot be
    // parsed.
    serveCategories_ = true;
    start(server_.baseUrl());
    ASSERT_TRUE(env_.runStartup());
    driver_->frames(3);
    EXPECT_TRUE(shown("New")) << "the category tab";
    EXPECT_TRUE(shown("catalogueProblem"));
    EXPECT_EQ(problemMessage(),
              "The catalogue from the server could not be read. Please try again later.");
    EXPECT_TRUE(shown("catalogueRetryBtn"));
    EXPECT_EQ(eng::platform::Services::dialog().current(), nullptr) << "the network is fine";
    EXPECT_FALSE(shown("offlineNotice")) << "the server answered";
    EXPECT_TRUE(toasts().empty()) << toasts().front();
}

TEST_F(Startup, AProbeThatNeverAnswersGivesUpSoonAndTheCacheIsShown) {
    seedCategoryCache(dataDir_);
    std::atomic<bool> released{false};
    eng::testing::LocalHttpServer silent;
    // Only the probe's address hangs here. The content server is the fixture's own and does
    // answer, so the offline result comes from the probe alone.
    silent.server().Get("/", [&](const httplib::Request&, httplib::Response& response) {
        while (!released) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        response.set_content("late", "text/plain");
    });
    silent.start();
    Const::probeTimeoutSeconds = 0.3;
    eng::Log::Capture log;
    start(silent.baseUrl());
    // Without its own time-out the probe would still wait when the frame cap is reached.
    const bool done = waitForStartupTest();
    // Set before the ASSERT, which returns from the test on failure: a handler still looping would
    // then keep the silent server from stopping.
    released = true;
    ASSERT_TRUE(done);
    EXPECT_FALSE(FetchServerData::isInternetAvailable);
    EXPECT_TRUE(log.contains("offline: building the home screen from the cache"));
}

// With a cached catalogue the user is not kept on the loading screen for the whole time-out of a
// server that takes the connection and never answers: the cache shows within a few seconds.
TEST_F(Startup, WithACachedCatalogueASilentServerIsNotWaitedForTheWholeTimeOut) {
    seedCategoryCache(dataDir_);
    std::atomic<bool> released{false};
    eng::testing::LocalHttpServer silent;
    silent.server().Get(".*", [&](const httplib::Request&, httplib::Response& response) {
        while (!released) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        response.set_content("late", "text/plain");
    });
    silent.start();
    const std::unique_ptr<std::atomic<bool>, void (*)(std::atomic<bool>*)> release(
        &released, [](std::atomic<bool>* flag) { *flag = true; });
    // Longer than the frames of waitForStartupTest can wait (each waits at most a frame step on
    // the network).
    Const::probeTimeoutSeconds = 120;
    eng::Log::Capture log;
    // start() would pass the fixture's own server, so the environment is called directly to make
    // the silent one both content server and probe.
    driver_ = &env_.start(silent.baseUrl(), "");
    ASSERT_TRUE(waitForStartupTest());
    driver_->frames(3);
    EXPECT_FALSE(FetchServerData::isInternetAvailable);
    EXPECT_TRUE(log.contains("offline: building the home screen from the cache"));
    // This cache has categories only: the reason shows where its templates would be.
    EXPECT_TRUE(shown("catalogueProblem"));
    EXPECT_EQ(problemMessage(), "The Zorvik server cannot be reached.");
    EXPECT_EQ(eng::platform::Services::dialog().current(), nullptr) << "there is a catalogue";
}

TEST_F(Startup, ReachableProbeReportsOnlineAndStartsTheCatalogueRefresh) {
    eng::Log::Capture log;
    start("");  // probe the content server itself
    ASSERT_TRUE(waitForStartupTest());
    EXPECT_TRUE(FetchServerData::isInternetAvailable);
    // Checked without running further frames, as the refresh could otherwise have ended by then.
    EXPECT_TRUE(FetchServerData::_instance->isRoutineRunning("downloadHomeContentJSON"));
}

TEST_F(Startup, RetryOnTheNoInternetDialogReloadsTheScene) {
    start(closedProbe());
    ASSERT_TRUE(waitForStartupTest());
    eng::Ref<FetchServerData> first = FetchServerData::_instance;
    // Opened by hand, so the test covers the dialog and its Retry button whatever start-up itself
    // has shown.
    first->openPopup();
    const auto* dialog = eng::platform::Services::dialog().current();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title, "No Internet Connection");
    EXPECT_EQ(
        dialog->message,
        "No Internet connection. Make sure Wi-Fi or cellular data is turned on then try again");
    EXPECT_EQ(dialog->buttons, (std::vector<std::string>{"Close", "Retry"}));
    ASSERT_TRUE(eng::platform::Services::dialog().press("Retry"));
    driver_->frame();
    EXPECT_FALSE(first);
    EXPECT_TRUE(FetchServerData::_instance);
}

TEST_F(Startup, LowMemoryUnloadsUnusedAssetsAndQuitEndsTheApp) {
    start(closedProbe());
    int unloads = 0;
    const auto token =
        eng::Application::unloadUnusedAssetsRequested().subscribe([&] { ++unloads; });
    // The count is read straight afterwards with no frame in between, so the request has to go out
    // while the event is being raised.
    eng::Application::lowMemory().raise();
    EXPECT_EQ(unloads, 1);
    // The subscriber holds a reference to the local counter and must be gone before the test
    // returns.
    eng::Application::unloadUnusedAssetsRequested().unsubscribe(token);

    FetchServerData::_instance->ExitApp();
    EXPECT_TRUE(eng::Application::isQuitRequested());
    // The quit request is static too; left set, it would still be there for the next test in this
    // process.
    eng::Application::clearQuitRequest();
}

}  // namespace
