#pragma once

namespace zorvik {

// Where a template item's preview video download stands.
enum class DownloadPreviewStatus { None = 0, Downloading = 1, Downloaded = 2 };

}  // namespace zorvik
