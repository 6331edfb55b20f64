#pragma once

#include "engine/platform/NetworkStatus.h"

namespace eng::platform {

// The desktop's own answer, from GIO's network monitor: NetworkManager's state where it runs,
// otherwise whether the routing table has a route off this machine (which is what a network
// with no cable and no Wi-Fi lacks).
class SystemNetworkStatus : public NetworkStatus {
  public:
    bool hasNetwork() override;
};

}  // namespace eng::platform
