#pragma once

// The realtime GI runtime: created at runtime initialisation, its frame step in the player loop's GI
// stage, destroyed first at clean-up.
void InstallGIStages();
