#pragma once

// The animation module's start-up and shut-down steps, installed into the engine's module slot.
void InitializeAnimationModule();
void CleanupAnimationModule();
