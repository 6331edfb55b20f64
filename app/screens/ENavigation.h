#pragma once

namespace zorvik::NavigationDrawer::UI {

// The screen edge a drawer comes from.
enum class ENavigation { Left = 0, Right = 1 };

}  // namespace zorvik::NavigationDrawer::UI
