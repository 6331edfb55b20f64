#include "app/catalogue/ToFileDownloadHandler.h"

#include <utility>

namespace zorvik {

ToFileDownloadHandler::ToFileDownloadHandler(std::string filepath)
    : DownloadHandlerFile(std::move(filepath)) {}

void ToFileDownloadHandler::ReceiveContentLength(std::uint64_t contentLength) {
    DownloadHandlerFile::ReceiveContentLength(contentLength);
    expected = static_cast<std::int64_t>(contentLength);
}

bool ToFileDownloadHandler::ReceiveData(const std::uint8_t* data, std::size_t dataLength) {
    if (data == nullptr || dataLength == 0 || !DownloadHandlerFile::ReceiveData(data, dataLength)) {
        return false;
    }
    received += static_cast<std::int64_t>(dataLength);
    return true;
}

}  // namespace zorvik
