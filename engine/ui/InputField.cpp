#include "engine/ui/InputField.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Input.h"
#include "engine/ui/Text.h"

namespace eng::ui {
namespace {

bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// The longest prefix of utf8 holding at most `limit` code points.
std::size_t prefixBytes(std::string_view utf8, int limit) {
    int count = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if (!isContinuation(static_cast<unsigned char>(utf8[i]))) {
            if (count == limit) {
                return i;
            }
            ++count;
        }
    }
    return utf8.size();
}

// Drops control characters (newlines unless allowed); typed text arrives from outside.
std::string cleaned(std::string_view typed, bool allowNewlines) {
    std::string out;
    out.reserve(typed.size());
    for (char ch : typed) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x20 || (allowNewlines && c == '\n')) {
            if (c != 0x7F) {
                out.push_back(ch);
            }
        }
    }
    return out;
}

}  // namespace

int InputField::characterCount(std::string_view utf8) {
    return static_cast<int>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return !isContinuation(static_cast<unsigned char>(c));
    }));
}

void InputField::setText(std::string_view value) {
    const std::string before = text_;
    setTextWithoutNotify(value);
    if (text_ != before) {
        onValueChanged.invoke(text_);
    }
}

void InputField::setTextWithoutNotify(std::string_view value) {
    std::string v = cleaned(value, lineType == LineType::MultiLine);
    if (characterLimit_ > 0) {
        v.resize(prefixBytes(v, characterLimit_));
    }
    text_ = std::move(v);
    caret_ = std::min(caret_, static_cast<int>(text_.size()));
    anchor_ = std::min(anchor_, static_cast<int>(text_.size()));
    refreshDisplay();
}

void InputField::setCharacterLimit(int limit) {
    characterLimit_ = std::max(0, limit);
    if (characterLimit_ > 0 && characterCount(text_) > characterLimit_) {
        setText(text_);
    }
}

void InputField::setCaretPosition(int byteOffset) {
    caret_ = anchor_ = std::clamp(byteOffset, 0, static_cast<int>(text_.size()));
    blinkStart_ = Time::unscaledTime();
    refreshDisplay();
}

void InputField::selectAll() {
    anchor_ = 0;
    caret_ = static_cast<int>(text_.size());
    refreshDisplay();
}

void InputField::activateInputField() {
    if (focused_ || !isInteractable()) {
        return;
    }
    focused_ = true;
    ++focusedCount_;
    selectAll();  // a tap into a filled field selects it, as phones do
    blinkStart_ = Time::unscaledTime();
    refreshDisplay();
}

void InputField::deactivateInputField() {
    if (!focused_) {
        return;
    }
    focused_ = false;
    --focusedCount_;
    anchor_ = caret_;
    refreshDisplay();
    onEndEdit.invoke(text_);
}

void InputField::OnEnable() {
    Selectable::OnEnable();
    refreshDisplay();
}

void InputField::OnDisable() {
    if (focused_) {
        deactivateInputField();
    }
    Selectable::OnDisable();
}

void InputField::OnSelect(BaseEventData& data) {
    Selectable::OnSelect(data);
    activateInputField();
}

void InputField::OnDeselect(BaseEventData& data) {
    Selectable::OnDeselect(data);
    deactivateInputField();
}

void InputField::OnPointerClick(PointerEventData& data) {
    if (!focused_) {
        if (EventSystem* system = data.eventSystem) {
            system->setSelectedGameObject(&gameObject());
        } else {
            activateInputField();
        }
    }
}

void InputField::Update() {
    Selectable::Update();
    if (!focused_) {
        return;
    }
    if (!isInteractable()) {
        deactivateInputField();
        return;
    }
    handleKeys();
    if (focused_ && !readOnly && !Input::inputString().empty()) {
        insert(Input::inputString());
    }
    refreshDisplay();
}

void InputField::handleKeys() {
    const bool shift = Input::GetKey(Key::LeftShift) || Input::GetKey(Key::RightShift);
    const bool control = Input::GetKey(Key::LeftControl) || Input::GetKey(Key::RightControl);
    const auto moveCaret = [&](int to) {
        caret_ = to;
        if (!shift) {
            anchor_ = caret_;
        }
        blinkStart_ = Time::unscaledTime();
    };
    if (control && Input::GetKeyDown(Key::V) && !readOnly) {
        if (const std::string pasted = Input::clipboardText(); !pasted.empty()) {
            Input::consumeKeyDown(Key::V);  // pasted once, whoever else listens for it
            insert(pasted);
        }
    }
    if (control && Input::GetKeyDown(Key::A)) {
        selectAll();
    }
    if (Input::GetKeyDown(Key::LeftArrow)) {
        moveCaret(!shift && anchor_ != caret_ ? std::min(anchor_, caret_)
                                              : previousBoundary(caret_));
    }
    if (Input::GetKeyDown(Key::RightArrow)) {
        moveCaret(!shift && anchor_ != caret_ ? std::max(anchor_, caret_) : nextBoundary(caret_));
    }
    if (Input::GetKeyDown(Key::Home)) {
        moveCaret(0);
    }
    if (Input::GetKeyDown(Key::End)) {
        moveCaret(static_cast<int>(text_.size()));
    }
    if (!readOnly && Input::GetKeyDown(Key::Backspace)) {
        if (anchor_ == caret_) {
            anchor_ = previousBoundary(caret_);
        }
        deleteSelection();
        changed(true);
    }
    if (!readOnly && Input::GetKeyDown(Key::Delete)) {
        if (anchor_ == caret_) {
            anchor_ = nextBoundary(caret_);
        }
        deleteSelection();
        changed(true);
    }
    const bool enter = Input::GetKeyDown(Key::Return) || Input::GetKeyDown(Key::KeypadEnter);
    if (enter && lineType == LineType::MultiLine && !readOnly) {
        insert("\n");
    } else if (enter || Input::GetKeyDown(Key::Escape)) {
        // The key ends the editing and nothing else: no dialog confirms, no screen goes back.
        const bool escape = Input::GetKeyDown(Key::Escape) && !enter;
        Input::consumeKeyDown(Key::Escape);
        Input::consumeKeyDown(Key::Return);
        Input::consumeKeyDown(Key::KeypadEnter);
        if (escape && clearOnEscape && !readOnly && !text_.empty()) {
            setText("");
        }
        EventSystem* system = EventSystem::current();
        if (system != nullptr && system->selectedGameObject() == &gameObject()) {
            system->setSelectedGameObject(nullptr);
        } else {
            deactivateInputField();
        }
        if (enter) {
            onSubmit.invoke(text_);
        }
    }
}

void InputField::deleteSelection() {
    const int from = std::min(anchor_, caret_);
    const int to = std::max(anchor_, caret_);
    text_.erase(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
    caret_ = anchor_ = from;
}

void InputField::insert(std::string_view typed) {
    std::string addition = cleaned(typed, lineType == LineType::MultiLine);
    if (addition.empty()) {
        return;
    }
    const std::string before = text_;
    deleteSelection();
    bool stoppedByLimit = false;
    if (characterLimit_ > 0) {
        const int room = characterLimit_ - characterCount(text_);
        const std::size_t fits = prefixBytes(addition, std::max(0, room));
        stoppedByLimit = fits < addition.size();
        addition.resize(fits);
    }
    text_.insert(static_cast<std::size_t>(caret_), addition);
    caret_ += static_cast<int>(addition.size());
    anchor_ = caret_;
    blinkStart_ = Time::unscaledTime();
    if (text_ != before) {
        changed(true);
    }
    if (stoppedByLimit) {
        onCharacterLimitReached.invoke(characterLimit_);
    }
}

void InputField::changed(bool notify) {
    refreshDisplay();
    if (notify) {
        onValueChanged.invoke(text_);
    }
}

int InputField::previousBoundary(int index) const {
    int i = std::clamp(index, 0, static_cast<int>(text_.size()));
    if (i == 0) {
        return 0;
    }
    --i;
    while (i > 0 &&
           isContinuation(static_cast<unsigned char>(text_[static_cast<std::size_t>(i)]))) {
        --i;
    }
    return i;
}

int InputField::nextBoundary(int index) const {
    const int size = static_cast<int>(text_.size());
    int i = std::clamp(index, 0, size);
    if (i == size) {
        return size;
    }
    ++i;
    while (i < size &&
           isContinuation(static_cast<unsigned char>(text_[static_cast<std::size_t>(i)]))) {
        ++i;
    }
    return i;
}

void InputField::scrollToCaret(Text& text) const {
    const Rect own = text.rectTransform().rect();
    const float visible = own.width();
    const float caretWidth = text.caret.width;
    // Positions along the unscrolled line, from the rect's left edge.
    const float caretX = text.caretRect(caret_).center().x + text.horizontalScroll - own.min.x;
    const float lineWidth = text.preferredWidth() + caretWidth;
    float scroll = text.horizontalScroll;
    if (caretX - scroll > visible - caretWidth) {
        scroll = caretX - visible + caretWidth;
    }
    if (caretX - scroll < 0.0f) {
        scroll = caretX;
    }
    // No blank space after the end of the text while there is text hidden on the left.
    scroll = std::clamp(scroll, 0.0f, std::max(0.0f, lineWidth - visible));
    text.horizontalScroll = scroll;
}

void InputField::refreshDisplay() {
    if (Text* t = textComponent.get()) {
        t->text.assign(text_);
        t->caret.visible = focused_;
        t->caret.index = caret_;
        t->caret.selectionStart = anchor_;
        t->caret.selectionEnd = caret_;
        t->caret.color = caretColor;
        t->caret.selectionColor = selectionColor;
        const float elapsed = Time::unscaledTime() - blinkStart_;
        t->caret.blinkOn =
            caretBlinkRate <= 0.0f || std::fmod(elapsed * caretBlinkRate, 1.0f) < 0.5f;
        if (lineType == LineType::SingleLine) {
            t->horizontalOverflow = Text::HorizontalOverflow::Overflow;
            scrollToCaret(*t);
        }
    }
    if (render::Graphic* p = placeholder.get()) {
        p->setEnabled(text_.empty());
    }
}

}  // namespace eng::ui
