#pragma once

// The legacy master-server interface's frame step in the player loop's master-server stage and its
// quit hook on the engine's quit list. The player loop sits above networking, so they are joined here.
void InstallLegacyNetworkingStages();
