#include "engine/platform/SystemNetworkStatus.h"

#include <gio/gio.h>

namespace eng::platform {

bool SystemNetworkStatus::hasNetwork() {
    // The monitor learns of changes through GLib's main context, which nothing else runs here:
    // its pending events are taken first so that the answer is today's, not the one at start.
    while (g_main_context_iteration(nullptr, FALSE) != 0) {
    }
    // The default monitor is GIO's own, shared and never freed.
    GNetworkMonitor* monitor = g_network_monitor_get_default();
    return monitor == nullptr || g_network_monitor_get_network_available(monitor) != 0;
}

}  // namespace eng::platform
