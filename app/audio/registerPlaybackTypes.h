#pragma once

namespace zorvik {

// The preview's song watcher, lyrics player, beat overlay and theme animation switches.
void registerPlaybackTypes();

}  // namespace zorvik
