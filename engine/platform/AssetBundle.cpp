#include "engine/platform/AssetBundle.h"
#include "engine/core/ThreadSignalStack.h"

#include <atomic>

#include <chrono>
#include <exception>

#include "engine/core/Object.h"

namespace eng {

namespace {

int& openBundles() {
    static int count = 0;
    return count;
}

// Reading, parsing and decoding: everything that needs no scene, so it runs on a worker.
std::shared_ptr<const Prefab> openBundle(const std::filesystem::path& path) {
    auto prefab = std::make_shared<Prefab>(Prefab::fromZip(path));
    prefab->decodeAssets();
    return prefab;
}

}  // namespace

BundleAsset::BundleAsset(std::shared_ptr<const Prefab> prefab, std::string name,
                         std::weak_ptr<AssetBundle> bundle)
    : prefab_(std::move(prefab)), name_(std::move(name)), bundle_(std::move(bundle)) {}

Object& BundleAsset::instantiate(Object* parent) const {
    Object& created = prefab_->instantiate(name_, parent);
    if (auto bundle = bundle_.lock()) {
        bundle->remember(created);
    }
    return created;
}

AssetBundle::AssetBundle(std::filesystem::path path, std::shared_ptr<const Prefab> prefab)
    : path_(std::move(path)), prefab_(std::move(prefab)) {
    ++openBundles();
}

AssetBundle::~AssetBundle() {
    if (prefab_) {
        --openBundles();
    }
}

int AssetBundle::loadedCount() {
    return openBundles();
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromFileAsync(
    const std::filesystem::path& path) {
    return std::make_shared<AssetBundleCreateRequest>(path);
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::filesystem::path& path) {
    return std::make_shared<AssetBundle>(path, openBundle(path));
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    return prefab_ ? prefab_->rootNames() : std::vector<std::string>{};
}

bool AssetBundle::Contains(std::string_view name) const {
    return prefab_ && prefab_->hasRoot(name);
}

std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAssetAsync(const std::string& name) {
    return std::make_shared<AssetBundleRequest>(shared_from_this(), name);
}

void AssetBundle::remember(Object& created) {
    created_.emplace_back(created);
}

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
    if (unloadAllLoadedObjects) {
        for (const Ref<Object>& object : created_) {
            if (Object* o = object.get()) {
                destroyImmediate(*o);
            }
        }
    }
    created_.clear();
    if (prefab_) {
        prefab_.reset();
        --openBundles();
    }
}

std::atomic<int>& openingBundles() {
    static std::atomic<int> count{0};
    return count;
}

AssetBundleCreateRequest::AssetBundleCreateRequest(std::filesystem::path path)
    : path_(std::move(path)) {
    ++openingBundles();
    work_ = std::async(std::launch::async, [path = path_] {
        ThreadSignalStack::ensureForThisThread();
        // Counted down however the opening ends (a throw is kept by the future).
        const std::unique_ptr<std::atomic<int>, void (*)(std::atomic<int>*)> done(
            &openingBundles(), [](std::atomic<int>* count) { --*count; });
        return openBundle(path);
    });
}

int AssetBundleCreateRequest::openingCount() {
    return openingBundles().load();
}

bool AssetBundleCreateRequest::isDone() const {
    if (!collected_ && work_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        collect();
    }
    return collected_;
}

void AssetBundleCreateRequest::collect() const {
    collected_ = true;
    try {
        bundle_ = std::make_shared<AssetBundle>(path_, work_.get());
    } catch (const std::exception& e) {
        error_ = e.what();
    }
}

std::shared_ptr<AssetBundle> AssetBundleCreateRequest::bundle() const {
    return isDone() ? bundle_ : nullptr;
}

const std::string& AssetBundleCreateRequest::error() const {
    isDone();
    return error_;
}

AssetBundleRequest::AssetBundleRequest(std::shared_ptr<AssetBundle> bundle, std::string name)
    : bundle_(std::move(bundle)), name_(std::move(name)) {}

bool AssetBundleRequest::isDone() const {
    if (!collected_) {
        collect();
    }
    return true;
}

void AssetBundleRequest::collect() const {
    collected_ = true;
    if (!bundle_ || bundle_->isUnloaded()) {
        error_ = "the bundle " + (bundle_ ? bundle_->path().string() : std::string()) +
                 " was unloaded before \"" + name_ + "\" was loaded from it";
        return;
    }
    if (!bundle_->Contains(name_)) {
        error_ = bundle_->path().string() + ": no object named \"" + name_ + "\" in the bundle";
        return;
    }
    asset_ = std::make_shared<BundleAsset>(bundle_->prefab_, name_, bundle_);
}

std::shared_ptr<BundleAsset> AssetBundleRequest::asset() const {
    isDone();
    return asset_;
}

const std::string& AssetBundleRequest::error() const {
    isDone();
    return error_;
}

}  // namespace eng
