#pragma once

#include <string>

#include "engine/core/Event.h"

namespace eng {

// Process-wide facts and requests: version, quit, the low-memory notification, the screen's
// sleep setting, and the persistent data folder the host settled on.
class Application {
  public:
    static constexpr int kNeverSleep = -1;
    static constexpr int kSystemSleepSetting = -2;

    static const std::string& version();
    static void setVersion(std::string version);

    static void quit();
    static bool isQuitRequested();
    static void clearQuitRequest();

    // Raised by the platform when memory runs low.
    static Event<>& lowMemory();

    // The screen's sleep time-out in seconds, or kNeverSleep / kSystemSleepSetting.
    static int sleepTimeout();
    static void setSleepTimeout(int timeout);
    static Event<int>& sleepTimeoutChanged();

    static const std::string& persistentDataPath();
    static void setPersistentDataPath(std::string path);

    // The frame rate the app aims at, or kNoTargetFrameRate when it has not set one.
    static constexpr int kNoTargetFrameRate = -1;
    static int targetFrameRate();
    static void setTargetFrameRate(int framesPerSecond);

    // Asks every asset cache to drop what nothing references (subscribers do the work).
    static void unloadUnusedAssets();
    static Event<>& unloadUnusedAssetsRequested();
    // The closest thing to a forced collection here: return freed heap pages to the system.
    static void collectGarbage();
};

}  // namespace eng
