#include "engine/net/UrlEscape.h"

#include <curl/curl.h>

#include <climits>
#include <memory>
#include <new>

#include "engine/net/curl/CurlGlobal.h"

namespace eng::net {

namespace {
struct CurlFree {
    void operator()(char* text) const { curl_free(text); }
};
}  // namespace

std::string UrlEscape(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    if (text.size() > static_cast<std::size_t>(INT_MAX)) {
        throw std::bad_alloc();
    }
    curl::CurlGlobal::ensureInitialized();
    // libcurl ignores the handle argument since 7.82; none is needed for escaping.
    const std::unique_ptr<char, CurlFree> escaped(
        curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size())));
    if (!escaped) {
        throw std::bad_alloc();
    }
    return escaped.get();
}

}  // namespace eng::net
