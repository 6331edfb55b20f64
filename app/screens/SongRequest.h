#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/net/WebRequest.h"

namespace eng::ui {
class InputField;
}  // namespace eng::ui

namespace zorvik {

// The song request form: checks what the user typed, sends it to the content server with one GET
// and thanks the user at once; the server's answer only decides the toast that follows.
//
// Lives on an object that stays active while the form is hidden, so a request keeps waiting for
// its answer after the popup has closed. Tab and Shift+Tab move between the five fields; Return in
// any of them submits.
class SongRequest : public eng::Component {
  public:
    eng::Ref<eng::ui::InputField> userName;
    eng::Ref<eng::ui::InputField> userEmailName;
    eng::Ref<eng::ui::InputField> userSongName;
    eng::Ref<eng::ui::InputField> userSingerName;
    eng::Ref<eng::ui::InputField> userMovieName;
    eng::Ref<eng::Object> popup;
    eng::Ref<eng::Object> ThanksPopup;

    static constexpr const char* kSongMissing = "Please Enter your favourite song name.";
    static constexpr const char* kNameMissing = "Please Enter your name.";
    static constexpr const char* kEmailMissing = "Please Enter your Email ID.";
    static constexpr const char* kEmailInvalid = "Please Enter your Valid Email ID.";
    static constexpr const char* kFieldTooLong =
        "Please keep each entry to 200 characters or fewer.";
    static constexpr const char* kThanks = "Thanks for Requesting us.";
    static constexpr const char* kFailed = "Sorry, Something went wrong.";

    // The longest entry sent, in characters; the server refuses longer ones.
    static constexpr int kMaxFieldCharacters = 200;
    // A request that has not been answered in this time counts as failed.
    static constexpr double kRequestTimeoutSeconds = 20.0;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    void submitBtnClick();
    static bool IsValidEmail(std::string_view email);
    // The GET of a song request, every value percent-encoded, empty values kept.
    static std::string requestUrl(std::string_view name, std::string_view email,
                                  std::string_view song, std::string_view singer,
                                  std::string_view movie);
    eng::Routine request(std::shared_ptr<eng::net::WebRequest> www);

    static void registerType();

  private:
    std::array<eng::ui::InputField*, 5> fieldsInTabOrder() const;
    const char* firstRefusal() const;
    void moveFocus(int step);

    std::array<eng::Event<std::string>::Token, 5> submitTokens_{};
};

}  // namespace zorvik
