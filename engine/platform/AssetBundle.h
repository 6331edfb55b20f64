#pragma once

#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"

namespace eng {

class Object;
class AssetBundle;
class AssetBundleCreateRequest;
class AssetBundleRequest;

// An object of a bundle, ready to be created on the main thread (any number of times).
class BundleAsset {
  public:
    BundleAsset(std::shared_ptr<const Prefab> prefab, std::string name,
                std::weak_ptr<AssetBundle> bundle);

    const std::string& name() const { return name_; }
    // Creates the object under parent (null: the active scene's root). Throws PrefabError naming
    // the bundle, the JSON path and the reason when the object cannot be built.
    Object& instantiate(Object* parent = nullptr) const;

  private:
    std::shared_ptr<const Prefab> prefab_;
    std::string name_;
    std::weak_ptr<AssetBundle> bundle_;
};

// A theme bundle: a zip archive holding "prefab.json" (the objects, see Prefab.h) and the assets
// it names (textures, clips, controllers). Opening reads and parses the archive and decodes its
// assets on a worker thread; objects are created on the main thread. Unload(false) drops the
// archive's data and keeps every object made from it (they hold their textures and clips).
//
//   auto open = AssetBundle::LoadFromFileAsync(path);   co_await open;
//   if (!open->bundle()) { log(open->error()); co_return; }
//   auto load = open->bundle()->LoadAssetAsync(name);   co_await load;
//   Object& theme = load->asset()->instantiate(holder);
//   open->bundle()->Unload(false);
//
// Requests are awaitable by a routine (isDone()); every other call is main thread only.
class AssetBundle : public std::enable_shared_from_this<AssetBundle> {
  public:
    // Opens the archive in the background. The request ends with a bundle, or with an error
    // naming the file and the reason (missing, not a zip, an entry escaping its folder, no
    // prefab.json, malformed JSON, an asset that does not decode).
    static std::shared_ptr<AssetBundleCreateRequest> LoadFromFileAsync(
        const std::filesystem::path& path);
    // The same, at once (tests, tools).
    static std::shared_ptr<AssetBundle> LoadFromFile(const std::filesystem::path& path);

    const std::filesystem::path& path() const { return path_; }
    // Names of the bundle's top-level objects.
    std::vector<std::string> GetAllAssetNames() const;
    bool Contains(std::string_view name) const;

    // Finds the top-level object named `name` (parsed and decoded when the bundle opened); the
    // request ends with the asset, or with an error naming the bundle and the missing object.
    // Faults in building the object surface when it is instantiated (PrefabError).
    std::shared_ptr<AssetBundleRequest> LoadAssetAsync(const std::string& name);

    // Releases the archive's data. With unloadAllLoadedObjects the objects made from the bundle
    // are destroyed too; without, they stay and keep working. The bundle cannot load afterwards.
    void Unload(bool unloadAllLoadedObjects);
    bool isUnloaded() const { return !prefab_; }

    // Bundles opened and not yet unloaded.
    static int loadedCount();

    AssetBundle(std::filesystem::path path, std::shared_ptr<const Prefab> prefab);
    ~AssetBundle();

  private:
    friend class BundleAsset;
    friend class AssetBundleRequest;
    void remember(Object& created);

    std::filesystem::path path_;
    std::shared_ptr<const Prefab> prefab_;
    std::vector<Ref<Object>> created_;
};

// The background opening of a bundle.
class AssetBundleCreateRequest {
  public:
    explicit AssetBundleCreateRequest(std::filesystem::path path);

    bool isDone() const;
    // The bundle once done, or null when it failed (see error()).
    std::shared_ptr<AssetBundle> bundle() const;
    // Why it failed; empty on success or while running.
    const std::string& error() const;
    const std::filesystem::path& path() const { return path_; }

    // Bundles being opened on workers right now (any thread): a host on a virtual clock waits for
    // them instead of running frames ahead of the work.
    static int openingCount();

  private:
    void collect() const;

    std::filesystem::path path_;
    mutable std::future<std::shared_ptr<const Prefab>> work_;
    mutable bool collected_ = false;
    mutable std::shared_ptr<AssetBundle> bundle_;
    mutable std::string error_;
};

// The loading of one object from a bundle.
class AssetBundleRequest {
  public:
    AssetBundleRequest(std::shared_ptr<AssetBundle> bundle, std::string name);

    bool isDone() const;
    // The object once done, or null when it failed (see error()).
    std::shared_ptr<BundleAsset> asset() const;
    const std::string& error() const;
    const std::string& name() const { return name_; }

  private:
    void collect() const;

    std::shared_ptr<AssetBundle> bundle_;
    std::string name_;
    mutable bool collected_ = false;
    mutable std::shared_ptr<BundleAsset> asset_;
    mutable std::string error_;
};

}  // namespace eng
