#include "Runtime/Core/Modules/EngineVersionText.h"

// The build passes both; a build without them (an IDE compiling one file) still gives a well-formed text.
#ifndef PLIMO_ENGINE_VERSION
#define PLIMO_ENGINE_VERSION "2024.1.0f1"
#endif
#ifndef PLIMO_SOURCE_REVISION
#define PLIMO_SOURCE_REVISION "000000000000"
#endif

static_assert(sizeof(PLIMO_ENGINE_VERSION) == 11, "the engine version string has ten characters");
static_assert(sizeof(PLIMO_SOURCE_REVISION) == 13, "the source revision has twelve hexadecimal digits");

const char* GetEngineVersionString()
{
    return PLIMO_ENGINE_VERSION;
}

const char* GetEngineVersionText()
{
    return PLIMO_ENGINE_VERSION " (" PLIMO_SOURCE_REVISION ")";
}
