#pragma once

// The particle stages of the player loop and the clock they read; particles sit below the player loop.
void InstallParticleStages();
