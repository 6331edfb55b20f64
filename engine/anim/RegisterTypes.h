#pragma once

namespace eng::anim {

// Registers Animator, Animation and TextAnimation with the registry and the loaders of clip and
// controller files with the prefab assets, so prefabs and bundles can name them.
void registerTypes();

}  // namespace eng::anim
