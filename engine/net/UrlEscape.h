#pragma once

#include <string>
#include <string_view>

namespace eng::net {

// Percent-encodes a text for use as one value of a URL query (or a mailto: header): every byte
// except the unreserved ones (letters, digits, "-", ".", "_", "~") becomes %XX, so a space is
// "%20", "&" is "%26" and "=" is "%3D", and UTF-8 text keeps its bytes. Throws std::bad_alloc
// when libcurl cannot allocate the result.
std::string UrlEscape(std::string_view text);

}  // namespace eng::net
