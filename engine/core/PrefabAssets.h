#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/PrefabAssetProvider.h"

namespace eng {

// Assets stored as files (the entries of a theme bundle, or a folder beside a scene file),
// decoded on first use by the loader registered for the field's type and the file's extension,
// then shared by every field that names them. Modules register their loaders once at start-up:
//   PrefabAssets::registerLoader<Texture>("png", [](auto bytes, const std::string& name) {...});
// Asset names are entry names ("thumb.png", "textures/frame.png"), matched exactly.
class PrefabAssets final : public PrefabAssetProvider {
  public:
    using Bytes = std::vector<std::uint8_t>;
    using Entries = std::map<std::string, Bytes, std::less<>>;
    template <typename T>
    using Loader = std::function<std::shared_ptr<T>(std::span<const std::uint8_t> bytes,
                                                    const std::string& name)>;

    // extension without the dot, any case ("png"); empty: any file for this type not claimed by
    // a loader of its own extension. Registering again for the same type and extension replaces.
    template <typename T>
    static void registerLoader(std::string extension, Loader<T> loader) {
        addLoader(std::type_index(typeid(T)), std::move(extension),
                  [loader = std::move(loader)](std::span<const std::uint8_t> bytes,
                                               const std::string& name) {
                      return std::shared_ptr<void>(loader(bytes, name));
                  });
    }
    template <typename T>
    static void unregisterLoaders() {
        removeLoaders(std::type_index(typeid(T)));
    }

    // Files held in memory, e.g. a bundle's entries (see readZip).
    static std::shared_ptr<PrefabAssets> fromEntries(Entries entries);
    // Files of a folder, read when first named. Names that would leave the folder are refused.
    static std::shared_ptr<PrefabAssets> fromFolder(std::filesystem::path folder);

    // Every file entry of a zip archive, read into memory. Entries with absolute names, ".."
    // parts or links are refused (PrefabError naming the archive and the entry).
    static Entries readZip(const std::filesystem::path& zipFile);

    // Readable name of an asset type for messages ("eng::Texture").
    static std::string typeName(std::type_index type);

    // The bytes of a file entry, if present (memory entries only).
    const Bytes* entry(std::string_view name) const;

    std::shared_ptr<void> load(std::string_view name, std::type_index type) override;

    // Decodes every memory entry for each type whose loader claims its extension, so a bundle
    // opened on a worker thread hands over decoded assets. An entry that does not decode as one
    // type is left for the field that names it, which then reports the error with its place.
    // Not thread-safe: call it before the assets are shared.
    void decodeAll();

  private:
    using AnyLoader =
        std::function<std::shared_ptr<void>(std::span<const std::uint8_t>, const std::string&)>;
    struct CacheKey {
        std::string name;
        std::type_index type;
        bool operator<(const CacheKey& other) const {
            return name != other.name ? name < other.name : type < other.type;
        }
    };

    static void addLoader(std::type_index type, std::string extension, AnyLoader loader);
    static void removeLoaders(std::type_index type);
    static const AnyLoader* findLoader(std::type_index type, std::string_view name);

    std::optional<Bytes> readFromFolder(std::string_view name) const;

    Entries entries_;
    std::optional<std::filesystem::path> folder_;
    std::map<CacheKey, std::shared_ptr<void>> cache_;
};

}  // namespace eng
