#pragma once

namespace zorvik {

// Registers the side screens' components (song request form, drawer) with the registry.
void registerScreensTypes();

}  // namespace zorvik
