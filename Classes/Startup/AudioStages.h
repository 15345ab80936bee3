#pragma once

// The audio module and its three player-loop stages. The player loop sits above audio, so these small
// functions test the IAudio slot, hand the module the loop's and the device's state, and fill the time
// source audio reads.
void InstallAudioModule();
