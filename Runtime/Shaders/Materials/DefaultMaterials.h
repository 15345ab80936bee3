#pragma once

// Hide flags of the engine's own materials: kept out of the scene, not saved, not unloaded.
enum
{
    kDefaultMaterialHideFlags = 61
};
