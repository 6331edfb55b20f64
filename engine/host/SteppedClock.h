#pragma once

#include "engine/core/Time.h"

namespace eng::host {

// The window's frame clock: real time, or, while stepping, a fixed step per frame (an export
// runs the scene as fast as the work allows, on the same time grid as headless). Time never
// goes back when it switches: after stepping, real time continues from where the steps ended.
class SteppedClock final : public Clock {
  public:
    explicit SteppedClock(double step) : step_(step) {}

    double now() const override { return stepping_ ? stepped_ : real_.now() + offset_; }
    void advanceFrame() override {
        if (stepping_) {
            stepped_ += step_;
        }
    }
    void setStepping(bool on) {
        if (on == stepping_) {
            return;
        }
        if (on) {
            stepped_ = now();
        } else {
            offset_ = stepped_ - real_.now();
        }
        stepping_ = on;
    }
    bool stepping() const { return stepping_; }

  private:
    RealClock real_;
    double step_;
    double offset_ = 0.0;
    double stepped_ = 0.0;
    bool stepping_ = false;
};

}  // namespace eng::host
