/*
 * Drives the desktop's photo picker as a user would, with taps, keys, typed text and dropped
 * files, against a Pictures folder built on disk. The fixture points XDG_PICTURES_DIR at that
 * folder, starts a pick and runs frames until the background search ends; taps then go through the
 * event system, and what the picker answers is collected in a list. An empty string in that list
 * means the pick was cancelled. A pick has to end before the next can start, so tests that open
 * the gallery again first answer or cancel the one before. The last test checks separately how the
 * Pictures folder itself is found.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/Paths.h"
#include "engine/platform/desktop/DesktopGalleryPicker.h"
#include "engine/render/ImageCodec.h"
#include "engine/ui/GalleryScreen.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiTestScene.h"

namespace eng::platform {
namespace {

namespace fs = std::filesystem;
using ui::GalleryScreen;
using ui::Input;

// An environment variable set for one test and restored after it.
class ScopedEnv {
  public:
    // No value unsets the variable. The old value is copied first, since setenv may invalidate the
    // pointer from getenv. Being optional, it tells a variable set to an empty string from one
    // that was not set, and the destructor restores either.
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
    }
    ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

// Process id and clock ticks keep folders of parallel and repeated runs apart. The caller removes
// the folder.
fs::path scratchFolder(const std::string& what) {
    const fs::path p =
        fs::temp_directory_path() /
        ("zorvik-gallery-" + what + "-" + std::to_string(::getpid()) + "-" +
         std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(p);
    return p;
}

// Missing parent folders are made on the way, so callers can name a file several levels down. The
// temporary stream is closed on return, so the bytes are on file for whoever reads next.
void writeBytes(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> smallPicture(Color colour, render::ImageFormat format) {
    auto t = render::Texture::create(24, 16);
    t->fill(colour);
    return render::ImageCodec::encode(*t, format);
}

// A Pictures folder: photos of different ages in the folder itself and in two sub-folders, plus
// things that are not photos (a text file named like one, a hidden folder's photo).
struct PicturesFolder {
    // The root has to be declared first: members are initialised in this order and the paths below
    // are built from it.
    fs::path root = scratchFolder("pictures");
    fs::path oldest = root / "beach.png";
    fs::path tripsOld = root / "Trips" / "day1.jpg";
    fs::path tripsNew = root / "Trips" / "day2";  // no extension: told by content
    fs::path pet = root / "Pets" / "Cats" / "tom.png";

    PicturesFolder() {
        const auto now = fs::file_time_type::clock::now();
        // Ages in seconds, so the largest is the oldest. Newest first therefore gives day2 (100),
        // tom.png (200), day1.jpg (300), beach.png (400), an order that follows neither the names
        // nor the folders.
        const std::pair<fs::path, int> ages[] = {
            {oldest, 400}, {tripsOld, 300}, {pet, 200}, {tripsNew, 100}};
        for (const auto& [file, age] : ages) {
            writeBytes(file, smallPicture({1, 0, 0}, file.extension() == ".jpg"
                                                         ? render::ImageFormat::Jpeg
                                                         : render::ImageFormat::Png));
            // Set after the write, which would otherwise leave the present time on the file. All
            // ages count from the same now, so the gaps between them are exact.
            fs::last_write_time(file, now - std::chrono::seconds(age));
        }
        // These two keep their fresh times, so if either were taken for a photo it would show up
        // at the front of the list.
        writeBytes(root / "Trips" / "notes.jpg", {'t', 'e', 'x', 't'});
        writeBytes(root / ".thumbnails" / "x.png",
                   smallPicture({0, 1, 0}, render::ImageFormat::Png));
    }
    ~PicturesFolder() { fs::remove_all(root); }
};

class GalleryPickerTest : public ::testing::Test {
  protected:
    void open(const fs::path& pictures) {
        // Set before the pick starts so that this folder is the one searched. On a second open,
        // emplace first destroys the earlier object, which restores the variable, so the value
        // saved is again the one from before the test.
        env.emplace("XDG_PICTURES_DIR", pictures.string());
        picker.pickImage({"Select a image", "image/*", -1},
                         [this](const std::string& path) { answers.push_back(path); });
        ui.frame();
        // The folder is walked off the main thread; the screen fills in a few frames.
        for (int i = 0; i < 400 && picker.screen() != nullptr && picker.screen()->searching();
             ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            ui.frame();
        }
    }
    GalleryScreen& screen() {
        GalleryScreen* s = picker.screen();
        EXPECT_NE(s, nullptr);
        return *s;
    }
    // A tap through the event system at the middle of an object.
    void tap(const Object& object) {
        const RectTransform& r = object.rectTransform();
        const Vector2 middle = r.localToWorld().apply(r.rect().center());
        Input::pointerDown(0, middle);
        Input::pointerUp(0, middle);
        ui.events->process();
        ui.frame();
    }
    // Looks directly under the screen first, then in the two bars; the first match is kept.
    Object& named(const char* name) {
        Object* o = screen().gameObject().find(std::string("Screen/") + name);
        if (o == nullptr) {
            for (const char* bar : {"TitleBar/", "PathBar/"}) {
                o = o != nullptr ? o
                                 : screen().gameObject().find(std::string("Screen/") + bar + name);
            }
        }
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }

    // The order of these members matters, as they are destroyed from the last to the first: the
    // picker goes before the scene it asks for and before the list its callback writes to.
    std::vector<std::string> answers;
    ui::testing::UiTestScene ui;
    std::optional<ScopedEnv> env;
    DesktopGalleryPicker picker{[this] { return &ui.scene.root(); }};
};

TEST_F(GalleryPickerTest, ListsNewestFirstAndByFolderChip) {
    PicturesFolder pictures;
    open(pictures.root);
    ASSERT_TRUE(picker.isBusy());
    using Paths = std::vector<fs::path>;
    EXPECT_EQ(screen().shownPaths(),
              (Paths{pictures.tripsNew, pictures.pet, pictures.tripsOld, pictures.oldest}));
    struct Case {
        std::string chip;
        Paths shown;
    };
    // The chips are named by the path relative to the Pictures folder, and the empty name stands
    // for all photos. It comes last to show that the whole list returns after a filter.
    const Case cases[] = {
        {"Trips", {pictures.tripsNew, pictures.tripsOld}},
        {"Pets/Cats", {pictures.pet}},
        {"", {pictures.tripsNew, pictures.pet, pictures.tripsOld, pictures.oldest}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chip);
        Object* chip = screen().chip(c.chip);
        ASSERT_NE(chip, nullptr);
        tap(*chip);
        EXPECT_EQ(screen().shownFolder(), c.chip);
        EXPECT_EQ(screen().shownPaths(), c.shown);
        ASSERT_NE(screen().tile(0), nullptr);
    }
    EXPECT_EQ(screen().chip("Pets"), nullptr);  // only folders that hold photos themselves
    EXPECT_TRUE(answers.empty());
}

TEST_F(GalleryPickerTest, TappedThumbnailAnswersWithItsPathAndClosesTheScreen) {
    PicturesFolder pictures;
    open(pictures.root);
    // Index 1 is the second newest photo, tom.png, two folders down.
    Object* second = screen().tile(1);
    ASSERT_NE(second, nullptr);
    // The thumbnails arrive from the decode workers within a few frames.
    auto* image = second->getComponent<ui::Image>();
    // Frames must keep running for a finished thumbnail to reach its image; the wait is at most
    // 400 times 5 ms, two seconds.
    for (int i = 0; i < 400 && !image->texture(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ui.frame();
    }
    ASSERT_NE(image->texture(), nullptr);
    EXPECT_LE(std::max(image->texture()->width(), image->texture()->height()),
              GalleryScreen::kThumbnailSize);
    tap(*second);
    EXPECT_EQ(answers, std::vector<std::string>{pictures.pet.string()});
    EXPECT_FALSE(picker.isBusy());
    EXPECT_EQ(ui.scene.findByName("galleryPicker"), nullptr);  // gone at the end of the frame
}

TEST_F(GalleryPickerTest, EmptyStateSaysWhereItLooked) {
    const fs::path empty = scratchFolder("empty");
    const fs::path missing = empty / "not-here";
    // A folder with nothing in it and one that does not exist must look the same to the user.
    for (const fs::path& folder : {empty, missing}) {
        SCOPED_TRACE(folder.string());
        open(folder);
        Object& state = named("galleryEmpty");
        EXPECT_TRUE(state.activeInHierarchy());
        EXPECT_EQ(state.getComponent<ui::Text>()->text, "No photos in " + folder.string());
        EXPECT_TRUE(screen().shownPaths().empty());
        // Without this the pick would stay open and the next open would be ignored.
        screen().cancel();
        ui.frame();
    }
    fs::remove_all(empty);
    PicturesFolder pictures;
    open(pictures.root);
    // The object is still found when there are photos, but hidden.
    EXPECT_FALSE(named("galleryEmpty").activeInHierarchy());
}

TEST_F(GalleryPickerTest, TypedPathIsPickedAndAMissingOneIsExplained) {
    PicturesFolder pictures;
    const fs::path elsewhere = scratchFolder("elsewhere");
    // The bytes are PNG in spite of the name, so the pick cannot depend on the extension matching
    // the content.
    const fs::path photo = elsewhere / "my photo.webp";
    writeBytes(photo, smallPicture({0, 0, 1}, render::ImageFormat::Png));
    open(pictures.root);
    // Looked up at each use, because the second open below builds a new screen with a new field.
    auto field = [&] { return named("galleryPath").getComponent<ui::InputField>(); };
    // The tap gives the field the focus, which the typed text needs to arrive there. Clearing
    // comes after it, so an empty text just focuses and empties the field.
    auto type = [&](const std::string& text) {
        tap(field()->gameObject());
        field()->setText("");
        Input::text(text);
        ui.frame();
    };
    type((elsewhere / "nothing.png").string());
    tap(named("galleryOpen"));
    // A wrong path leaves the pick open, so the user can correct it.
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(picker.isBusy());
    EXPECT_EQ(screen().statusText(), "No file at " + (elsewhere / "nothing.png").string());

    type("  \"" + photo.string() + "\" ");  // typed with quotes and spaces
    tap(named("galleryOpen"));
    EXPECT_EQ(answers, std::vector<std::string>{photo.string()});

    // Pasted with Ctrl+V (a copied path often ends in a line break) and confirmed with Return.
    picker.setClipboardReader([&] { return "file://" + photo.string() + "\n"; });
    open(pictures.root);
    type("");
    // Control has to be down before V, and both stay down through the frame that handles them, or
    // V would not count as a paste.
    Input::keyDown(ui::Key::LeftControl);
    Input::keyDown(ui::Key::V);
    ui.frame();
    Input::keyUp(ui::Key::V);
    Input::keyUp(ui::Key::LeftControl);
    EXPECT_EQ(field()->text(), "file://" + photo.string());
    Input::keyDown(ui::Key::Return);
    ui.frame();
    Input::keyUp(ui::Key::Return);
    EXPECT_EQ(answers, (std::vector<std::string>{photo.string(), photo.string()}));
    EXPECT_FALSE(picker.isBusy());
    fs::remove_all(elsewhere);
}

TEST_F(GalleryPickerTest, CancelAndBackKeyAnswerEmpty) {
    PicturesFolder pictures;
    open(pictures.root);
    tap(named("galleryCancel"));
    EXPECT_EQ(answers, std::vector<std::string>{""});
    EXPECT_FALSE(picker.isBusy());

    open(pictures.root);
    EXPECT_TRUE(picker.isBusy());
    Input::keyDown(ui::Key::Escape);
    ui.frame();
    Input::keyUp(ui::Key::Escape);
    EXPECT_EQ(answers, (std::vector<std::string>{"", ""}));
    EXPECT_FALSE(picker.isBusy());

    open(pictures.root);
    EXPECT_TRUE(picker.cancelOpenPick());  // the window's Back key
    // The first call reports that it ended a pick, the second that there was none. The second adds
    // no answer either: three picks, three answers.
    EXPECT_FALSE(picker.cancelOpenPick());
    EXPECT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers.back(), "");
}

TEST_F(GalleryPickerTest, SecondPickWhileOpenIsIgnored) {
    PicturesFolder pictures;
    open(pictures.root);
    bool secondAnswered = false;
    // The second request is dropped and not queued: its callback is not called even after the
    // first pick has its answer.
    picker.pickImage({"again", "image/*", -1}, [&](const std::string&) { secondAnswered = true; });
    EXPECT_TRUE(picker.isBusy());
    ASSERT_NE(screen().tile(0), nullptr);
    tap(*screen().tile(0));
    EXPECT_EQ(answers, std::vector<std::string>{pictures.tripsNew.string()});
    EXPECT_FALSE(secondAnswered);
}

TEST_F(GalleryPickerTest, DroppedFilesAnswerTheOpenPickOrTheNextOne) {
    PicturesFolder pictures;
    open(pictures.root);
    // The file does not have to exist for this: the path is handed on as it came.
    picker.fileDropped("/tmp/dropped-while-open.jpg");
    EXPECT_EQ(answers, std::vector<std::string>{"/tmp/dropped-while-open.jpg"});
    EXPECT_FALSE(picker.isBusy());
    ui.frame();

    // With no pick open the path is kept for the next one.
    picker.fileDropped("/tmp/dropped-before.png");
    open(pictures.root);  // answered at once, without showing the gallery
    EXPECT_EQ(answers.back(), "/tmp/dropped-before.png");
    EXPECT_FALSE(picker.isBusy());
    EXPECT_EQ(picker.screen(), nullptr);
    // The request is recorded even when it is answered without a screen.
    EXPECT_EQ(picker.lastRequest().title, "Select a image");

    open(pictures.root);  // the drop was used up
    EXPECT_TRUE(picker.isBusy());
}

TEST_F(GalleryPickerTest, ScreenTornDownWithItsSceneEndsThePickQuietly) {
    PicturesFolder pictures;
    open(pictures.root);
    // Stands for a scene that goes away under an open pick. The picker must notice that its screen
    // is gone and stop being busy, but it does not call back, not even with the empty answer of a
    // cancel.
    destroyImmediate(screen().gameObject());
    EXPECT_FALSE(picker.isBusy());
    EXPECT_TRUE(answers.empty());
}

TEST(PicturesFolderTest, FromTheEnvironmentThenTheDesktopsFoldersFileThenHome) {
    const fs::path home = scratchFolder("home");
    fs::create_directories(home / ".config");
    // The entry for another folder comes first and must be passed over, and $HOME in the value
    // must be replaced by the home folder.
    std::ofstream(home / ".config" / "user-dirs.dirs")
        << "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
           "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    ScopedEnv homeEnv("HOME", home.string());
    // Unset so that the folders file is looked for in .config under the HOME set above, and not in
    // the developer's own configuration.
    ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
    {
        // The variable wins although the folders file names another folder, and the path is
        // returned without the folder being there.
        ScopedEnv pictures("XDG_PICTURES_DIR", "/srv/photos");
        EXPECT_EQ(Paths::picturesPath(), "/srv/photos");
    }
    ScopedEnv pictures("XDG_PICTURES_DIR", std::nullopt);
    EXPECT_EQ(Paths::picturesPath(), (home / "Bilder").string());
    // With neither the variable nor the file, the fallback is Pictures under HOME, which is not
    // created here either.
    fs::remove(home / ".config" / "user-dirs.dirs");
    EXPECT_EQ(Paths::picturesPath(), (home / "Pictures").string());
    fs::remove_all(home);
}

}  // namespace
}  // namespace eng::platform
