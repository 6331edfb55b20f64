/*
 * Opens theme archives as asset bundles, loads prefabs from them by name and checks what happens
 * to the created objects and to the bundle count on release. The fixture writes real zip files
 * into a temporary folder, since bundles are opened by path. Opening in the background needs
 * frames to finish, so tests step the scene until the request is done, then read either its result
 * or its error. The last test takes the same path from inside a routine.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Routine.h"
#include "engine/platform/AssetBundle.h"
#include "engine/platform/BundleCache.h"
#include "tests/engine/anim/AnimTestScene.h"

namespace eng::testing {
namespace {

namespace fs = std::filesystem;

// A scratch folder of its own per test program, removed afterwards.
class AssetBundleTest : public ::testing::Test {
  public:
    void SetUp() override {
        // The process id keeps test programs that run at the same time from deleting each other's
        // folder.
        folder_ = fs::temp_directory_path() / ("zorvik-bundle-test-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path writeZip(const std::string& name, const AnimTestScene::Files& files) {
        const fs::path path = folder_ / name;
        int error = 0;
        zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        EXPECT_NE(archive, nullptr);
        for (const auto& [entry, text] : files) {
            // The final 0 tells libzip not to take ownership of the buffer. It reads the text only
            // in zip_close, so the map must stay alive until then; a temporary passed by the
            // caller does, as it lasts to the end of the calling expression.
            zip_source_t* source = zip_source_buffer(archive, text.data(), text.size(), 0);
            zip_file_add(archive, entry.c_str(), source, ZIP_FL_OVERWRITE);
        }
        // The archive is written to disk here, so the path is of use only after this call.
        EXPECT_EQ(zip_close(archive), 0);
        return path;
    }

    fs::path writeFile(const std::string& name, const std::string& bytes) {
        const fs::path path = folder_ / name;
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before the path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // The prefab's name, Theme, is what LoadAssetAsync is asked for; the archive's file name is
    // chosen separately by each test.
    static AnimTestScene::Files theme() {
        return {{"prefab.json", R"({"name": "Theme", "components": [{"type": "Animator",
                    "fields": {"controller": "theme.controller.json"}}],
                    "children": [{"name": "A"}]})"},
                {"theme.controller.json", R"({"clips": ["ramp.anim.json"],
                    "layers": [{"states": [{"name": "Ramp", "clip": "Ramp"}]}]})"},
                {"ramp.anim.json", R"({"name": "Ramp", "length": 1, "curves": [{"path": "A",
                    "type": "RectTransform", "property": "anchoredPosition.x",
                    "keys": [[0, 0], [1, 100]]}]})"}};
    }

    // Steps frames until the request is done (the bundle opens on a worker), at most 10 s.
    template <typename Request>
    static void await(AnimTestScene& scene, const Request& request) {
        // Up to 2000 rounds of 5 ms make the 10 s. The sleep gives the worker real time, since the
        // frames themselves advance only game time.
        for (int i = 0; i < 2000 && !request->isDone(); ++i) {
            scene.frame();
            ::usleep(5000);
        }
        ASSERT_TRUE(request->isDone());
    }

    const fs::path& folder() const { return folder_; }

  protected:
    fs::path folder_;
};

TEST_F(AssetBundleTest, OpensLoadsByNameAndKeepsObjectsAfterRelease) {
    AnimTestScene scene;
    const fs::path path = writeZip("Theme", theme());
    // The count is shared by the whole process, so the test compares against its value at the
    // start and not against 0.
    const int openBefore = AssetBundle::loadedCount();
    auto open = AssetBundle::LoadFromFileAsync(path);
    await(scene, open);
    ASSERT_TRUE(open->bundle()) << open->error();
    EXPECT_EQ(open->error(), "");
    EXPECT_EQ(AssetBundle::loadedCount(), openBefore + 1);
    EXPECT_FALSE(BundleCache::ClearCache()) << "refused while a bundle is open";

    auto load = open->bundle()->LoadAssetAsync("Theme");
    await(scene, load);
    ASSERT_TRUE(load->asset()) << load->error();
    Object& created = load->asset()->instantiate(&scene.scene.root());
    // With false the objects made from the bundle stay alive, while the bundle stops counting as
    // open and the cache can be cleared again.
    open->bundle()->Unload(false);
    EXPECT_EQ(AssetBundle::loadedCount(), openBefore);
    EXPECT_TRUE(BundleCache::ClearCache());

    scene.frames(2);  // the released bundle's object still animates
    // Two frames are 0.5 s of the 1 s ramp to 100, so the clip data must have outlived the bundle.
    EXPECT_NEAR(created.find("A")->rectTransform().anchoredPosition().x, 50.0f, 1e-3f);
    auto late = open->bundle()->LoadAssetAsync("Theme");
    // A request on a released bundle is finished at once and carries an error, so a caller that
    // waits for it does not hang.
    EXPECT_TRUE(late->isDone());
    EXPECT_FALSE(late->asset());
    EXPECT_NE(late->error().find("unloaded"), std::string::npos);
}

TEST_F(AssetBundleTest, AFailureEndsTheRequestWithTheFileAndReason) {
    struct Case {
        const char* name;
        fs::path (*make)(AssetBundleTest&);
        const char* reason;
    };
    // Each maker writes its input through the fixture and returns the path to open. All the
    // faults, the malformed prefab included, must surface while opening and not at a later load.
    // The reason is the file's name, except where the archive lacks an entry: there it is the
    // entry's name.
    const Case cases[] = {
        {"missing file", [](AssetBundleTest& t) { return t.folder() / "Nothing"; }, "Nothing"},
        {"not a zip",
         [](AssetBundleTest& t) { return t.writeFile("Corrupt", "PK\3\4 no archive"); }, "Corrupt"},
        {"no prefab.json",
         [](AssetBundleTest& t) {
             return t.writeZip("Empty", {{"other.txt", "x"}});
         },
         "prefab.json"},
        {"malformed prefab",
         [](AssetBundleTest& t) {
             return t.writeZip("Broken", {{"prefab.json", "{\"name\": "}});
         },
         "Broken"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnimTestScene scene;
        const fs::path path = c.make(*this);
        auto open = AssetBundle::LoadFromFileAsync(path);
        await(scene, open);
        EXPECT_FALSE(open->bundle());
        EXPECT_NE(open->error().find(c.reason), std::string::npos) << open->error();
    }
}

TEST_F(AssetBundleTest, AMissingObjectIsAnErrorNamingTheBundleAndTheObject) {
    AnimTestScene scene;
    auto bundle = AssetBundle::LoadFromFile(writeZip("Theme", theme()));
    auto load = bundle->LoadAssetAsync("Other");
    // No frame is stepped: the missing name is known at once, and the message quotes it beside the
    // bundle's name.
    EXPECT_TRUE(load->isDone());
    EXPECT_FALSE(load->asset());
    EXPECT_NE(load->error().find("Theme"), std::string::npos) << load->error();
    EXPECT_NE(load->error().find("\"Other\""), std::string::npos) << load->error();
    bundle->Unload(true);
}

TEST_F(AssetBundleTest, UnloadingWithItsObjectsDestroysWhatWasMade) {
    AnimTestScene scene;
    auto bundle = AssetBundle::LoadFromFile(writeZip("Theme", theme()));
    auto load = bundle->LoadAssetAsync("Theme");
    ASSERT_TRUE(load->asset()) << load->error();
    // A Ref turns false once its object is destroyed, so these can be tested after the unload,
    // when a plain reference would dangle. Two instances show that the bundle keeps track of more
    // than the latest one.
    const Ref<Object> first(load->asset()->instantiate(&scene.scene.root()));
    const Ref<Object> second(load->asset()->instantiate(&scene.scene.root()));
    scene.frame();
    bundle->Unload(true);
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    // Steps the scene once more to show that it runs on without the destroyed objects.
    scene.frames(2);
}

// What a theme loader does: a routine awaits the open and the load, then creates the object.
TEST_F(AssetBundleTest, ARoutineAwaitsOpeningAndLoading) {
    AnimTestScene scene;
    const fs::path path = writeZip("Theme", theme());
    Object& host = Object::create("Host", &scene.scene.root());
    // Serves here only as a component that can run the routine.
    auto& component = host.addComponent<EventProbe>();
    Object* created = nullptr;
    std::string failure;
    // The lambda captures nothing and gets everything as parameters. Those are copied into the
    // coroutine's own frame, while captures would live in the lambda object, which is gone after
    // this statement although the routine is still waiting. The pointers refer to locals of the
    // test, which outlast the stepping loop.
    component.startRoutine(
        [](fs::path file, Object* parent, Object** out, std::string* error) -> Routine {
            auto open = AssetBundle::LoadFromFileAsync(file);
            co_await open;
            // A failed open resumes the routine as well, so the bundle must be tested before use;
            // the error is passed out to end the loop below.
            if (!open->bundle()) {
                *error = open->error();
                co_return;
            }
            auto load = open->bundle()->LoadAssetAsync("Theme");
            co_await load;
            *out = &load->asset()->instantiate(parent);
            // Comes after the object is created, and with false so that the object survives the
            // release.
            open->bundle()->Unload(false);
        }(path, &host, &created, &failure));
    // Ends on success, on a reported failure or after about 10 s, whichever comes first.
    for (int i = 0; i < 2000 && created == nullptr && failure.empty(); ++i) {
        scene.frame();
        ::usleep(5000);
    }
    ASSERT_NE(created, nullptr) << failure;
    EXPECT_EQ(created->parent(), &host);
}

}  // namespace
}  // namespace eng::testing
