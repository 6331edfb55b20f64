#pragma once

#include "engine/platform/NetworkStatus.h"

namespace eng::platform {

// A network state that is set rather than observed: the answer until a program installs the
// system's, and for tests.
class FixedNetworkStatus : public NetworkStatus {
  public:
    explicit FixedNetworkStatus(bool connected = true) : connected_(connected) {}
    bool hasNetwork() override { return connected_; }
    void set(bool connected) { connected_ = connected; }

  private:
    bool connected_;
};

}  // namespace eng::platform
