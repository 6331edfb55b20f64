#pragma once

namespace zorvik {

// Registers the recording subsystem's components and the controller's recording operations.
void registerRecordingTypes();

}  // namespace zorvik
