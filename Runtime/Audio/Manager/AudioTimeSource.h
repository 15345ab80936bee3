#pragma once

// What audio reads of the player's clock and pause state. The player loop sits above audio, so its
// start-up fills this; unset entries read as not paused and no time.
struct AudioTimeSource
{
    bool (*isPlayerPaused)() = nullptr;
    float (*deltaTime)() = nullptr;
    float (*unscaledDeltaTime)() = nullptr;
    // 1 / delta, or 1 for a delta of at most 1e-5.
    float (*inverseDeltaTime)() = nullptr;
};
void SetAudioTimeSource(const AudioTimeSource& source);
const AudioTimeSource& GetAudioTimeSource();
bool IsAudioPlayerPaused();
// 1 when unset.
float AudioInverseDeltaTime();
