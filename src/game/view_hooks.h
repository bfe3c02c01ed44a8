#pragma once
// What the presentation below needs of the game flow: the view window, the
// input switch and its clock, and the camera behind the player that the
// script resets. Installed once at start-up. Main thread only.
namespace tolmar {

void install_view_hooks();

}  // namespace tolmar
