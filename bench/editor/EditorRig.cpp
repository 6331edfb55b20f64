#include "bench/editor/EditorRig.h"

#include <zip.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "app/editor/FetchServerData.h"
#include "app/editor/LyricsThemeManager.h"
#include "app/foundation/Const.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/host/FrameRenderer.h"
#include "engine/net/Network.h"
#include "engine/platform/AssetBundle.h"
#include "engine/render/CairoHandles.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"
#include "tests/support/LocalHttpServer.h"

namespace zorvik::bench {
namespace {

namespace fs = std::filesystem;

const fs::path kSite = ZORVIK_SAMPLE_SITE_DIR;

// Unpacks the archive's files into folder, as a download leaves them (the sample archives are
// flat; only the file name of each entry is used).
void unpack(const fs::path& archive, const fs::path& folder) {
    int error = 0;
    zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    if (zip == nullptr) {
        throw std::runtime_error(archive.string() + ": cannot open the archive");
    }
    fs::create_directories(folder);
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_file_t* file = zip_fopen_index(zip, i, 0);
        if (file == nullptr || zip_stat_index(zip, i, 0, &stat) != 0) {
            zip_close(zip);
            throw std::runtime_error(archive.string() + ": cannot read entry " + std::to_string(i));
        }
        std::vector<char> bytes(stat.size);
        const zip_int64_t read = zip_fread(file, bytes.data(), bytes.size());
        zip_fclose(file);
        if (read != static_cast<zip_int64_t>(bytes.size())) {
            zip_close(zip);
            throw std::runtime_error(archive.string() + ": short entry " + stat.name);
        }
        std::ofstream(folder / fs::path(stat.name).filename(), std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    zip_close(zip);
}

}  // namespace

EditorRig::EditorRig(const std::string& templateName, int framesPerSecond)
    : framesPerSecond_(framesPerSecond) {
    const std::string closed =
        "http://127.0.0.1:" + std::to_string(eng::testing::LocalHttpServer::closedPort()) + "/";
    driver_ = &env_.start(closed, closed, 1.0 / framesPerSecond_);
    if (!env_.runStartup()) {
        throw std::runtime_error("the main scene did not finish its start-up");
    }
    // Nothing is downloaded from here on: frames poll the network but never wait for it.
    driver_->setBeforeFrame([] { eng::net::Network::poll(); });
    eng::audio::AudioEngine::startOffline(framesPerSecond_);
    eng::render::Screen::setSize(kWidth, kHeight);
    frame_ = eng::render::Texture::create(kWidth, kHeight);
    install(templateName);
}

EditorRig::~EditorRig() {
    if (playing()) {
        leave();
    }
    eng::audio::AudioEngine::shutdown();
}

void EditorRig::install(const std::string& templateName) {
    const fs::path archive = kSite / "uploads/music/music_contents" / (templateName + ".zip");
    const fs::path bundle = kSite / "uploads/android/magic_contents" / (templateName + "_theme");
    if (!fs::exists(archive) || !fs::exists(bundle)) {
        throw std::runtime_error(templateName + ": not in the sample site at " + kSite.string() +
                                 " (build the sample_site target)");
    }
    folder_ = Const::appDataStorePath + "/00HomeData_Video/" + templateName + "/";
    unpack(archive, folder_);
    fs::create_directories(Const::appDataStorePath + "/magic");
    bundle_ = templateName + "_theme";
    fs::copy_file(bundle, Const::appDataStorePath + "/magic/" + bundle_,
                  fs::copy_options::overwrite_existing);
    thumbnail_ = templateName + ".jpg";
}

FetchServerData& EditorRig::controller() const {
    return *FetchServerData::_instance;
}

bool EditorRig::playing() const {
    const FetchServerData& c = controller();
    return c.videoEditingScreen->activeSelf() && c.playBtn && !c.playBtn->activeSelf() &&
           !c.loadingScreen->activeSelf();
}

double EditorRig::songTime() const {
    const auto& source = controller().video_audioSource;
    return source ? source->time() : 0.0;
}

void EditorRig::open() {
    controller().setVideoData(folder_, thumbnail_, bundle_, "0");
    // The song and the bundle are decoded on workers: frames keep coming, as in the window, and
    // give the workers the core between them.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!playing()) {
        const FetchServerData& c = controller();
        if (c.mainScreen->activeSelf() && !c.loadingScreen->activeSelf()) {
            throw std::runtime_error(folder_ + ": the template did not open");
        }
        if (std::chrono::steady_clock::now() > deadline) {
            throw std::runtime_error(folder_ + ": the template did not play within 20 s");
        }
        frame();
        std::this_thread::yield();
    }
    frame();  // the first played frame, drawn
}

void EditorRig::leave() {
    controller().backBtnClickToEditScreen();
    driver_->frames(3);
}

void EditorRig::restart() {
    controller().stopAllVideoActivity();
    driver_->frame();
    controller().playMusicPlayer();
    driver_->frame();
}

std::vector<fs::path> EditorRig::samplePhotos() {
    std::vector<fs::path> photos;
    for (const char* name :
         {"EveningGlow", "Path", "FallenLeaf", "summer_1am", "BytheWater", "ColdRipple"}) {
        const fs::path photo =
            fs::path("/usr/share/wallpapers") / name / "contents/images/1920x1080.jpg";
        if (fs::exists(photo)) {
            photos.push_back(photo);
        }
    }
    return photos;
}

void EditorRig::fillPhotos(const std::vector<fs::path>& photos) {
    FetchServerData& c = controller();
    for (std::size_t i = 0; i < photos.size() && i < c.photoSelectionSetRaw.size(); ++i) {
        const auto result = eng::render::ImageCodec::decodeFile(photos[i]);
        if (!result) {
            throw std::runtime_error(result.error);
        }
        const std::shared_ptr<eng::render::Texture>& decoded = result.texture;
        // The crop screen hands over the crop frame's picture: 528 x 634, as the frames' windows.
        auto cropped = eng::render::Texture::create(528, 634);
        eng::render::CairoContextPtr cr(cairo_create(cropped->surface()));
        const double scale = std::max(528.0 / decoded->width(), 634.0 / decoded->height());
        cairo_scale(cr.get(), scale, scale);
        cairo_set_source_surface(cr.get(), decoded->surface(), 0, 0);
        cairo_paint(cr.get());
        cairo_surface_flush(cropped->surface());
        cropped->apply();
        c.currentButtonTexture = c.photoSelectionSetRaw[i];
        c.currentPhotoSelectIndex = static_cast<std::int32_t>(i);
        c.setImgOnClickedBtn(cropped, false);
        frame();
    }
}

double EditorRig::applyEffect(const std::string& bundle, bool isLyrics) {
    const fs::path file =
        kSite / "uploads/android" / (isLyrics ? "lyrics_contents" : "magic_contents") / bundle;
    auto* themes = LyricsThemeManager::_instance.get();
    if (!fs::exists(file) || themes == nullptr) {
        throw std::runtime_error(file.string() + ": no such sample effect");
    }
    using Clock = std::chrono::steady_clock;
    double longest = 0.0;
    const auto timed = [&] {
        const auto start = Clock::now();
        frame();
        longest = std::max(longest, std::chrono::duration<double>(Clock::now() - start).count());
    };
    controller().rememberPreviewTime();
    controller().stopAllVideoActivity();
    auto open = eng::AssetBundle::LoadFromFileAsync(file);
    while (!open->isDone()) {
        timed();
        std::this_thread::yield();
    }
    auto loaded = open->bundle();
    if (!loaded) {
        throw std::runtime_error(open->error());
    }
    auto asset = loaded->LoadAssetAsync(bundle);
    while (!asset->isDone()) {
        timed();
    }
    loaded->Unload(false);
    if (isLyrics) {
        themes->setNewLyricsTheme(asset->asset());
    } else {
        themes->setNewMagicTheme(asset->asset());
    }
    timed();
    while (controller().isRoutineRunning("setNewLyricsThemes") || !playing()) {
        timed();
    }
    // A second of play with it in place: its pictures are drawn for the first time.
    for (int i = 0; i < framesPerSecond_; ++i) {
        timed();
    }
    return longest;
}

void EditorRig::frame() {
    driver_->frame([this] { eng::host::FrameRenderer::render(*frame_); });
    eng::audio::AudioEngine::renderFrame();
}

void EditorRig::advance(double seconds) {
    for (double t = 0.0; t < seconds; t += 1.0 / framesPerSecond_) {
        step();
    }
}

void EditorRig::step() {
    driver_->frame();
    eng::audio::AudioEngine::renderFrame();
}

}  // namespace zorvik::bench
