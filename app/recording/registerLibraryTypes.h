#pragma once

namespace zorvik {

// The created-video library, its player and the template preview screen, with the engine's
// media player they use.
void registerLibraryTypes();

}  // namespace zorvik
