/*
 * Applies the object-serialize macro to LightmapSettings with its Transfer templates in view.
 */
#include "Runtime/Lighting/Settings/LightmapSettingsTransfer.h"

PLIMO_IMPLEMENT_OBJECT_SERIALIZE(LightmapSettings)
