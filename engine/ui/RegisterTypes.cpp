#include "engine/ui/RegisterTypes.h"

#include "engine/core/Registry.h"
#include "engine/render/Graphic.h"
#include "engine/render/Material.h"
#include "engine/render/RegisterTypes.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/ImageEffect.h"
#include "engine/ui/Mask.h"
#include "engine/ui/ObjectSwitch.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RecycledListCell.h"
#include "engine/ui/Rotator.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/UiFieldCodecs.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace eng::ui {
namespace {

void registerGraphics(Registry& r) {
    r.add<Image>("Image")
        .inherits<render::Graphic>()
        .field("sprite", &Image::sprite)
        .property("texture", &Image::setTexture)
        .field("type", &Image::type)
        .field("fillMethod", &Image::fillMethod)
        .field("fillOrigin", &Image::fillOrigin)
        .field("fillAmount", &Image::fillAmount)
        .field("fillClockwise", &Image::fillClockwise)
        .field("preserveAspect", &Image::preserveAspect)
        .field("cropToFill", &Image::cropToFill)
        .field("cornerRadius", &Image::cornerRadius);
    r.add<RawImage>("RawImage")
        .inherits<render::Graphic>()
        .field("texture", &RawImage::texture)
        .field("uvRect", &RawImage::uvRect)
        .field("preserveAspect", &RawImage::preserveAspect);
    r.add<Text>("Text")
        .inherits<render::Graphic>()
        .field("text", &Text::text)
        .field("font", &Text::font)
        .field("fontSize", &Text::fontSize)
        .field("fontStyle", &Text::fontStyle)
        .field("alignment", &Text::alignment)
        .field("horizontalOverflow", &Text::horizontalOverflow)
        .field("verticalOverflow", &Text::verticalOverflow)
        .field("lineSpacing", &Text::lineSpacing)
        .field("richText", &Text::richText)
        .field("outlineColor", &Text::outlineColor)
        .field("outlineWidth", &Text::outlineWidth);
    r.add<ImageEffect>("ImageEffect")
        .field("effectMode", &ImageEffect::effectMode)
        .field("effectFactor", &ImageEffect::effectFactor)
        .field("colorMode", &ImageEffect::colorMode)
        .field("effectColor", &ImageEffect::effectColor)
        .field("colorFactor", &ImageEffect::colorFactor)
        .field("blurMode", &ImageEffect::blurMode)
        .field("blurFactor", &ImageEffect::blurFactor);
}

void registerStructure(Registry& r) {
    r.add<Canvas>("Canvas")
        .field("renderMode", &Canvas::renderMode)
        .field("referenceResolution", &Canvas::referenceResolution)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
    r.add<CanvasGroup>("CanvasGroup")
        .field("alpha", &CanvasGroup::alpha)
        .field("interactable", &CanvasGroup::interactable)
        .field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
    r.add<Mask>("Mask").field("showMaskGraphic", &Mask::showMaskGraphic);
    r.add<ObjectSwitch>("ObjectSwitch")
        .field("target", &ObjectSwitch::target)
        .method("show", &ObjectSwitch::show)
        .method("hide", &ObjectSwitch::hide)
        .method("toggle", &ObjectSwitch::toggle);
    r.add<Rotator>("Rotator").field("degreesPerSecond", &Rotator::degreesPerSecond);
    r.add<EventSystem>("EventSystem")
        .field("dragThreshold", &EventSystem::dragThreshold)
        .field("multiClickTime", &EventSystem::multiClickTime)
        .field("eventCamera", &EventSystem::eventCamera)
        .field("raycastRoot", &EventSystem::raycastRoot);
    r.add<LayoutGroup>("LayoutGroup")
        .field("padding", &LayoutGroup::padding)
        .field("childAlignment", &LayoutGroup::childAlignment);
    r.add<AxisLayoutGroup>("AxisLayoutGroup")
        .inherits<LayoutGroup>()
        .field("spacing", &AxisLayoutGroup::spacing)
        .field("childControlWidth", &AxisLayoutGroup::childControlWidth)
        .field("childControlHeight", &AxisLayoutGroup::childControlHeight)
        .field("childForceExpandWidth", &AxisLayoutGroup::childForceExpandWidth)
        .field("childForceExpandHeight", &AxisLayoutGroup::childForceExpandHeight);
    r.add<HorizontalLayoutGroup>("HorizontalLayoutGroup").inherits<AxisLayoutGroup>();
    r.add<VerticalLayoutGroup>("VerticalLayoutGroup").inherits<AxisLayoutGroup>();
    r.add<GridLayoutGroup>("GridLayoutGroup")
        .inherits<LayoutGroup>()
        .field("cellSize", &GridLayoutGroup::cellSize)
        .field("spacing", &GridLayoutGroup::spacing)
        .field("constraintCount", &GridLayoutGroup::constraintCount);
}

void registerControls(Registry& r) {
    r.add<Selectable>("Selectable")
        .field("interactable", &Selectable::interactable)
        .field("transition", &Selectable::transition)
        .field("targetGraphic", &Selectable::targetGraphic)
        .field("colors", &Selectable::colors);
    r.add<Button>("Button")
        .inherits<Selectable>()
        .field("onClick", &Button::onClick)
        .method("press", &Button::press);
    r.add<ToggleGroup>("ToggleGroup").field("allowSwitchOff", &ToggleGroup::allowSwitchOff);
    r.add<Toggle>("Toggle")
        .inherits<Selectable>()
        .property("isOn", &Toggle::setInitialIsOn)
        .property("group", &Toggle::setGroupRef)
        .field("graphic", &Toggle::graphic)
        .field("onValueChanged", &Toggle::onValueChanged)
        .method("setIsOn", &Toggle::setIsOn);
    r.add<Slider>("Slider")
        .inherits<Selectable>()
        .field("fillRect", &Slider::fillRect)
        .field("handleRect", &Slider::handleRect)
        .field("direction", &Slider::direction)
        .field("wholeNumbers", &Slider::wholeNumbers)
        .property("minValue", &Slider::setMinValue)
        .property("maxValue", &Slider::setMaxValue)
        .property("value", &Slider::setValueWithoutNotify)
        .field("onValueChanged", &Slider::onValueChanged)
        .field("onPointerDown", &Slider::onPointerDown)
        .field("onPointerUp", &Slider::onPointerUp)
        .method("setValue", &Slider::setValue);
    r.add<ScrollRect>("ScrollRect")
        .field("content", &ScrollRect::content)
        .field("viewport", &ScrollRect::viewport)
        .field("horizontal", &ScrollRect::horizontal)
        .field("vertical", &ScrollRect::vertical)
        .field("movementType", &ScrollRect::movementType)
        .field("elasticity", &ScrollRect::elasticity)
        .field("inertia", &ScrollRect::inertia)
        .field("decelerationRate", &ScrollRect::decelerationRate)
        .field("scrollSensitivity", &ScrollRect::scrollSensitivity)
        .field("onValueChanged", &ScrollRect::onValueChanged)
        .method("stopMovement", &ScrollRect::stopMovement);
    r.add<InputField>("InputField")
        .inherits<Selectable>()
        .field("textComponent", &InputField::textComponent)
        .field("placeholder", &InputField::placeholder)
        .property("text", &InputField::setInitialText)
        .property("characterLimit", &InputField::setCharacterLimit)
        .field("lineType", &InputField::lineType)
        .field("readOnly", &InputField::readOnly)
        .field("clearOnEscape", &InputField::clearOnEscape)
        .field("caretBlinkRate", &InputField::caretBlinkRate)
        .field("caretColor", &InputField::caretColor)
        .field("selectionColor", &InputField::selectionColor)
        .field("onValueChanged", &InputField::onValueChanged)
        .field("onEndEdit", &InputField::onEndEdit)
        .field("onSubmit", &InputField::onSubmit)
        .field("onCharacterLimitReached", &InputField::onCharacterLimitReached)
        .method("activateInputField", &InputField::activateInputField)
        .method("deactivateInputField", &InputField::deactivateInputField);
    r.add<RecycledListView>("RecycledListView")
        .field("scrollDirection", &RecycledListView::scrollDirection)
        .field("spacing", &RecycledListView::spacing)
        .field("paddingStart", &RecycledListView::paddingStart)
        .field("paddingEnd", &RecycledListView::paddingEnd)
        .field("lookAhead", &RecycledListView::lookAhead);
    r.add<RecycledListCell>("RecycledListCell")
        .field("cellIdentifier", &RecycledListCell::cellIdentifier);
}

}  // namespace

void registerTypes() {
    render::registerTypes();
    Registry& r = Registry::instance();
    registerGraphics(r);
    registerStructure(r);
    registerControls(r);
}

}  // namespace eng::ui
