#pragma once

// On a desktop with a display, and without -batchmode, the player shows one window over SDL: the
// window (of the main screen's size, "-window-size WxH" or "-fullscreen"), its events as the kit's and
// the keys as the input manager's. Without a display nothing of SDL runs. Called by the player's
// start-up, before the application kit's screen is used.
void InstallDesktop();
