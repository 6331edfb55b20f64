#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "app/AppTypes.h"
#include "app/MainScene.h"
#include "app/catalogue/HomeCatalogue.h"
#include "app/editor/FetchServerData.h"
#include "app/foundation/Const.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/net/Network.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Services.h"
#include "tests/integration/NginxServer.h"
#include "tests/support/AppTestEnvironment.h"
#include "tests/support/LocalHttpServer.h"
#include "tools/content/ContentServer.h"

namespace {

namespace fs = std::filesystem;
using zorvik::Const;
using zorvik::FetchServerData;

// The two kinds of server the app is run against: our own content server and a stock nginx.
// Both serve the sample site the build made and keep an access log with the cache headers.
class SiteServer {
  public:
    virtual ~SiteServer() = default;
    virtual std::string baseUrl() const = 0;
    virtual std::vector<std::string> accessLog() const = 0;
};

class ContentSiteServer : public SiteServer {
  public:
    explicit ContentSiteServer(const std::string& site) {
        server_.setAccessLog([this](const std::string& line) {
            std::lock_guard lock(mutex_);
            lines_.push_back(line);
        });
        port_ = server_.start(site);
    }
    std::string baseUrl() const override {
        return "http://127.0.0.1:" + std::to_string(port_) + "/";
    }
    std::vector<std::string> accessLog() const override {
        std::lock_guard lock(mutex_);
        return lines_;
    }

  private:
    zorvik::content::ContentServer server_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

class NginxSiteServer : public SiteServer {
  public:
    NginxSiteServer(const std::string& site, const std::string& scratch) : nginx_(site, scratch) {}
    std::string baseUrl() const override { return nginx_.baseUrl(); }
    std::vector<std::string> accessLog() const override {
        std::vector<std::string> lines;
        std::istringstream in(nginx_.accessLog());
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }
    const zorvik::testing::NginxServer& nginx() const { return nginx_; }

  private:
    zorvik::testing::NginxServer nginx_;
};

class CatalogueRefresh : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        tmp_ = fs::temp_directory_path() /
               ("zorvik-it-" + GetParam() + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(tmp_);
        fs::create_directories(tmp_);
        ASSERT_TRUE(fs::is_directory(std::string(ZORVIK_SAMPLE_SITE_DIR) + "/uploads/json"))
            << "the sample site is built with the project (target sample_site)";
        if (GetParam() == "nginx") {
            auto nginx = std::make_unique<NginxSiteServer>(ZORVIK_SAMPLE_SITE_DIR,
                                                           (tmp_ / "nginx").string());
            ASSERT_TRUE(nginx->nginx().running()) << nginx->nginx().failure();
            server_ = std::move(nginx);
        } else {
            server_ = std::make_unique<ContentSiteServer>(ZORVIK_SAMPLE_SITE_DIR);
        }
        env_ = std::make_unique<zorvik::testing::AppTestEnvironment>("it-" + GetParam());
    }
    void TearDown() override {
        env_.reset();
        server_.reset();
        fs::remove_all(tmp_);
    }
    // An empty probe asks for the server's own page: our server answers its root; a stock nginx
    // without an index page is probed at one of the site's files instead.
    void startApp(std::string probe) {
        if (probe.empty() && GetParam() == "nginx") {
            probe = server_->baseUrl() + "uploads/json/homecategory.json";
        }
        env_->start(server_->baseUrl(), probe);
        ASSERT_TRUE(env_->runStartup());
    }
    // The lists the site's own catalogue files give, read as if they were the cache.
    zorvik::HomeCatalogue::Result siteLists() const {
        const fs::path root = tmp_ / "site-as-cache";
        fs::create_directories(root / "00TestData");
        fs::create_directories(root / "00HomeData");
        const fs::path json = fs::path(ZORVIK_SAMPLE_SITE_DIR) / "uploads/json";
        fs::copy_file(json / "homecategory.json", root / "00TestData/homecategory.json",
                      fs::copy_options::overwrite_existing);
        fs::copy_file(json / "homecontents.json", root / "00HomeData/homecontents.json",
                      fs::copy_options::overwrite_existing);
        return zorvik::HomeCatalogue::read(root.string());
    }

    fs::path tmp_;
    std::unique_ptr<SiteServer> server_;
    std::unique_ptr<zorvik::testing::AppTestEnvironment> env_;
};

TEST_P(CatalogueRefresh, OnlineStartDownloadsTheFiveFilesInOrderThenTheListsFill) {
    startApp("");
    std::vector<std::string> gets;
    for (const std::string& line : server_->accessLog()) {
        // The probe (nginx's is one of the site's files) carries no headers of its own.
        const bool probe = line.ends_with("pragma=-") || line.ends_with("pragma=");
        if (line.rfind("GET /uploads/", 0) == 0 && !probe) {
            gets.push_back(line);
        }
    }
    const std::string headers = " 200 cache-control=max-age=0, no-cache, no-store pragma=no-cache";
    EXPECT_EQ(gets, (std::vector<std::string>{"GET /uploads/json/homecontents.json" + headers,
                                              "GET /uploads/json/homecategory.json" + headers,
                                              "GET /uploads/json/magiccategory.json" + headers,
                                              "GET /uploads/json/magiccontents.json" + headers,
                                              "GET /uploads/json/lyricscontents.json" + headers}));
    const auto cached = zorvik::HomeCatalogue::read(Const::appDataStorePath);
    const auto expected = siteLists();
    ASSERT_EQ(cached.status, zorvik::HomeCatalogue::Status::Filled);
    ASSERT_EQ(cached.categories.size(), expected.categories.size());
    EXPECT_EQ(cached.categories.front().name, "New");
    for (std::size_t i = 0; i < cached.categories.size(); ++i) {
        EXPECT_EQ(cached.categories[i].templates.homeContent_videoName,
                  expected.categories[i].templates.homeContent_videoName)
            << cached.categories[i].name;
    }
    EXPECT_EQ(cached.allTemplates.size(), 12u);
}

TEST_P(CatalogueRefresh, OfflineStartWithACacheRequestsNothingAndFillsFromTheCache) {
    startApp("");
    // The pictures the home screen shows arrive after the catalogue; once cached, they are not
    // asked for again.
    ASSERT_TRUE(env_->driver().runUntil(
        [] {
            const FetchServerData* c = FetchServerData::_instance.get();
            return c != nullptr && !c->isRoutineRunning("fetchImg") &&
                   !c->isRoutineRunning("fetchImageForCategory");
        },
        600));
    env_->driver().frames(30);
    const std::size_t requestsBefore = server_->accessLog().size();
    const std::string closed =
        "http://127.0.0.1:" + std::to_string(eng::testing::LocalHttpServer::closedPort()) + "/";
    startApp(closed);
    EXPECT_FALSE(FetchServerData::isInternetAvailable);
    EXPECT_EQ(server_->accessLog().size(), requestsBefore);
    const auto lists = zorvik::HomeCatalogue::read(Const::appDataStorePath);
    EXPECT_EQ(lists.status, zorvik::HomeCatalogue::Status::Filled);
    EXPECT_EQ(lists.allTemplates.size(), 12u);
}

INSTANTIATE_TEST_SUITE_P(Servers, CatalogueRefresh, ::testing::Values("content", "nginx"),
                         [](const ::testing::TestParamInfo<std::string>& server) {
                             return server.param;
                         });

}  // namespace
