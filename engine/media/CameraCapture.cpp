#include "engine/media/CameraCapture.h"

namespace eng::media {

void CameraCapture::Start() {
    startRoutine("captureEveryFrame", captureEveryFrame());
}

Routine CameraCapture::captureEveryFrame() {
    while (true) {
        co_await endOfFrame();
        if (onEndOfFrame) {
            onEndOfFrame();
        }
    }
}

}  // namespace eng::media
