// Two drawer items of the real main scene that act on the user's say: the rating panel, whose
// stars choose a rating before the store is asked, and the clearing of downloaded themes, which
// asks first, frees the space, says how much and gives the home tiles their download back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/catalogue/HomeVideo_Data.h"
#include "app/foundation/Const.h"
#include "app/foundation/CryptoHelper.h"
#include "app/screens/DownloadedThemes.h"
#include "app/screens/NavDrawerPanel.h"
#include "engine/core/Scene.h"
#include "engine/host/ObjectPath.h"
#include "engine/platform/RecordingStoreReviewService.h"
#include "engine/platform/RecordingToastService.h"
#include "engine/platform/Services.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/Text.h"
#include "tests/app/catalogue/CatalogueFixture.h"
#include "tests/support/AppTestEnvironment.h"
#include "tests/support/LocalHttpServer.h"

namespace {

namespace fs = std::filesystem;
using zorvik::NavigationDrawer::UI::DownloadedThemes;
using zorvik::NavigationDrawer::UI::NavDrawerPanel;
using zorvik::testing::CatalogueFixture;

// A path from the scene's root also resolves while the drawer is hidden, so tap() can reach its
// items at that time too. The double-slash form used for the rating panel below finds it only
// while it is shown.
constexpr const char* kDrawer = "/Canvas/NavDrawer/panelLayer/navDrawer";
constexpr const char* kStars = "/Canvas/UICanvas/ratingPanel/Card/Stars";
const eng::Color kLit = eng::Color::fromBytes(0xF2, 0xB7, 0x05);

// Adds missing parent folders and writes exactly the given number of bytes, since the tests add
// sizes up. The stream is a temporary, closed at the end of its statement, so the full size is on
// disk before the next line runs.
void writeFile(const fs::path& file, std::size_t bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << std::string(bytes, 'x');
}

class DrawerItems : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::ui::Input::reset();
        // The cache has to be in place before the app starts and reads it. Both addresses given to
        // start() point at a port where nothing listens, so requests fail and the tiles come from
        // the seeded files.
        seedCatalogue();
        const std::string closed =
            "http://127.0.0.1:" + std::to_string(eng::testing::LocalHttpServer::closedPort()) + "/";
        driver_ = &env_.start(closed, closed);
        ASSERT_TRUE(env_.runStartup());
        driver_->frames(3);
    }
    void TearDown() override { eng::ui::Input::reset(); }

    std::string root() const { return env_.dataDir() + "/app_cacheFile"; }

    // Two templates in the cached catalogue; the test decides which are on the device.
    void seedCatalogue() const {
        const nlohmann::json categories = {
            {"HOME_CATEGORY", {{{"name", "New"}, {"image", "new.png"}}}}};
        fs::create_directories(root() + "/00TestData");
        std::ofstream(root() + "/00TestData/homecategory.json") << categories.dump();
        const nlohmann::json contents = {{"HOME_CONTENT",
                                          {CatalogueFixture::record("Golden Hour", "New"),
                                           CatalogueFixture::record("Disco Nights", "New")}}};
        fs::create_directories(root() + "/00HomeData");
        // Unlike the category list, the contents are stored encrypted. Key derivation and vector
        // have to match what the app uses when it reads the file, or the tiles would be missing.
        std::ofstream(root() + "/00HomeData/homecontents.json")
            << zorvik::CryptoHelper::EncryptString(
                   contents.dump(),
                   zorvik::CryptoHelper::deriveKey(zorvik::Const::homeContent_json_DecriptPass),
                   zorvik::CryptoHelper::zeroVector());
    }

    eng::Object* find(const std::string& path) const {
        return eng::host::ObjectPath::parse(path).resolve(driver_->scene());
    }
    eng::Object& object(const std::string& path) const {
        eng::Object* o = find(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    // Fires the click event itself, with no pointer involved, so the button's position and
    // whatever covers it play no part.
    void tap(const std::string& path) const {
        object(path).getComponent<eng::ui::Button>()->onClick.invoke();
    }
    void openDrawerAndTap(const std::string& item) {
        tap("/Canvas/mainScreen/Header/MenuButton");
        // State 0 is a drawer at rest, so the item is tapped once the slide has ended, within 60
        // frames. A failed ASSERT leaves this helper, not the test that called it.
        ASSERT_TRUE(driver_->runUntil(
            [&] { return object(kDrawer).getComponent<NavDrawerPanel>()->animState() == 0; }, 60));
        tap(std::string(kDrawer) + "/" + item);
    }
    // Looks at the tiles active in the hierarchy and returns the first whose video name matches.
    // With no match it records a failure and throws, because a reference has to be returned; the
    // throw ends the test.
    zorvik::HomeVideo_Data& tile(const std::string& name) const {
        for (auto* item :
             driver_->scene().root().getComponentsInChildren<zorvik::HomeVideo_Data>(false)) {
            if (item->video_name == name && item->gameObject().activeInHierarchy()) {
                return *item;
            }
        }
        ADD_FAILURE() << "no tile shows " << name;
        throw std::runtime_error("no tile");
    }
    // Tells a downloaded template by the picture on its button: the play sprite stands for open,
    // and another sprite means the download is still offered.
    bool offersOpen(const std::string& name) const {
        const zorvik::HomeVideo_Data& item = tile(name);
        return item.downloadBtn->sprite == item.playBtn;
    }
    static const std::vector<std::string>& toasts() {
        return dynamic_cast<eng::platform::RecordingToastService&>(eng::platform::Services::toast())
            .history();
    }
    // Entry 0 is Star1 and entry 4 is Star5. A star counts as lit when its text colour equals kLit
    // exactly, so a new highlight colour in the scene needs the same change in kLit.
    std::vector<bool> litStars() const {
        std::vector<bool> lit;
        for (int k = 1; k <= 5; ++k) {
            lit.push_back(object(std::string(kStars) + "/Star" + std::to_string(k))
                              .getComponent<eng::ui::Text>()
                              ->color == kLit);
        }
        return lit;
    }
    bool rateEnabled() const {
        return object("/Canvas/UICanvas/ratingPanel/Card/rateBtn")
            .getComponent<eng::ui::Button>()
            ->interactable;
    }

    zorvik::testing::AppTestEnvironment env_{"screens-drawer-items"};
    eng::testing::FrameDriver* driver_ = nullptr;
};

TEST_F(DrawerItems, TheOneRateItemOpensAPanelWhoseStarsChooseTheRatingBeforeTheStoreIsAsked) {
    const auto& reviews = dynamic_cast<eng::platform::RecordingStoreReviewService&>(
                              eng::platform::Services::storeReview())
                              .history();
    EXPECT_EQ(find(std::string(kDrawer) + "/Rate Zorvik"), nullptr) << "one rate item";
    openDrawerAndTap("Rate us");
    EXPECT_TRUE(reviews.empty()) << "the store waits for the user's rating";
    ASSERT_TRUE(driver_->runUntil([&] { return find("//ratingPanel") != nullptr; }, 30));
    EXPECT_EQ(litStars(), std::vector<bool>(5, false));
    EXPECT_FALSE(rateEnabled()) << "nothing to rate with yet";

    tap(std::string(kStars) + "/Star4");
    EXPECT_EQ(litStars(), (std::vector<bool>{true, true, true, true, false}));
    EXPECT_TRUE(rateEnabled());
    tap(std::string(kStars) + "/Star2");
    EXPECT_EQ(litStars(), (std::vector<bool>{true, true, false, false, false}));

    tap("/Canvas/UICanvas/ratingPanel/Card/rateBtn");
    EXPECT_EQ(reviews, std::vector<std::string>{zorvik::Const::storeLink});
    ASSERT_TRUE(driver_->runUntil([&] { return find("//ratingPanel") == nullptr; }, 30));

    // Opened again, it starts from no stars.
    openDrawerAndTap("Rate us");
    ASSERT_TRUE(driver_->runUntil([&] { return find("//ratingPanel") != nullptr; }, 30));
    EXPECT_EQ(litStars(), std::vector<bool>(5, false));
    EXPECT_FALSE(rateEnabled());
}

TEST_F(DrawerItems,
       ClearingDownloadedThemesAsksFirstFreesTheSpaceSaysHowMuchAndTilesOfferTheDownload) {
    // Golden Hour is on the device: its folder with a song, its preview and its theme bundle.
    const fs::path video = root() + "/00HomeData_Video";
    // The three sizes make 1,200,000 + 300,000 + 700,000 = 2,200,000 bytes, the 2.2 MB expected in
    // the dialog and in the toast. Changing one of them changes both texts.
    writeFile(video / "Golden Hour" / "song.mp3", 1'200'000);
    writeFile(video / "Golden Hour_theme", 300'000);  // its preview video
    writeFile(fs::path(root()) / "magic" / "Golden Hour_theme", 700'000);
    // Not theirs to clear: the catalogue, a thumbnail and the user's own video.
    writeFile(fs::path(root()) / "VideoThumbnail" / "Zorvik_1.jpg", 1000);
    writeFile(fs::path(env_.videosDir()) / "Zorvik - Quenlo Video" / "Zorvik_1.mp4", 5000);
    // The tiles were filled before these files existed, so they have to look at the device again.
    zorvik::HomeVideo_Data::refreshShownButtons();
    ASSERT_TRUE(offersOpen("Golden Hour"));
    // The second template has no files and acts as the control: a refresh that marked every tile
    // as downloaded would fail here.
    ASSERT_FALSE(offersOpen("Disco Nights"));

    openDrawerAndTap("Clear downloaded themes");
    const auto* dialog = eng::platform::Services::dialog().current();
    ASSERT_NE(dialog, nullptr) << "it asks first";
    EXPECT_EQ(dialog->title, "Clear downloaded themes?");
    EXPECT_NE(dialog->message.find("The downloaded template and its theme (2.2 MB)"),
              std::string::npos)
        << dialog->message;
    EXPECT_EQ(dialog->buttons, (std::vector<std::string>{"Clear", "Cancel"}));
    ASSERT_TRUE(eng::platform::Services::dialog().press("Cancel"));
    EXPECT_TRUE(fs::exists(video / "Golden Hour" / "song.mp3")) << "Cancel keeps everything";
    EXPECT_TRUE(toasts().empty());

    tap(std::string(kDrawer) + "/Clear downloaded themes");
    ASSERT_TRUE(eng::platform::Services::dialog().press("Clear"));
    // std::filesystem::is_empty throws for a missing path, so this also requires the folder itself
    // to remain; the clearing takes its contents.
    EXPECT_TRUE(fs::is_empty(video));
    EXPECT_TRUE(fs::is_empty(fs::path(root()) / "magic"));
    EXPECT_EQ(toasts(), std::vector<std::string>{"Downloaded themes cleared: 2.2 MB freed."});
    // No refresh is called here, so the clearing itself has to bring the tile's button up to date.
    EXPECT_FALSE(offersOpen("Golden Hour")) << "the tile offers the download again";
    EXPECT_TRUE(fs::exists(root() + "/00HomeData/homecontents.json"));
    EXPECT_TRUE(fs::exists(fs::path(root()) / "VideoThumbnail" / "Zorvik_1.jpg"));
    EXPECT_TRUE(fs::exists(fs::path(env_.videosDir()) / "Zorvik - Quenlo Video" / "Zorvik_1.mp4"));

    // With nothing left, it says so instead of asking.
    tap(std::string(kDrawer) + "/Clear downloaded themes");
    EXPECT_EQ(eng::platform::Services::dialog().current(), nullptr);
    EXPECT_EQ(toasts().back(), "No downloaded themes to clear.");
}

TEST(DownloadedThemesSize, ReadsAsAPhoneShowsIt) {
    struct Case {
        std::uintmax_t bytes;
        const char* text;
    };
    // Units step by 1000, not 1024. Below 1000 the count is exact, KB has no decimals (840,400
    // gives 840), and MB and GB have one: 1,250,000,000 gives 1.2, not 1.3.
    for (const Case c :
         {Case{0, "0 bytes"}, Case{999, "999 bytes"}, Case{1000, "1 KB"}, Case{840'400, "840 KB"},
          Case{2'200'000, "2.2 MB"}, Case{1'250'000'000, "1.2 GB"}}) {
        EXPECT_EQ(DownloadedThemes::sizeText(c.bytes), c.text) << c.bytes;
    }
}

// A link inside a template folder is removed as a link: what it points to stays.
TEST(DownloadedThemesClear, RemovesLinksWithoutFollowingThem) {
    // The process id keeps parallel runs apart, and the removal below clears what an earlier run
    // with the same id may have left.
    const fs::path root =
        fs::temp_directory_path() / ("zorvik-clear-" + std::to_string(::getpid()));
    fs::remove_all(root);
    const fs::path outside = root / "outside" / "keep.txt";
    writeFile(outside, 10);
    writeFile(root / "data" / "00HomeData_Video" / "T" / "a.bin", 100);
    fs::create_directory_symlink(root / "outside",
                                 root / "data" / "00HomeData_Video" / "T" / "link");
    fs::create_directories(root / "data" / "magic");
    fs::create_symlink(outside, root / "data" / "magic" / "bundle");

    // Just the 100 bytes of a.bin count. Following the two links would add the 10 bytes of
    // keep.txt twice and give 120.
    const auto usage = DownloadedThemes::measure((root / "data").string());
    EXPECT_EQ(usage.templates, 1);
    EXPECT_EQ(usage.bytes, 100u) << "links count as nothing";
    const auto cleared = DownloadedThemes::clear((root / "data").string());
    EXPECT_TRUE(cleared.failures.empty());
    EXPECT_EQ(cleared.freedBytes, 100u);
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_TRUE(fs::is_empty(root / "data" / "00HomeData_Video"));
    // The checks above are EXPECTs, so this cleanup is reached even when one of them fails.
    fs::remove_all(root);
}

}  // namespace
