#include "bench/home/HomeSceneRig.h"

#include <stdexcept>

#include "app/MainScene.h"
#include "app/catalogue/CellViewRow.h"
#include "app/catalogue/HomeContent_Cat_Button_Handler.h"
#include "app/catalogue/HomeVideo_Data.h"
#include "app/editor/FetchServerData.h"
#include "app/foundation/Const.h"
#include "bench/home/WarmHomeCache.h"
#include "engine/core/Object.h"
#include "engine/host/FrameRenderer.h"
#include "engine/net/Network.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/RecycledListView.h"
#include "tests/support/LocalHttpServer.h"

namespace zorvik::bench {
namespace {

bool showsThumbnail(const eng::Ref<HomeVideo_Data>& item) {
    if (!item || !item->gameObject().activeSelf()) {
        return true;  // the filler's place: nothing to wait for
    }
    return item->thumbnai_img && item->thumbnai_img->texture() != nullptr;
}

}  // namespace

HomeSceneRig::HomeSceneRig(const WarmHomeCache& cache) {
    // A server that refuses connections. The start-up's reachability test is stopped once the
    // scene runs, so the bench decides when the home screen is built.
    const std::string nowhere =
        "http://127.0.0.1:" + std::to_string(eng::testing::LocalHttpServer::closedPort()) + "/";
    Const::configure(nowhere, nowhere);
    Const::appDataStorePath = cache.root();
    eng::render::Screen::setSize(kWidth, kHeight);
    frame_ = eng::render::Texture::create(kWidth, kHeight);
}

HomeSceneRig::~HomeSceneRig() {
    // The scene goes before the environment shuts the network and settings down.
    driver_.reset();
}

void HomeSceneRig::startScene() {
    driver_.reset();  // one scene at a time
    driver_ =
        std::make_unique<eng::testing::FrameDriver>(1.0 / 60.0, kMainSceneName, buildMainScene);
    frame();
    if (FetchServerData* controller = FetchServerData::_instance.get()) {
        controller->stopRoutine("checkInternetConnection");
    }
    if (HomeContent_Cat_Button_Handler::_instance.get() == nullptr) {
        throw std::runtime_error("the main scene has no home screen controller");
    }
}

HomeContent_Cat_Button_Handler& HomeSceneRig::home() const {
    return *HomeContent_Cat_Button_Handler::_instance;
}

void HomeSceneRig::frame() {
    // Thumbnails are decoded on the network's worker threads and handed over when it is polled.
    eng::net::Network::poll();
    driver_->frame([this] { render(); });
}

void HomeSceneRig::frameWithoutRender() {
    eng::net::Network::poll();
    driver_->frame();
}

void HomeSceneRig::render() {
    eng::host::FrameRenderer::render(*frame_);
}

eng::ui::RecycledListView& HomeSceneRig::list(const std::string& category) const {
    const std::string name = category + HomeContent_Cat_Button_Handler::kListNameSuffix;
    eng::Object* object = driver_->scene().root().findDeep(name);
    auto* list = object != nullptr ? object->getComponent<eng::ui::RecycledListView>() : nullptr;
    if (list == nullptr) {
        throw std::runtime_error("no recycled list named " + name);
    }
    return *list;
}

bool HomeSceneRig::listShown(const std::string& category) const {
    const eng::ui::RecycledListView& view = list(category);
    if (!view.gameObject().activeInHierarchy() || view.activeCellCount() == 0) {
        return false;
    }
    for (int i = view.firstVisibleIndex(); i <= view.lastVisibleIndex(); ++i) {
        const auto* row = dynamic_cast<const CellViewRow*>(view.activeCell(i));
        if (row == nullptr || !showsThumbnail(row->_videoData) ||
            !showsThumbnail(row->_videoData_1)) {
            return false;
        }
    }
    return true;
}

}  // namespace zorvik::bench
