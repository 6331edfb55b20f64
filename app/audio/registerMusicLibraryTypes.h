#pragma once

namespace zorvik {

// The music library's components, by the names the scene uses.
void registerMusicLibraryTypes();

}  // namespace zorvik
