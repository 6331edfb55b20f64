#pragma once

namespace eng::media {

// Registers MediaPlayer (path; play, pause, stop, close, rewind) with the component registry, so
// scenes and bundles can use it by name.
void registerMediaComponents();

}  // namespace eng::media
