#pragma once

// The director's ten player-loop stages. The director sits below the player loop, so these small
// functions hand it the time manager's values and the loop's and the device's state.
void InstallDirectorStages();
