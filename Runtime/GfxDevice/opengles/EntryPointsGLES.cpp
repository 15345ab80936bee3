/*
 * Turns the entry-point table into strings, so index i names the i-th slot of EntryPointsGLES.
 */
#include "Runtime/GfxDevice/opengles/EntryPointsGLES.h"

// The header's extern declaration gives this array external linkage; a namespace-scope const array
// would otherwise be private to this source file.
const char* const kEntryPointGLESNames[kEntryPointsGLESCount] = {
#define PLIMO_GLES_SLOT_NAME(name, ...) #name,
    PLIMO_GLES_ENTRY_POINTS(PLIMO_GLES_SLOT_NAME, PLIMO_GLES_SLOT_NAME, PLIMO_GLES_SLOT_NAME)
#undef PLIMO_GLES_SLOT_NAME
};
