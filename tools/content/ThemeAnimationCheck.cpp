#include "tools/content/ThemeAnimationCheck.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"
#include "tools/content/ContentError.h"

namespace zorvik::content {

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

std::string readText(const fs::path& file, const fs::path& prefabFile, const std::string& place) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw ContentError(prefabFile, place + ": the file \"" + file.filename().string() +
                                           "\" is not in the theme folder");
    }
    return {std::istreambuf_iterator<char>(in), {}};
}

// Engine parse errors read "<asset>: <JSON path>: <reason>"; the asset is a file of the folder.
[[noreturn]] void rethrow(const std::exception& error, const fs::path& folder) {
    const std::string message = error.what();
    const std::size_t colon = message.find(": ");
    if (colon == std::string::npos) {
        throw ContentError(folder, message);
    }
    throw ContentError(folder / message.substr(0, colon), message.substr(colon + 2));
}

std::shared_ptr<eng::AnimationClip> loadClip(const fs::path& folder, const std::string& name,
                                             const fs::path& prefabFile, const std::string& place) {
    const std::string text = readText(folder / name, prefabFile, place);
    try {
        return eng::AnimationClip::fromText(text, name);
    } catch (const std::exception& e) {
        rethrow(e, folder);
    }
}

const Json* childNamed(const Json& node, const std::string& name) {
    const auto children = node.find("children");
    if (children == node.end() || !children->is_array()) {
        return nullptr;
    }
    for (const Json& child : *children) {
        if (child.is_object() && child.value("name", std::string()) == name) {
            return &child;
        }
    }
    return nullptr;
}

bool hasComponent(const Json& node, const std::string& type) {
    const auto components = node.find("components");
    if (components == node.end() || !components->is_array()) {
        return false;
    }
    for (const Json& component : *components) {
        if (component.is_object() && component.value("type", std::string()) == type) {
            return true;
        }
    }
    return false;
}

bool anyComponent(const Json& node, const std::string& type) {
    if (hasComponent(node, type)) {
        return true;
    }
    const auto children = node.find("children");
    if (children != node.end() && children->is_array()) {
        for (const Json& child : *children) {
            if (anyComponent(child, type)) {
                return true;
            }
        }
    }
    return false;
}

void checkTargets(const Json& animated, const eng::AnimationClip& clip, const fs::path& folder) {
    const std::string owner = animated.value("name", std::string());
    for (const eng::CurveBinding& curve : clip.curves()) {
        const Json* target = &animated;
        std::size_t start = 0;
        while (target != nullptr && start < curve.path.size()) {
            const std::size_t slash = curve.path.find('/', start);
            const std::size_t end = slash == std::string::npos ? curve.path.size() : slash;
            target = childNamed(*target, curve.path.substr(start, end - start));
            start = end + 1;
        }
        const fs::path file = folder / clip.source();
        if (target == nullptr) {
            throw ContentError(file, curve.jsonPath + ": no object \"" + curve.path +
                                         "\" under \"" + owner + "\"");
        }
        if (curve.type != "GameObject" && curve.type != "RectTransform" &&
            !hasComponent(*target, curve.type)) {
            throw ContentError(file, curve.jsonPath + ": object \"" +
                                         target->value("name", std::string()) + "\" has no " +
                                         curve.type + " component");
        }
    }
}

void checkLyricTriggers(const eng::AnimatorController& controller, const fs::path& file,
                        bool hasLyricsPlayer) {
    for (const auto& clip : controller.animationClips()) {
        if (clip->name().find("Lyric") == std::string::npos) {
            continue;
        }
        const int parameter = controller.findParameter(clip->name());
        if (parameter < 0 || controller.parameters()[static_cast<std::size_t>(parameter)].type !=
                                 eng::AnimatorParameterType::Trigger) {
            throw ContentError(file, "/parameters: the entrance clip \"" + clip->name() +
                                         "\" needs a trigger of the same name");
        }
        bool tested = false;
        for (const auto& layer : controller.layers()) {
            for (const auto& transition : layer.transitions) {
                for (const auto& condition : transition.conditions) {
                    tested = tested || condition.parameter == parameter;
                }
            }
        }
        if (!tested) {
            throw ContentError(file,
                               "/layers: no transition tests the trigger \"" + clip->name() + "\"");
        }
    }
    if (hasLyricsPlayer) {
        for (const auto& layer : controller.layers()) {
            if (layer.findState("FinalOut") >= 0) {
                return;
            }
        }
        throw ContentError(file, "/layers: a theme with lyrics needs a state named \"FinalOut\"");
    }
}

void checkNode(const Json& node, const std::string& pointer, const fs::path& prefabFile,
               const fs::path& folder, bool hasLyricsPlayer) {
    const auto components = node.find("components");
    if (components != node.end() && components->is_array()) {
        for (std::size_t i = 0; i < components->size(); ++i) {
            const Json& component = (*components)[i];
            const std::string type = component.value("type", std::string());
            const Json fields = component.value("fields", Json::object());
            const std::string place = pointer + "/components/" + std::to_string(i) + "/fields";
            if (type == "Animator" && fields.contains("controller") &&
                fields["controller"].is_string()) {
                const std::string name = fields["controller"].get<std::string>();
                const std::string text = readText(folder / name, prefabFile, place + "/controller");
                try {
                    auto controller = eng::AnimatorController::fromText(text, name);
                    controller->resolveClips([&](const std::string& clip) {
                        return loadClip(folder, clip, prefabFile, place + "/controller");
                    });
                    for (const auto& clip : controller->animationClips()) {
                        checkTargets(node, *clip, folder);
                    }
                    checkLyricTriggers(*controller, folder / name, hasLyricsPlayer);
                } catch (const ContentError&) {
                    throw;
                } catch (const std::exception& e) {
                    rethrow(e, folder);
                }
            }
            if (type == "Animation") {
                std::vector<std::string> names;
                if (fields.contains("clip") && fields["clip"].is_string()) {
                    names.push_back(fields["clip"].get<std::string>());
                }
                for (const Json& clip : fields.value("clips", Json::array())) {
                    if (clip.is_string()) {
                        names.push_back(clip.get<std::string>());
                    }
                }
                for (const std::string& name : names) {
                    checkTargets(node, *loadClip(folder, name, prefabFile, place), folder);
                }
            }
        }
    }
    const auto children = node.find("children");
    if (children != node.end() && children->is_array()) {
        for (std::size_t i = 0; i < children->size(); ++i) {
            checkNode((*children)[i], pointer + "/children/" + std::to_string(i), prefabFile,
                      folder, hasLyricsPlayer);
        }
    }
}

}  // namespace

void ThemeAnimationCheck::check(const Json& prefab, const fs::path& prefabFile,
                                const fs::path& folder) {
    checkNode(prefab, "", prefabFile, folder, anyComponent(prefab, "LyricalSync"));
}

}  // namespace zorvik::content
