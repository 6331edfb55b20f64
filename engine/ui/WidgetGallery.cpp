#include "engine/ui/WidgetGallery.h"

#include <cmath>
#include <string>

#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RecycledListCell.h"
#include "engine/ui/RecycledListView.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"

namespace eng::ui {
namespace {

const Color kBackground = Color::fromBytes(0xF3, 0xF1, 0xFA);
const Color kAccent = Color::fromBytes(0x6C, 0x4C, 0xE0);
const Color kInk = Color::fromBytes(0x1E, 0x1B, 0x2E);
const Color kMuted = Color::fromBytes(0x7A, 0x76, 0x8C);
const Color kTrack = Color::fromBytes(0xE4, 0xE1, 0xEC);
const Color kCoral = Color::fromBytes(0xFF, 0x8A, 0x65);

// Places an object by its top-left corner inside parent's rect (y measured downwards).
Object& node(Object& parent, const char* name, float x, float y, float w, float h) {
    Object& o = Object::create(name, &parent);
    RectTransform& r = o.rectTransform();
    r.setAnchors({0, 1}, {0, 1});
    r.setSizeDelta({w, h});
    r.setAnchoredPosition({x + w / 2, -(y + h / 2)});
    return o;
}

Image& box(Object& parent, const char* name, float x, float y, float w, float h, Color color,
           float radius = 0.0f) {
    Image& image = node(parent, name, x, y, w, h).addComponent<Image>();
    image.color = color;
    image.cornerRadius = radius;
    image.raycastTarget = false;
    return image;
}

Text& label(Object& parent, const char* name, float x, float y, float w, float h,
            const std::string& content, float size, Color color,
            render::FontStyle style = render::FontStyle::Normal,
            render::TextAnchor alignment = render::TextAnchor::MiddleLeft) {
    Text& text = node(parent, name, x, y, w, h).addComponent<Text>();
    text.text = content;
    text.fontSize = size;
    text.color = color;
    text.fontStyle = style;
    text.alignment = alignment;
    text.raycastTarget = false;
    return text;
}

// A white card with a soft shadow and a small section title.
Object& card(Object& parent, const char* name, float y, float h, const char* title) {
    box(parent, "Shadow", 24, y + 4, 672, h, {0.24f, 0.16f, 0.45f, 0.07f}, 28);
    Object& c = box(parent, name, 24, y, 672, h, Color::white(), 28).gameObject();
    label(c, "Title", 28, 18, 400, 30, title, 20, kMuted, render::FontStyle::Bold);
    return c;
}

std::shared_ptr<render::Texture> sunset(int w, int h) {
    auto t = render::Texture::create(w, h);
    const Color top = Color::fromBytes(0x5B, 0x3C, 0xC4);
    const Color bottom = Color::fromBytes(0xFF, 0xB3, 0x47);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float fx = static_cast<float>(x) / static_cast<float>(w);
            const float fy = static_cast<float>(y) / static_cast<float>(h);
            Color c = Color::lerp(top, bottom, fy * 0.8f + fx * 0.2f);
            const float sun = std::hypot(fx - 0.62f, fy - 0.58f);
            if (sun < 0.16f) {
                c = Color::lerp(Color::fromBytes(0xFF, 0xF1, 0xC1), c,
                                std::max(0.0f, (sun - 0.13f) / 0.03f));
            }
            if (fy > 0.74f + 0.05f * std::sin(fx * 9.0f)) {
                c = Color::lerp(c, Color::fromBytes(0x2B, 0x1D, 0x5C), 0.8f);
            }
            t->setPixel(x, y, c);
        }
    }
    t->apply();
    return t;
}

// A white disc with a soft edge.
std::shared_ptr<render::Texture> disc(int size) {
    auto t = render::Texture::create(size, size);
    const float r = static_cast<float>(size) / 2.0f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float d =
                std::hypot(static_cast<float>(x) + 0.5f - r, static_cast<float>(y) + 0.5f - r);
            t->setPixel(x, y, Color::white().withAlpha(std::clamp(r - d, 0.0f, 1.0f)));
        }
    }
    t->apply();
    return t;
}

// One row of the gallery's list, with the parts that change per row.
class GalleryRow : public RecycledListCell {
  public:
    Image* avatar = nullptr;
    Text* initial = nullptr;
    Text* title = nullptr;
};

// Rows of the gallery's list: an avatar, a title and a caption per row, 1,000 of them.
class GalleryRows : public Component, public RecycledListDataSource {
  public:
    std::shared_ptr<render::Texture> avatar;

    int numberOfCells(RecycledListView&) override { return 1000; }
    float cellSize(RecycledListView&, int) override { return 76.0f; }
    RecycledListCell& cellView(RecycledListView& list, int index) override {
        auto* cell = static_cast<GalleryRow*>(list.dequeueCell("row"));
        if (cell == nullptr) {
            cell = &makeCell();
        }
        static const Color palette[] = {
            Color::fromBytes(0x6C, 0x4C, 0xE0), Color::fromBytes(0xFF, 0x8A, 0x65),
            Color::fromBytes(0x26, 0xA6, 0x9A), Color::fromBytes(0xF0, 0x62, 0x92),
            Color::fromBytes(0x42, 0xA5, 0xF5)};
        cell->avatar->color = palette[index % 5];
        cell->initial->setText(std::to_string(index % 100));
        cell->title->setText("Row " + std::to_string(index + 1));
        return *cell;
    }

  private:
    GalleryRow& makeCell() {
        Object& o = Object::create("Row", &gameObject());
        o.rectTransform().setSizeDelta({0, 76});
        auto& cell = o.addComponent<GalleryRow>();
        cell.cellIdentifier = "row";
        cell.avatar = &box(o, "Avatar", 24, 12, 52, 52, Color::white());
        cell.avatar->setTexture(avatar);
        cell.initial =
            &label(cell.avatar->gameObject(), "Initial", 0, 0, 52, 52, "", 20, Color::white(),
                   render::FontStyle::Bold, render::TextAnchor::MiddleCenter);
        cell.title = &label(o, "Title", 92, 10, 400, 30, "", 24, kInk, render::FontStyle::Bold);
        label(o, "Caption", 92, 40, 460, 26, "Recycled cell \u00b7 reused while you scroll", 18,
              kMuted);
        box(o, "Divider", 92, 75, 532, 1, kTrack);
        return cell;
    }
};

void buildTexts(Object& screen) {
    Object& c = card(screen, "Texts", 176, 214, "TYPE");
    label(c, "Latin", 28, 56, 616, 40, "The quick brown fox jumps over the lazy dog", 26, kInk);
    label(c, "Devanagari", 28, 100, 616, 48, "नमस्ते दुनिया — आपका स्वागत है", 30, kInk);
    label(c, "Arabic", 28, 150, 616, 46, "مرحبا بالعالم", 28, kAccent, render::FontStyle::Normal,
          render::TextAnchor::MiddleRight);
}

void buildImages(Object& screen, const std::shared_ptr<render::Texture>& photo,
                 const std::shared_ptr<render::Texture>& round) {
    Object& c = card(screen, "Images", 408, 222, "IMAGES");
    const float y = 58;
    Image& tinted = box(c, "Tinted", 28, y, 132, 116, Color::white(), 22);
    tinted.setTexture(photo);
    tinted.color = kCoral;

    Object& dial = node(c, "Dial", 188, y, 116, 116);
    Image& ring = box(dial, "Track", 0, 0, 116, 116, kTrack);
    ring.setTexture(round);
    Image& fill = box(dial, "Fill", 0, 0, 116, 116, kAccent);
    fill.setTexture(round);
    fill.type = Image::Type::Filled;
    fill.fillMethod = render::FillMethod::Radial360;
    fill.fillOrigin = 2;
    fill.fillAmount = 0.7f;
    Image& hole = box(dial, "Hole", 18, 18, 80, 80, Color::white());
    hole.setTexture(round);
    label(dial, "Percent", 18, 18, 80, 80, "70%", 22, kInk, render::FontStyle::Bold,
          render::TextAnchor::MiddleCenter);

    Object& bars = node(c, "Bars", 332, y, 132, 116);
    for (int i = 0; i < 4; ++i) {
        const float amounts[] = {0.9f, 0.55f, 0.75f, 0.35f};
        const float bx = 6.0f + 32.0f * static_cast<float>(i);
        box(bars, "Track", bx, 0, 20, 116, kTrack, 10);
        Image& bar = box(bars, "Bar", bx, 0, 20, 116, i % 2 == 0 ? kAccent : kCoral, 10);
        bar.type = Image::Type::Filled;
        bar.fillMethod = render::FillMethod::Vertical;
        bar.fillAmount = amounts[i];
    }

    Image& maskImage = box(c, "Mask", 500, y, 116, 116, Color::white());
    maskImage.setTexture(round);
    maskImage.gameObject().addComponent<Mask>().showMaskGraphic = false;
    box(maskImage.gameObject(), "Photo", -40, -10, 220, 140, Color::white()).setTexture(photo);

    const char* captions[] = {"Tint", "Radial fill", "Vertical fill", "Mask"};
    const float centres[] = {94, 246, 398, 558};
    for (int i = 0; i < 4; ++i) {
        label(c, "Caption", centres[i] - 70, y + 124, 140, 30, captions[i], 18, kMuted,
              render::FontStyle::Normal, render::TextAnchor::MiddleCenter);
    }
}

void buildControls(Object& screen, const std::shared_ptr<render::Texture>& round) {
    Object& c = card(screen, "Controls", 648, 262, "CONTROLS");
    // Segmented control: a toggle group of three.
    Object& segments = box(c, "Segments", 28, 58, 616, 56, kTrack, 28).gameObject();
    ToggleGroup& group = segments.addComponent<ToggleGroup>();
    const char* names[] = {"Day", "Week", "Month"};
    for (int i = 0; i < 3; ++i) {
        Image& hit = box(segments, names[i], 4.0f + 204.0f * static_cast<float>(i), 4, 200, 48,
                         Color::clear(), 24);
        hit.raycastTarget = true;
        Image& pill = box(hit.gameObject(), "Selected", 0, 0, 200, 48, kAccent, 24);
        label(hit.gameObject(), "Label", 0, 0, 200, 48, names[i], 22, kInk, render::FontStyle::Bold,
              render::TextAnchor::MiddleCenter);
        Toggle& toggle = hit.gameObject().addComponent<Toggle>();
        toggle.graphic.reset(&pill);
        toggle.setIsOnWithoutNotify(i == 1);
        toggle.setGroup(&group);
        Text* text = hit.gameObject().find("Label")->getComponent<Text>();
        auto recolour = [text](bool on) { text->color = on ? Color::white() : kInk; };
        recolour(i == 1);
        toggle.onValueChanged.addListener(recolour);
    }

    // Slider with a fill and a round handle.
    label(c, "Volume", 28, 130, 200, 40, "Volume", 22, kInk);
    Object& sliderObject = node(c, "Slider", 160, 134, 484, 32);
    Image& hitArea = sliderObject.addComponent<Image>();
    hitArea.color = Color::clear();
    box(sliderObject, "Track", 0, 12, 484, 8, kTrack, 4);
    Object& fillArea = node(sliderObject, "Fill Area", 0, 12, 484, 8);
    Image& fill = box(fillArea, "Fill", 0, 0, 0, 0, kAccent, 4);
    fill.rectTransform().setSizeDelta({});
    Object& handleArea = node(sliderObject, "Handle Area", 0, 0, 484, 32);
    Image& handle = box(handleArea, "Handle", 0, 0, 32, 32, kAccent);
    handle.setTexture(round);
    handle.rectTransform().setAnchoredPosition({});
    Image& knob = box(handle.gameObject(), "Knob", 7, 7, 18, 18, Color::white());
    knob.setTexture(round);
    Slider& slider = sliderObject.addComponent<Slider>();
    slider.fillRect.reset(&fill.gameObject());
    slider.handleRect.reset(&handle.gameObject());
    slider.targetGraphic.reset(&handle);
    slider.setValue(0.62f);
    handle.rectTransform().setSizeDelta(
        {32, 0});  // as tall as its area, which the slider stretches

    // Text field with a placeholder.
    Image& frame = box(c, "NameField", 28, 186, 616, 56, kTrack, 16);
    Image& inner = box(frame.gameObject(), "Inner", 2, 2, 612, 52, Color::white(), 14);
    inner.raycastTarget = true;
    InputField& field = inner.gameObject().addComponent<InputField>();
    Text& placeholder =
        label(inner.gameObject(), "Placeholder", 18, 0, 580, 52, "Your name", 22, kMuted);
    Text& text = label(inner.gameObject(), "Text", 18, 0, 580, 52, "", 22, kInk);
    field.textComponent.reset(&text);
    field.placeholder.reset(&placeholder);
    field.caretColor = kAccent;
    field.setCharacterLimit(30);
    field.setTextWithoutNotify("");
}

void buildList(Object& screen, const std::shared_ptr<render::Texture>& round) {
    Object& c = card(screen, "List", 928, 328, "RECYCLED LIST \u00b7 1,000 ROWS");
    Object& view = node(c, "Viewport", 0, 54, 672, 262);
    Image& viewImage = view.addComponent<Image>();
    viewImage.color = Color::white();
    view.addComponent<Mask>().showMaskGraphic = false;
    Object& content = Object::create("Content", &view);
    ScrollRect& scroll = view.addComponent<ScrollRect>();
    scroll.horizontal = false;
    scroll.content.reset(&content);
    RecycledListView& list = view.addComponent<RecycledListView>();
    GalleryRows& rows = view.addComponent<GalleryRows>();
    rows.avatar = round;
    list.setDataSource(&rows);
    list.reloadData();
}

}  // namespace

Object& buildWidgetGallery(Object& parent) {
    const bool inCanvas = parent.getComponentInParent<Canvas>() != nullptr;
    Object& root = Object::create("WidgetGallery", &parent);
    RectTransform& r = root.rectTransform();
    if (inCanvas) {
        r.setAnchors({0, 0}, {1, 1});
        r.setSizeDelta({});
        r.setAnchoredPosition({});
    } else {
        root.addComponent<Canvas>();
    }
    // The screen is laid out at the reference size and centred in whatever it is given.
    Object& screen = node(root, "Screen", 0, 0, 720, 1280);
    screen.rectTransform().setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    screen.rectTransform().setAnchoredPosition({});
    Image& background = box(screen, "Background", 0, 0, 720, 1280, kBackground);
    background.raycastTarget = true;

    Image& header = box(screen, "Header", 0, 0, 720, 152, kAccent);
    (void)header;
    label(screen, "Heading", 32, 36, 656, 56, "Widget Gallery", 40, Color::white(),
          render::FontStyle::Bold);
    label(screen, "Subheading", 32, 92, 656, 36, "Every control here is drawn by the engine", 22,
          Color::white().withAlpha(0.8f));

    auto photo = sunset(264, 232);
    auto round = disc(128);
    buildTexts(screen);
    buildImages(screen, photo, round);
    buildControls(screen, round);
    buildList(screen, round);
    return root;
}

}  // namespace eng::ui
