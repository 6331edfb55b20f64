#pragma once

#include <cstdint>
#include <optional>

namespace eng::host {

// Tells a window whether the frame it is about to draw would differ from the one it shows. Yes
// when RenderInvalidation was raised (setters, input, the window itself), and also when what the
// scene would draw changed without a setter (a colour, fill amount or group alpha written as a
// field, a texture whose pixels changed): that is found by walking the scene the way a frame
// does with a painter that only records (no pixels, a small part of a frame's cost) and
// comparing its signature with the drawn frame's.
class FrameChangeWatch {
  public:
    // Checks the active scene as it would be drawn into a width x height frame.
    bool needsRender(int width, int height);
    // The frame last checked was drawn: clears RenderInvalidation and keeps its signature.
    void rendered();

    // The signature of the active scene drawn into a width x height frame, as the frame
    // renderer draws it (every enabled camera in depth order, or the bare tree).
    static std::uint64_t sceneSignature(int width, int height);

  private:
    std::optional<std::uint64_t> drawn_;
    std::uint64_t checked_ = 0;
};

}  // namespace eng::host
