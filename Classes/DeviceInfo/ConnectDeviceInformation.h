#pragma once

// Hands the analytics client the player's device, application, sensor, graphics and screen details, and
// the managed remote-settings update call.
void InstallConnectDeviceInformation();
