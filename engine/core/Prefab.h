#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/PrefabAssets.h"

namespace eng {

class Object;
class PrefabAssetProvider;
class PrefabDocument;

// A parsed prefab or scene file with its assets, ready to be instantiated any number of times.
//
// File format (JSON). A prefab is one object node:
//   {"name": "Row", "active": true,
//    "rect": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
//             "anchoredPosition": [0, -10], "sizeDelta": [0, 120],
//             "offsetMin": [..], "offsetMax": [..], "z": 0,
//             "localEulerAngles": [0, 0, 45], "localScale": [1, 1, 1]},
//    "components": [{"type": "Image", "enabled": true,
//                    "fields": {"color": "#FF0000", "sprite": "thumb.png",
//                               "target": "@/Row/Label#Text"}}],
//    "children": [ <object nodes> ]}
// Only "name" is required. Rect keys take the RectTransform defaults when absent and are applied
// in the order listed, so offsetMin/offsetMax override anchoredPosition and sizeDelta; "z" is the
// local position's depth; a two-number localScale leaves z at 1. Component types and their fields
// are those of the Registry; fields are applied in file order.
// A scene file is {"objects": [ <object nodes> ]}: several top-level objects in one document.
//
// References (object and component fields, event bindings) are absolute within the document:
// "@/" followed by the path of names from a top-level object, so in a prefab the first name is
// the prefab root's own ("@/Row/Label"); in a scene file it is one of the top-level objects. At
// each step the first child with that name is taken. "@/Row/Label#Text" names the Text
// component of that object; without "#Type" a component field takes the first component of
// exactly its own type. "" or null is no reference. Names containing "/" or "#" cannot be
// referred to.
// Assets are named by file ("thumb.png") and come from the prefab's asset provider: the files
// beside a prefab file, the entries of a bundle, or assets given in code.
// Unknown keys, fields and component types, values of the wrong type, dangling references,
// missing assets and malformed JSON throw PrefabError naming the file and the JSON path.
class Prefab {
  public:
    // A prefab or scene file; its assets are the files of its folder.
    static Prefab fromFile(const std::filesystem::path& file);
    // JSON text; displayName stands for it in messages.
    static Prefab fromString(std::string_view json, std::string displayName,
                             std::shared_ptr<PrefabAssetProvider> assets = nullptr);
    // A bundle's entries: "prefab.json" is the document, the other entries its assets.
    static Prefab fromEntries(PrefabAssets::Entries entries, std::string displayName);
    // A theme bundle: a zip archive holding prefab.json and its assets.
    static Prefab fromZip(const std::filesystem::path& zipFile);

    const std::string& displayName() const;
    // Names of the top-level objects, in file order.
    std::vector<std::string> rootNames() const;
    bool hasRoot(std::string_view name) const;

    // Creates the prefab's only top-level object under parent (null: the active scene's root).
    Object& instantiate(Object* parent = nullptr) const;
    // Creates the top-level object with this name (a bundle's object named like the bundle).
    Object& instantiate(std::string_view rootName, Object* parent = nullptr) const;
    // Creates every top-level object, in order (a scene file).
    std::vector<Object*> instantiateAll(Object* parent = nullptr) const;
    // Builds everything without attaching it: throws the first error the file has.
    void validate() const;
    // Decodes the assets held in memory now rather than when first named (see
    // PrefabAssets::decodeAll); for a bundle opened off the main thread.
    void decodeAssets() const;

  private:
    Prefab(std::shared_ptr<const PrefabDocument> document,
           std::shared_ptr<PrefabAssetProvider> assets);

    std::vector<Object*> load(const std::vector<int>& roots, Object* parent) const;

    std::shared_ptr<const PrefabDocument> document_;
    std::shared_ptr<PrefabAssetProvider> assets_;
};

// A deep copy of an object that a prefab or scene file made, under parent (null: the active
// scene's root). References inside the copied object point into the copy; references to objects
// outside it point at the same objects as the original's. The copy is built from the object's
// description in its file, so changes made to the original at run time are not copied, except
// its own active flag. Objects made in code cannot be copied (std::logic_error).
Object& instantiate(const Object& original, Object* parent = nullptr);

}  // namespace eng
