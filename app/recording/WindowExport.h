#pragma once

namespace eng::host {
class WindowHost;
}  // namespace eng::host

namespace zorvik {

// Fast export in the window: while a recording runs, the window host steps the scene on the
// fixed step with offline audio (the same frames and samples as headless, as fast as the
// encoder takes them) and repaints a few times a second; the sound device returns afterwards.
class WindowExport {
  public:
    // From now on recordings in host export fast (until uninstall).
    static void install(eng::host::WindowHost& host);
    static void uninstall();
};

}  // namespace zorvik
