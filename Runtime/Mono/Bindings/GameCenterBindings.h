#pragma once

#include <cstdint>

// The game centre's results reach managed code here: the player loop's game-centre stage delivers the
// oldest queued result each frame.
void GameCenterUpdate();
// Lets go of a callback a queued or recorded result holds.
void ReleaseGameCenterCallback(uint32_t callback);
