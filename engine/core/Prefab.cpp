#include "engine/core/Prefab.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "engine/core/Object.h"
#include "engine/core/PrefabDocument.h"
#include "engine/core/PrefabError.h"
#include "engine/core/PrefabInstance.h"
#include "engine/core/PrefabLoader.h"
#include "engine/core/PrefabOrigin.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"

namespace eng {
namespace {

constexpr const char* kBundleDocument = "prefab.json";

Object& parentOrSceneRoot(Object* parent, std::string_view what) {
    if (parent != nullptr) {
        return *parent;
    }
    Scene* scene = SceneManager::activeScene();
    if (scene == nullptr) {
        throw std::logic_error("instantiating '" + std::string(what) +
                               "' without a parent needs an active scene");
    }
    return scene->root();
}

std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw PrefabError(file.string(), "", std::string("cannot open: ") + std::strerror(errno));
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    std::string text(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
    if (size < 0 || !in.read(text.data(), size)) {
        throw PrefabError(file.string(), "", "cannot read the file");
    }
    return text;
}

}  // namespace

Prefab::Prefab(std::shared_ptr<const PrefabDocument> document,
               std::shared_ptr<PrefabAssetProvider> assets)
    : document_(std::move(document)), assets_(std::move(assets)) {}

Prefab Prefab::fromFile(const std::filesystem::path& file) {
    return Prefab(PrefabDocument::parse(readText(file), file.string()),
                  PrefabAssets::fromFolder(file.parent_path()));
}

Prefab Prefab::fromString(std::string_view json, std::string displayName,
                          std::shared_ptr<PrefabAssetProvider> assets) {
    return Prefab(PrefabDocument::parse(json, std::move(displayName)), std::move(assets));
}

Prefab Prefab::fromEntries(PrefabAssets::Entries entries, std::string displayName) {
    const auto document = entries.find(kBundleDocument);
    if (document == entries.end()) {
        throw PrefabError(displayName, "", std::string("the bundle has no ") + kBundleDocument);
    }
    const std::string text(document->second.begin(), document->second.end());
    entries.erase(document);
    return Prefab(PrefabDocument::parse(text, displayName + " (" + kBundleDocument + ")"),
                  PrefabAssets::fromEntries(std::move(entries)));
}

Prefab Prefab::fromZip(const std::filesystem::path& zipFile) {
    return fromEntries(PrefabAssets::readZip(zipFile), zipFile.string());
}

void Prefab::decodeAssets() const {
    if (auto files = std::dynamic_pointer_cast<PrefabAssets>(assets_)) {
        files->decodeAll();
    }
}

const std::string& Prefab::displayName() const {
    return document_->displayName();
}

std::vector<std::string> Prefab::rootNames() const {
    std::vector<std::string> names;
    for (const int root : document_->roots()) {
        names.push_back(document_->node(root).name);
    }
    return names;
}

bool Prefab::hasRoot(std::string_view name) const {
    return document_->findRoot(name) >= 0;
}

std::vector<Object*> Prefab::load(const std::vector<int>& roots, Object* parent) const {
    std::vector<PrefabLoader::Root> wanted;
    for (const int root : roots) {
        wanted.push_back({root, document_->node(root).json->value("active", true)});
    }
    PrefabLoader loader(document_, assets_);
    return loader.load(wanted, parent);
}

Object& Prefab::instantiate(Object* parent) const {
    const auto& roots = document_->roots();
    if (roots.size() != 1) {
        throw PrefabError(displayName(), "",
                          "has " + std::to_string(roots.size()) +
                              " top-level objects; instantiate one of them by name");
    }
    return *load(roots, &parentOrSceneRoot(parent, displayName())).front();
}

Object& Prefab::instantiate(std::string_view rootName, Object* parent) const {
    const int root = document_->findRoot(rootName);
    if (root < 0) {
        std::string names;
        for (const std::string& name : rootNames()) {
            names += (names.empty() ? "" : ", ") + name;
        }
        throw PrefabError(
            displayName(), "",
            "no top-level object named \"" + std::string(rootName) + "\" (it has: " + names + ")");
    }
    return *load({root}, &parentOrSceneRoot(parent, rootName)).front();
}

std::vector<Object*> Prefab::instantiateAll(Object* parent) const {
    return load(document_->roots(), &parentOrSceneRoot(parent, displayName()));
}

void Prefab::validate() const {
    load(document_->roots(), nullptr);
}

Object& instantiate(const Object& original, Object* parent) {
    const std::optional<PrefabOrigin::Source> origin = PrefabOrigin::of(original);
    if (!origin) {
        throw std::logic_error("instantiate: '" + original.name() +
                               "' was not made from a prefab or scene file, or is destroyed");
    }
    Object& under = parentOrSceneRoot(parent, original.name());
    PrefabLoader loader(origin->instance->document(), nullptr, origin->instance);
    return *loader.load({{origin->node, original.activeSelf()}}, &under).front();
}

}  // namespace eng
