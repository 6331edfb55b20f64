#include "app/catalogue/SizeVerifiedFetch.h"

#include <filesystem>

#include "app/catalogue/CacheNaming.h"
#include "app/catalogue/ToFileDownloadHandler.h"
#include "app/catalogue/TransferWatch.h"
#include "app/editor/FetchServerData.h"
#include "app/foundation/Const.h"
#include "engine/core/Log.h"
#include "engine/render/DownloadHandlerTexture.h"
#include "engine/ui/Image.h"

namespace zorvik {

namespace {

// Icons share their cache folder with the app's own catalogue files: an icon named like one of
// them (a name the server chooses) would be saved over it, and the next offline start would
// have no catalogue.
bool isAppFileName(const std::string& name) {
    for (const std::string* address :
         {&Const::home_cat_icon_json, &Const::home_content_data_json,
          &Const::magic_effect_category_json, &Const::magic_effect_data_json,
          &Const::lyrics_content_data_json, &Const::audio_cat_icon_json,
          &Const::audio_content_data_json}) {
        if (name == CacheNaming::fileNameOf(*address)) {
            return true;
        }
    }
    return CacheNaming::isWorkInProgress(name, false);
}

}  // namespace

eng::Routine SizeVerifiedFetch::run(std::string address, eng::Ref<eng::ui::Image> image) {
    const std::string name = CacheNaming::fileNameOf(address);
    if (name.empty()) {
        co_return;
    }
    if (isAppFileName(name)) {
        eng::Log::error("category icon " + address + " is named like one of the app's own files (" +
                        name + "); not fetched");
        co_return;
    }
    const std::string cached = Const::appDataStorePath + "/00TestData/" + name;
    if (std::filesystem::exists(cached)) {
        if (!FetchServerData::isInternetAvailable) {
            co_await display(cached, image);
            co_return;
        }
        auto head = eng::net::WebRequest::Head(address);
        head->SendWebRequest();
        co_await TransferWatch::await(head);
        if (head->GetResponseHeaders().empty()) {
            eng::Log::error("response header is null");
            co_return;
        }
        std::error_code ec;
        const auto length = std::filesystem::file_size(cached, ec);
        if (!ec &&
            std::to_string(length) == head->GetResponseHeader("Content-Length").value_or("")) {
            co_await display(cached, image);
            co_return;
        }
        std::filesystem::remove(cached, ec);
        needDeleting = true;
        bool ok = false;
        co_await download(address, cached, ok);
        needDeleting = false;
        if (ok) {
            co_await display(cached, image);
        }
        co_return;
    }
    bool ok = false;
    co_await download(address, cached, ok);
    if (ok) {
        co_await display(cached, image);
    }
}

eng::Routine SizeVerifiedFetch::download(std::string address, std::string cached, bool& ok) {
    auto request = FetchServerData::standardRequest(address);
    const std::string arriving = CacheNaming::downloadingPathOf(cached);
    request->downloadHandler = std::make_unique<ToFileDownloadHandler>(arriving);
    dh = request;
    request->SendWebRequest();
    co_await TransferWatch::await(request);
    ok = !TransferWatch::failedFileDownload(*request);
    if (!ok) {
        eng::Log::warning("category icon " + address + " not downloaded: " + request->error());
        request->Abort();
        std::error_code ec;
        std::filesystem::remove(arriving, ec);
        co_return;
    }
    ok = CacheNaming::moveIntoPlace(arriving, cached);
}

void SizeVerifiedFetch::cancel() {
    if (const auto request = dh.lock()) {
        request->Abort();
    }
    dh.reset();
}

eng::Routine SizeVerifiedFetch::display(std::string cached, eng::Ref<eng::ui::Image> image) {
    auto request = eng::render::DownloadHandlerTexture::GetTexture("file:///" + cached, true);
    request->SendWebRequest();
    co_await request;
    auto texture = eng::render::DownloadHandlerTexture::GetContent(*request);
    if (!texture) {
        eng::Log::warning("icon " + cached + " not shown: " + request->error());
        co_return;
    }
    if (image) {
        image->setTexture(nullptr);
        image->setTexture(std::move(texture));
        // A place kept clear until its icon arrives (so no empty box shows) shows it now.
        if (image->color.a == 0.0f) {
            image->color = eng::Color::white();
        }
    }
}

}  // namespace zorvik
