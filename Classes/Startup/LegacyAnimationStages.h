#pragma once

// Puts the legacy Animation component's fixed-step and frame stages into the player loop.
void InstallLegacyAnimationStages();
