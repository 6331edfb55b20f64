#include "engine/core/Application.h"

#include <malloc.h>

namespace eng {
namespace {

struct AppState {
    std::string version = "0.0.0";
    bool quitRequested = false;
    Event<> lowMemory;
    int sleepTimeout = Application::kSystemSleepSetting;
    Event<int> sleepTimeoutChanged;
    std::string persistentDataPath;
    int targetFrameRate = Application::kNoTargetFrameRate;
    Event<> unloadRequested;
};

AppState& state() {
    static AppState s;
    return s;
}

}  // namespace

const std::string& Application::version() {
    return state().version;
}
void Application::setVersion(std::string version) {
    state().version = std::move(version);
}

void Application::quit() {
    state().quitRequested = true;
}
bool Application::isQuitRequested() {
    return state().quitRequested;
}
void Application::clearQuitRequest() {
    state().quitRequested = false;
}

Event<>& Application::lowMemory() {
    return state().lowMemory;
}

int Application::sleepTimeout() {
    return state().sleepTimeout;
}
void Application::setSleepTimeout(int timeout) {
    state().sleepTimeout = timeout;
    state().sleepTimeoutChanged.raise(timeout);
}
Event<int>& Application::sleepTimeoutChanged() {
    return state().sleepTimeoutChanged;
}

int Application::targetFrameRate() {
    return state().targetFrameRate;
}
void Application::setTargetFrameRate(int framesPerSecond) {
    state().targetFrameRate = framesPerSecond > 0 ? framesPerSecond : kNoTargetFrameRate;
}

const std::string& Application::persistentDataPath() {
    return state().persistentDataPath;
}
void Application::setPersistentDataPath(std::string path) {
    state().persistentDataPath = std::move(path);
}

void Application::unloadUnusedAssets() {
    state().unloadRequested.raise();
}
Event<>& Application::unloadUnusedAssetsRequested() {
    return state().unloadRequested;
}

void Application::collectGarbage() {
    malloc_trim(0);
}

}  // namespace eng
