#pragma once

#include <memory>
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/net/WebRequest.h"

namespace eng::ui {
class Image;
}

namespace zorvik {

// The icon fetch of the category buttons (home and music): a cached icon is shown again only
// while its length still matches the server's Content-Length; otherwise it is fetched anew.
// Offline, the cached icon is shown as it is. A button holds one of these (its own handler and
// its needDeleting flag) and starts run() as its routine, so the fetch ends with the button.
class SizeVerifiedFetch {
  public:
    eng::Routine run(std::string address, eng::Ref<eng::ui::Image> image);
    // Stops the button's own download, if one runs (its partial file goes with it).
    void cancel();

    bool needDeleting = false;
    // The button's own download while one runs; it expires with the request.
    std::weak_ptr<eng::net::WebRequest> dh;

  private:
    eng::Routine download(std::string address, std::string cached, bool& ok);
    static eng::Routine display(std::string cached, eng::Ref<eng::ui::Image> image);
};

}  // namespace zorvik
