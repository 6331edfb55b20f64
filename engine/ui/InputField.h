#pragma once

#include <string>
#include <string_view>

#include "engine/core/Ref.h"
#include "engine/render/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace eng::ui {

class Text;

// A one-line (or multi-line) text entry. Selecting it (a tap) starts editing: the caret blinks,
// typed text (Input::inputString) is inserted at the caret, replacing a selection, up to
// characterLimit characters (0: no limit). Backspace, Delete, arrows (with Shift to select),
// Home, End and Ctrl+A work as usual; Return (single line) or Escape (the phone's Back key,
// which closes the keyboard and keeps the text) end editing, as does selecting anything else.
// onValueChanged reports every change of the text, onEndEdit the text when editing ends, onSubmit
// the text when Return ends editing of a single-line field (a form sends on it), and
// onCharacterLimitReached the limit whenever it stops typed text (so the field can say why).
// The placeholder shows while the text is empty. A single-line field keeps its text on one line
// and scrolls it sideways inside the text's rect so the caret stays in view.
class InputField : public Selectable, public IPointerClickHandler {
  public:
    enum class LineType { SingleLine, MultiLine };

    Ref<Text> textComponent;
    Ref<render::Graphic> placeholder;
    LineType lineType = LineType::SingleLine;
    bool readOnly = false;
    // Escape empties a filled field as it ends editing (a search field: the search is left).
    bool clearOnEscape = false;
    float caretBlinkRate = 0.85f;
    Color caretColor{0.2f, 0.2f, 0.2f, 1.0f};
    Color selectionColor{0.66f, 0.81f, 1.0f, 0.75f};
    UIEvent<std::string> onValueChanged;
    UIEvent<std::string> onEndEdit;
    UIEvent<std::string> onSubmit;
    UIEvent<int> onCharacterLimitReached;

    const std::string& text() const { return text_; }
    // Replaces the text (cut to the limit) and reports the change.
    void setText(std::string_view value);
    void setTextWithoutNotify(std::string_view value);
    // Scene field: the text before the field is live (no callback).
    void setInitialText(std::string value) { setTextWithoutNotify(value); }

    int characterLimit() const { return characterLimit_; }
    void setCharacterLimit(int limit);

    bool isFocused() const { return focused_; }
    // Some field is being edited: keys that mean something else elsewhere (Space, Enter) are
    // typing now.
    static bool anyFocused() { return focusedCount_ > 0; }
    // Byte offsets into text(); the selection runs between anchor and caret.
    int caretPosition() const { return caret_; }
    int selectionAnchor() const { return anchor_; }
    void setCaretPosition(int byteOffset);
    void selectAll();
    // Starts and ends editing from code (selecting through the event system does the same).
    void activateInputField();
    void deactivateInputField();

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnSelect(BaseEventData& data) override;
    void OnDeselect(BaseEventData& data) override;
    void OnPointerClick(PointerEventData& data) override;

    // Code points in a UTF-8 text.
    static int characterCount(std::string_view utf8);

  private:
    void insert(std::string_view typed);
    void deleteSelection();
    void handleKeys();
    void changed(bool notify);
    void refreshDisplay();
    void scrollToCaret(Text& text) const;
    int previousBoundary(int index) const;
    int nextBoundary(int index) const;

    std::string text_;
    int characterLimit_ = 0;
    bool focused_ = false;
    static inline int focusedCount_ = 0;
    int caret_ = 0;
    int anchor_ = 0;
    float blinkStart_ = 0.0f;
};

}  // namespace eng::ui
