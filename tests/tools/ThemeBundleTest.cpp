// The animated themes of the bundled sample site, read from the built bundles: the prefab as
// JSON (the app's component types are not needed to read it), the clips and controllers through
// the engine's own readers, the pictures through the engine's image decoder.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "app/foundation/Const.h"
#include "app/foundation/CryptoHelper.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/RegisterTypes.h"
#include "engine/core/Object.h"
#include "engine/core/Prefab.h"
#include "engine/core/PrefabAssets.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/media/registerMediaComponents.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/RegisterTypes.h"
#include "engine/render/Texture.h"
#include "engine/ui/RegisterTypes.h"
#include "tests/tools/TempFolder.h"
#include "tools/content/Checksum.h"
#include "tools/content/ZipReader.h"

namespace zorvik::content {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using testing::TempFolder;

// One object of a prefab: its JSON and its path of names from the root ("" for the root).
struct Node {
    const Json* json = nullptr;
    std::string path;
};

class PrefabTree {
  public:
    explicit PrefabTree(Json root) : root_(std::move(root)) { index(root_, ""); }

    const Json& root() const { return root_; }
    const std::string& rootName() const { return root_.at("name").get_ref<const std::string&>(); }
    const std::map<std::string, Node>& nodes() const { return nodes_; }

    const Json* find(const std::string& path) const {
        const auto found = nodes_.find(path);
        return found == nodes_.end() ? nullptr : found->second.json;
    }
    static std::string join(const std::string& base, const std::string& relative) {
        if (relative.empty()) {
            return base;
        }
        return base.empty() ? relative : base + "/" + relative;
    }
    static const Json* component(const Json& node, const std::string& type) {
        if (!node.contains("components")) {
            return nullptr;
        }
        for (const Json& component : node.at("components")) {
            if (component.at("type") == type) {
                return &component;
            }
        }
        return nullptr;
    }
    static bool has(const Json& node, const std::string& type) {
        return type == "GameObject" || type == "RectTransform" || component(node, type) != nullptr;
    }
    // "@/<root>/a/b#Type" -> the path "a/b" when it names an object carrying Type.
    std::optional<std::string> resolve(const std::string& reference) const {
        const std::string prefix = "@/" + rootName();
        if (!reference.starts_with(prefix)) {
            return std::nullopt;
        }
        std::string rest = reference.substr(prefix.size());
        std::string type;
        if (const auto hash = rest.find('#'); hash != std::string::npos) {
            type = rest.substr(hash + 1);
            rest = rest.substr(0, hash);
        }
        const std::string path = rest.empty() ? "" : rest.substr(1);
        const Json* node = find(path);
        if (node == nullptr || (!type.empty() && !has(*node, type))) {
            return std::nullopt;
        }
        return path;
    }

  private:
    void index(const Json& node, const std::string& path) {
        nodes_.emplace(path, Node{&node, path});
        if (!node.contains("children")) {
            return;
        }
        for (const Json& child : node.at("children")) {
            index(child, join(path, child.at("name").get<std::string>()));
        }
    }

    Json root_;
    std::map<std::string, Node> nodes_;
};

struct Theme {
    std::string bundle;
    double songSeconds = 0;
    std::map<std::string, std::string> entries;
    std::unique_ptr<PrefabTree> prefab;

    // The controller of the Animator on the object at path, with its clips from the bundle.
    std::shared_ptr<eng::AnimatorController> controllerAt(const std::string& path) const {
        const Json* animator = PrefabTree::component(*prefab->find(path), "Animator");
        if (animator == nullptr) {
            return nullptr;
        }
        const std::string file = animator->at("fields").at("controller").get<std::string>();
        auto controller = eng::AnimatorController::fromText(entries.at(file), bundle + ": " + file);
        controller->resolveClips([this](const std::string& asset) {
            const auto found = entries.find(asset);
            return found == entries.end()
                       ? nullptr
                       : eng::AnimationClip::fromText(found->second, bundle + ": " + asset);
        });
        return controller;
    }
};

std::string decryptValue(const Json& record, const char* key) {
    return CryptoHelper::encryptName(record.at(key).get<std::string>(), Const::test_pass);
}

class ThemeBundleTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        Const::configure("http://content.test/", "");
        const fs::path site = ZORVIK_SAMPLE_SITE_DIR;
        const auto at = [&](const std::string& address) {
            return site / address.substr(Const::serverUrl.size());
        };
        const Json records = Json::parse(CryptoHelper::encryptName(
                                             TempFolder::read(at(Const::home_content_data_json)),
                                             Const::homeContent_json_DecriptPass))
                                 .at("HOME_CONTENT");
        for (const Json& record : records) {
            auto theme = std::make_unique<Theme>();
            theme->bundle = decryptValue(record, "android_asset");
            const ZipReader archive(at(Const::audio_zip_path + decryptValue(record, "audio")));
            const std::string song = decryptValue(
                Json::parse(*archive.read(Const::video_data_allJson)).at("MUSIC_CONTENT").at(0),
                "music_mp3_file");
            theme->songSeconds =
                Json::parse(TempFolder::read(site / "beat-times" / (song + ".json")))
                    .at("duration")
                    .get<double>();
            const ZipReader bundle(at(Const::magic_bundle_path + theme->bundle));
            for (const std::string& name : bundle.names()) {
                theme->entries.emplace(name, *bundle.read(name));
            }
            theme->prefab =
                std::make_unique<PrefabTree>(Json::parse(theme->entries.at("prefab.json")));
            themes_.push_back(std::move(theme));
        }
    }
    static void TearDownTestSuite() {
        themes_.clear();
        Const::restoreBuildSettings();
    }

    static std::vector<std::unique_ptr<Theme>> themes_;
};

std::vector<std::unique_ptr<Theme>> ThemeBundleTest::themes_;

const eng::AnimationClip* clipNamed(const eng::AnimatorController& controller,
                                    const std::string& name) {
    for (const auto& clip : controller.animationClips()) {
        if (clip->name() == name) {
            return clip.get();
        }
    }
    return nullptr;
}

TEST_F(ThemeBundleTest, EveryAnimatorsClipsTargetObjectsAndComponentsThatExist) {
    ASSERT_EQ(themes_.size(), 12u);
    for (const auto& theme : themes_) {
        SCOPED_TRACE(theme->bundle);
        int animators = 0;
        for (const auto& [path, node] : theme->prefab->nodes()) {
            const auto controller = theme->controllerAt(path);
            if (!controller) {
                continue;
            }
            ++animators;
            EXPECT_FALSE(controller->needsClips());
            for (const auto& clip : controller->animationClips()) {
                for (const eng::CurveBinding& binding : clip->curves()) {
                    const Json* target = theme->prefab->find(PrefabTree::join(path, binding.path));
                    ASSERT_NE(target, nullptr) << clip->name() << " targets " << binding.path;
                    EXPECT_TRUE(PrefabTree::has(*target, binding.type))
                        << clip->name() << ": " << binding.path << " has no " << binding.type;
                }
            }
        }
        EXPECT_GE(animators, 2) << "the theme and its lyrics each have an animator";
    }
}

TEST_F(ThemeBundleTest, TheThemeAnimatorPlaysItsTimelineFirstOnLayerZero) {
    int lengthsDifferingFromTheSong = 0;
    for (const auto& theme : themes_) {
        SCOPED_TRACE(theme->bundle);
        const auto controller = theme->controllerAt("");
        ASSERT_TRUE(controller) << "no Animator on the theme's root";
        ASSERT_FALSE(controller->layers().empty());
        const eng::AnimatorLayer& base = controller->layers()[0];
        const eng::AnimatorState& first =
            base.states.at(static_cast<std::size_t>(base.defaultState));
        ASSERT_TRUE(first.clip) << "layer 0 starts without a clip";
        EXPECT_EQ(first.clip, controller->animationClips().at(0));
        EXPECT_GT(first.clip->length(), 5.0f);
        const double speed = first.clip->length() / theme->songSeconds;
        if (std::abs(first.clip->length() - theme->songSeconds) > 1.0) {
            ++lengthsDifferingFromTheSong;
            EXPECT_TRUE(speed < 0.9 || speed > 1.1) << speed;
        } else {
            EXPECT_NEAR(speed, 1.0, 0.01);
        }
    }
    EXPECT_GE(lengthsDifferingFromTheSong, 2);
}

TEST_F(ThemeBundleTest, LyricsPlayerHasThreeOrMoreLyricEntrancesThatAreTriggersAndAFinalOut) {
    for (const auto& theme : themes_) {
        SCOPED_TRACE(theme->bundle);
        // The editor takes the lyrics player from the object it creates: the theme's root.
        const Json* sync = PrefabTree::component(theme->prefab->root(), "LyricalSync");
        ASSERT_NE(sync, nullptr) << "no LyricalSync";
        const auto animPath =
            theme->prefab->resolve(sync->at("fields").at("anim").get<std::string>());
        ASSERT_TRUE(animPath) << "anim names no Animator";
        const auto controller = theme->controllerAt(*animPath);
        ASSERT_TRUE(controller);
        // The player counts clip names holding "Lyric" and uses the first that many clips.
        std::size_t lyricClips = 0;
        for (const auto& clip : controller->animationClips()) {
            lyricClips += clip->name().find("Lyric") != std::string::npos ? 1 : 0;
        }
        ASSERT_GE(lyricClips, 3u);
        const eng::AnimatorLayer& layer = controller->layers().at(0);
        for (std::size_t k = 0; k < lyricClips; ++k) {
            const std::string name = controller->animationClips()[k]->name();
            SCOPED_TRACE(name);
            EXPECT_NE(name.find("Lyric"), std::string::npos) << "entrance clips come first";
            const int parameter = controller->findParameter(name);
            ASSERT_GE(parameter, 0) << "no trigger named like the clip";
            EXPECT_EQ(controller->parameters()[static_cast<std::size_t>(parameter)].type,
                      eng::AnimatorParameterType::Trigger);
            const bool started = std::any_of(
                layer.transitions.begin(), layer.transitions.end(), [&](const auto& transition) {
                    const bool onTrigger = std::any_of(
                        transition.conditions.begin(), transition.conditions.end(),
                        [&](const auto& condition) { return condition.parameter == parameter; });
                    const auto& to = layer.states.at(static_cast<std::size_t>(transition.to));
                    return onTrigger && to.clip && to.clip->name() == name;
                });
            EXPECT_TRUE(started) << "the trigger does not start its clip";
        }
        const int finalOut = layer.findState("FinalOut");
        ASSERT_GE(finalOut, 0);
        EXPECT_TRUE(layer.states[static_cast<std::size_t>(finalOut)].clip);
        EXPECT_TRUE(clipNamed(*controller, "FinalOut"));

        const Json& groups = sync->at("fields").at("lyricsTxt");
        ASSERT_GE(groups.size(), lyricClips);
        for (const Json& group : groups) {
            ASSERT_FALSE(group.at("texts").empty());
            for (const Json& text : group.at("texts")) {
                EXPECT_TRUE(theme->prefab->resolve(text.get<std::string>()))
                    << text.dump() << " is not a Text of the theme";
                EXPECT_NE(text.get<std::string>().find("#Text"), std::string::npos);
            }
        }
    }
}

// Whether the curve rises above 0.9 and later falls below 0.1 within [from, to].
struct Visibility {
    float shown = -1;
    float hidden = -1;
};

Visibility visibility(const eng::AnimationCurve& alpha, float length) {
    Visibility seen;
    for (float t = 0; t <= length; t += 0.05f) {
        const float value = alpha.evaluate(t);
        if (seen.shown < 0 && value > 0.9f) {
            seen.shown = t;
        } else if (seen.shown >= 0 && seen.hidden < 0 && value < 0.1f) {
            seen.hidden = t;
        }
    }
    return seen;
}

TEST_F(ThemeBundleTest, SixPhotoGroupsEnterAndLeaveInTurnShowingAPlaceholder) {
    for (const auto& theme : themes_) {
        SCOPED_TRACE(theme->bundle);
        const Json* data = PrefabTree::component(theme->prefab->root(), "ThemeBundleData");
        ASSERT_NE(data, nullptr);
        const Json& groups = data->at("fields").at("selectImgsList");
        ASSERT_EQ(groups.size(), 6u);
        const auto controller = theme->controllerAt("");
        ASSERT_TRUE(controller);
        const eng::AnimationClip& timeline = *controller->animationClips().at(0);
        std::set<std::string> images;
        float previousShown = -1;
        for (const Json& group : groups) {
            const Json& members = group.at("selectedImgs");
            ASSERT_FALSE(members.empty());
            const auto image = theme->prefab->resolve(members[0].get<std::string>());
            ASSERT_TRUE(image && members[0].get<std::string>().ends_with("#Image"))
                << members[0].dump();
            images.insert(*image);
            const Json& fields =
                PrefabTree::component(*theme->prefab->find(*image), "Image")->at("fields");
            const std::string sprite = fields.at("sprite").get<std::string>();
            EXPECT_TRUE(theme->entries.count(sprite)) << sprite;
            // The group comes and goes with the alpha of an object holding its photo.
            const eng::CurveBinding* fade = nullptr;
            for (const eng::CurveBinding& binding : timeline.curves()) {
                if (binding.property == "alpha" && image->starts_with(binding.path + "/")) {
                    fade = &binding;
                }
            }
            ASSERT_NE(fade, nullptr) << *image << " is never faded";
            const Visibility seen = visibility(fade->curve, timeline.length());
            EXPECT_GE(seen.shown, 0) << *image << " never enters";
            EXPECT_GT(seen.hidden, seen.shown) << *image << " never leaves";
            EXPECT_GT(seen.shown, previousShown) << "groups are shown in turn";
            previousShown = seen.shown;
        }
        EXPECT_EQ(images.size(), 6u);
        const bool releases =
            std::any_of(timeline.events().begin(), timeline.events().end(),
                        [](const auto& e) { return e.method == "removeTexture"; });
        EXPECT_TRUE(releases) << "the timeline never releases a photo group";
    }
}

TEST_F(ThemeBundleTest, NameCaptionOnEveryThemeAndBeatOverlayOnSome) {
    int overlays = 0;
    for (const auto& theme : themes_) {
        SCOPED_TRACE(theme->bundle);
        const Json* caption = PrefabTree::component(theme->prefab->root(), "AddingText");
        ASSERT_NE(caption, nullptr) << "no name caption on the theme's root";
        const auto text = theme->prefab->resolve(caption->at("fields").at("text"));
        ASSERT_TRUE(text) << "the caption names no Text";
        // Only the caption takes taps, not the whole preview.
        EXPECT_EQ(theme->prefab->resolve(caption->at("fields").at("button")), text);
        EXPECT_NE(*text, "");
        if (const Json* overlay = PrefabTree::component(theme->prefab->root(), "OverlayColorSet")) {
            ++overlays;
            const Json& fields = overlay->at("fields");
            EXPECT_FALSE(fields.at("beatColors").empty());
            EXPECT_TRUE(fields.at("restColor").is_string());
            EXPECT_TRUE(fields.at("animators").is_array()) << "may be empty, never absent";
        }
    }
    EXPECT_GT(overlays, 0);
    EXPECT_LT(overlays, static_cast<int>(themes_.size()));
}

// The app's components in a theme; the content tools know them by name only.
const std::set<std::string> kAppComponents{
    "LyricalSync",    "ThemeBundleData",   "OverlayColorSet", "AddingText",
    "AudioSyncScale", "AudioSyncPosition", "AudioSyncShake",  "AudioSyncGray",
    "PartileSync",    "EnableParticles",   "ChromaKeyBridge", "MediaPlayerControler",
    "logoVisual"};

void withoutAppComponents(Json& node) {
    if (node.contains("components")) {
        Json kept = Json::array();
        for (const Json& component : node["components"]) {
            if (kAppComponents.count(component.at("type").get<std::string>()) == 0) {
                kept.push_back(component);
            }
        }
        node["components"] = kept;
    }
    if (node.contains("children")) {
        for (Json& child : node["children"]) {
            withoutAppComponents(child);
        }
    }
}

eng::PrefabAssets::Entries engineEntries(const Theme& theme) {
    eng::PrefabAssets::Entries entries;
    for (const auto& [name, bytes] : theme.entries) {
        std::string text = bytes;
        if (name == "prefab.json") {
            Json prefab = Json::parse(bytes);
            withoutAppComponents(prefab);
            text = prefab.dump();
        }
        entries.emplace(name, eng::PrefabAssets::Bytes(text.begin(), text.end()));
    }
    return entries;
}

// The engine's part of every theme, loaded the way the editor loads a bundle: every engine
// component and field is accepted, every clip binds to its objects, and playing the timeline
// shows the photo groups one after the other.
TEST_F(ThemeBundleTest, TheEngineLoadsEveryThemeAndItsTimelineShowsOnePhotoAtATime) {
    eng::render::registerTypes();
    eng::ui::registerTypes();
    eng::anim::registerTypes();
    eng::media::registerMediaComponents();
    for (const auto& theme : themes_) {
        SCOPED_TRACE(theme->bundle);
        const eng::Prefab prefab = eng::Prefab::fromEntries(engineEntries(*theme), theme->bundle);
        ASSERT_NO_THROW(prefab.validate());
        eng::Time::reset();
        eng::Scene scene("theme");
        eng::Object& root = prefab.instantiate(theme->bundle, &scene.root());
        const auto* animator = root.getComponent<eng::Animator>();
        ASSERT_NE(animator, nullptr);
        const float length = animator->controller()->animationClips().at(0)->length();
        eng::FixedStepClock clock(1.0 / 30.0);
        std::vector<int> shownAt;  // the photo shown alone in the middle of each sixth
        int frame = 0;
        for (int sixth = 0; sixth < 6; ++sixth) {
            const double middle = length * (sixth + 0.5) / 6.0;
            for (; frame / 30.0 < middle; ++frame) {
                clock.advanceFrame();
                eng::Time::beginFrame(clock);
                scene.runFrame({});
            }
            std::vector<int> active;
            for (int photo = 1; photo <= 6; ++photo) {
                const eng::Object* object = root.find("Photos/Photo" + std::to_string(photo));
                ASSERT_NE(object, nullptr);
                if (object->activeSelf()) {
                    active.push_back(photo);
                }
            }
            ASSERT_EQ(active.size(), 1u) << "at " << middle << " s";
            shownAt.push_back(active[0]);
        }
        EXPECT_EQ(shownAt, (std::vector<int>{1, 2, 3, 4, 5, 6}));
        eng::Time::reset();
    }
}

struct PictureStats {
    std::size_t colours = 0;
    double covered = 0;  // share of pixels that are not fully transparent
};

PictureStats measure(const std::string& png) {
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(png.data()), png.size());
    const eng::render::DecodeResult decoded = eng::render::ImageCodec::decode(bytes);
    if (!decoded) {
        ADD_FAILURE() << decoded.error;
        return {};
    }
    const eng::render::Texture& texture = *decoded.texture;
    std::set<std::uint32_t> colours;
    std::size_t covered = 0;
    for (int y = 0; y < texture.height(); ++y) {
        for (int x = 0; x < texture.width(); ++x) {
            const std::uint32_t pixel = texture.data()[y * texture.stridePixels() + x];
            colours.insert(pixel);
            covered += (pixel >> 24) != 0 ? 1 : 0;
        }
    }
    return {colours.size(), static_cast<double>(covered) /
                                (texture.width() * static_cast<double>(texture.height()))};
}

TEST_F(ThemeBundleTest, DrawnPicturesAreRichNotBlankAndDifferPerTemplate) {
    struct Picture {
        const char* name;
        double minCovered;  // a frame is mostly window; a placeholder covers everything
    };
    const std::vector<Picture> pictures{
        {"decoration_back.png", 0.05}, {"photo_frame.png", 0.08}, {"photo_placeholder.png", 0.99}};
    std::map<std::string, std::set<std::string>> seen;
    for (const auto& theme : themes_) {
        SCOPED_TRACE(theme->bundle);
        for (const Picture& picture : pictures) {
            SCOPED_TRACE(picture.name);
            ASSERT_TRUE(theme->entries.count(picture.name));
            const std::string& png = theme->entries.at(picture.name);
            const PictureStats stats = measure(png);
            EXPECT_GE(stats.colours, 200u);
            EXPECT_GE(stats.covered, picture.minCovered);
            seen[picture.name].insert(Checksum::sha256Hex(png));
        }
    }
    for (const auto& [name, hashes] : seen) {
        EXPECT_EQ(hashes.size(), themes_.size()) << name << " repeats across templates";
    }
}

}  // namespace
}  // namespace zorvik::content
