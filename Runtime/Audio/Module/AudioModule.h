#pragma once

// The audio module: the stateless implementation of IAudio over the audio manager. The start-up that
// creates it also puts the three audio stages into the player loop.
void CreateAudioModule();
void DestroyAudioModule();
