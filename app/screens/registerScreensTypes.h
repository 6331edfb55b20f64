#pragma once

namespace zorvik {

// Registers the side screens' components (song request form, drawer, popups and their panels,
// splash) with the registry.
void registerScreensTypes();

}  // namespace zorvik
