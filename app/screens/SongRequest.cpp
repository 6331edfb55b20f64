/*
 * Checks a five-field form, sends it as one GET and reports the outcome in a toast. submitBtnClick
 * asks firstRefusal for a message; without one it builds the URL, swaps the popups, empties the
 * fields and starts the request coroutine, which waits for the answer. fieldsInTabOrder supplies
 * the single order that listener tokens, Tab movement, the length check and clearing share.
 */
#include "app/screens/SongRequest.h"

#include <chrono>
#include <regex>
#include <string>

#include "app/foundation/Const.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/net/UrlEscape.h"
#include "engine/platform/Services.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Input.h"
#include "engine/ui/InputField.h"
#include "engine/ui/UiFieldCodecs.h"

namespace zorvik {

namespace {

// Empty text counts as blank. Only ASCII white space is recognised, so a non-breaking space counts
// as content.
bool isBlank(std::string_view text) {
    for (const char c : text) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f') {
            return false;
        }
    }
    return true;
}

const std::string& textOf(const eng::Ref<eng::ui::InputField>& field) {
    // Static because a reference to it is returned. An unassigned field thus reads as empty text
    // and fails the blank checks like an unfilled one.
    static const std::string none;
    return field ? field->text() : none;
}

void toast(const char* text) {
    eng::platform::Services::toast().show(text);
}

// No e-mail address is longer (RFC 5321); refusing longer texts up front also keeps the
// backtracking matcher's recursion shallow.
constexpr std::size_t kMaxEmailBytes = 254;

}  // namespace

void SongRequest::Awake() {
    for (std::size_t i = 0; i < fieldsInTabOrder().size(); ++i) {
        if (eng::ui::InputField* field = fieldsInTabOrder()[i]) {
            // Each token is kept at its field's index so that OnDestroy can hand it back to the
            // same field. The popup check ignores a submit that arrives while the form is hidden.
            submitTokens_[i] = field->onSubmit.addListener([this](const std::string&) {
                if (popup && popup->activeInHierarchy()) {
                    submitBtnClick();
                }
            });
        }
    }
}

// The listeners capture this component, so they have to be removed before it goes away.
void SongRequest::OnDestroy() {
    for (std::size_t i = 0; i < fieldsInTabOrder().size(); ++i) {
        if (eng::ui::InputField* field = fieldsInTabOrder()[i]) {
            field->onSubmit.removeListener(submitTokens_[i]);
        }
    }
}

std::array<eng::ui::InputField*, 5> SongRequest::fieldsInTabOrder() const {
    return {userName.get(), userEmailName.get(), userSongName.get(), userSingerName.get(),
            userMovieName.get()};
}

void SongRequest::Update() {
    using eng::ui::Input;
    using eng::ui::Key;
    if (Input::GetKeyDown(Key::Tab)) {
        const bool back = Input::GetKey(Key::LeftShift) || Input::GetKey(Key::RightShift);
        moveFocus(back ? -1 : 1);
    }
}

void SongRequest::moveFocus(int step) {
    const auto fields = fieldsInTabOrder();
    const int count = static_cast<int>(fields.size());
    // Looks for the focused field first; if none has focus, Tab does nothing.
    for (int i = 0; i < count; ++i) {
        if (fields[i] == nullptr || !fields[i]->isFocused()) {
            continue;
        }
        for (int hop = 1; hop < count; ++hop) {
            // Adding count before the second % keeps the index positive, since % of a negative
            // number is negative in C++: Shift+Tab on field 0 gives (-1 % 5 + 5) % 5 = 4. Hops run
            // from 1 to 4, so unset or hidden fields are skipped and the search never comes back
            // to its start.
            eng::ui::InputField* next = fields[((i + step * hop) % count + count) % count];
            if (next != nullptr && next->gameObject().activeInHierarchy()) {
                if (eng::ui::EventSystem* system = eng::ui::EventSystem::current()) {
                    system->setSelectedGameObject(&next->gameObject());
                } else {
                    // With no event system to move the selection, the old field is released by
                    // hand before the new one is activated.
                    fields[i]->deactivateInputField();
                    next->activateInputField();
                }
                return;
            }
        }
        return;
    }
}

bool SongRequest::IsValidEmail(std::string_view email) {
    static const std::regex pattern(
        "^[-!#$%&'*+/0-9=?A-Z^_a-z{|}~](\\.?[-!#$%&'*+/"
        "0-9=?A-Z^_a-z{|}~])*@[a-zA-Z](-?[a-zA-Z0-9])*"
        "(\\.[a-zA-Z](-?[a-zA-Z0-9])*)+$",
        std::regex::ECMAScript);
    if (email.size() > kMaxEmailBytes) {
        return false;
    }
    return std::regex_match(email.begin(), email.end(), pattern);
}

// Returns the message for the first failed check, or nullptr when the form may be sent. The order
// decides which message the user sees when several entries are wrong. Singer and movie may stay
// empty; only their length is checked.
const char* SongRequest::firstRefusal() const {
    if (isBlank(textOf(userSongName))) {
        return kSongMissing;
    }
    if (isBlank(textOf(userName))) {
        return kNameMissing;
    }
    if (isBlank(textOf(userEmailName))) {
        return kEmailMissing;
    }
    if (!IsValidEmail(textOf(userEmailName))) {
        return kEmailInvalid;
    }
    for (const eng::ui::InputField* field : fieldsInTabOrder()) {
        // Counts characters, not bytes; exactly 200 passes. An address of 201 to 254 characters
        // gets through IsValidEmail and is stopped here.
        if (field != nullptr &&
            eng::ui::InputField::characterCount(field->text()) > kMaxFieldCharacters) {
            return kFieldTooLong;
        }
    }
    return nullptr;
}

std::string SongRequest::requestUrl(std::string_view name, std::string_view email,
                                    std::string_view song, std::string_view singer,
                                    std::string_view movie) {
    using eng::net::UrlEscape;
    // Each value is escaped on its own, so an "&" typed in a name such as "A&B" does not end the
    // parameter early.
    return Const::serverUrl + "api.php?song_request&request_name=" + UrlEscape(name) +
           "&request_email=" + UrlEscape(email) + "&request_song_name=" + UrlEscape(song) +
           "&request_singer_name=" + UrlEscape(singer) + "&request_movie_name=" + UrlEscape(movie) +
           "&request_plateform=Android";
}

void SongRequest::submitBtnClick() {
    if (const char* refusal = firstRefusal()) {
        toast(refusal);
        return;
    }
    // Built before the fields are emptied below, as it reads their text.
    const std::string url =
        requestUrl(textOf(userName), textOf(userEmailName), textOf(userSongName),
                   textOf(userSingerName), textOf(userMovieName));
    // Hiding the form also makes the Return listeners ignore further submits.
    if (popup) {
        popup->setActive(false);
    }
    if (ThanksPopup) {
        ThanksPopup->setActive(true);
    }
    for (eng::ui::InputField* field : fieldsInTabOrder()) {
        if (field != nullptr) {
            field->setText("");
        }
    }
    auto www = eng::net::WebRequest::Get(url);
    www->setTimeout(
        std::chrono::milliseconds(static_cast<long long>(kRequestTimeoutSeconds * 1000)));
    www->SendWebRequest();
    // Hands this function's share of the request to the coroutine, so the request still has an
    // owner after the return.
    startRoutine("request", request(std::move(www)));
}

// The pointer is taken by value so that it lives in the coroutine's frame across the wait; a
// reference could outlive its target.
eng::Routine SongRequest::request(std::shared_ptr<eng::net::WebRequest> www) {
    co_await www;
    if (www->result() == eng::net::WebRequest::Result::Success) {
        toast(kThanks);
    } else {
        // The request's own error text carries the whole URL, that is the user's name and
        // address; the log (which a crash report includes) gets only where and how it failed.
        eng::Log::warning("song request to " + Const::serverUrl + "api.php failed" +
                          (www->responseCode() != 0
                               ? ": HTTP " + std::to_string(www->responseCode())
                               : std::string(": no answer")));
        // The thanks popup was raised at submit, so this toast is what tells the user that the
        // request failed.
        toast(kFailed);
    }
    // Releases the coroutine's share as soon as the result has been read, rather than when the
    // frame is destroyed.
    www.reset();
}

void SongRequest::registerType() {
    eng::Registry::instance()
        .add<SongRequest>("SongRequest")
        .field("userName", &SongRequest::userName)
        .field("userEmailName", &SongRequest::userEmailName)
        .field("userSongName", &SongRequest::userSongName)
        .field("userSingerName", &SongRequest::userSingerName)
        .field("userMovieName", &SongRequest::userMovieName)
        .field("popup", &SongRequest::popup)
        .field("ThanksPopup", &SongRequest::ThanksPopup)
        .method("submitBtnClick", &SongRequest::submitBtnClick);
}

}  // namespace zorvik
