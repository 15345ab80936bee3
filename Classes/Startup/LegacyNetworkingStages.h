#pragma once

// The legacy network manager's and master-server interface's frame steps in the player loop's stages,
// their quit hooks, and the manager's state lent to the interface's host registration. The player loop
// sits above networking, so they are joined here.
void InstallLegacyNetworkingStages();
