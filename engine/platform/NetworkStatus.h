#pragma once

namespace eng::platform {

// Whether the device is on a network at all (it has a way to other machines), as opposed to
// one server not answering. The app asks when something could not be reached, to tell the user
// which of the two it was.
class NetworkStatus {
  public:
    virtual ~NetworkStatus() = default;
    virtual bool hasNetwork() = 0;
};

}  // namespace eng::platform
