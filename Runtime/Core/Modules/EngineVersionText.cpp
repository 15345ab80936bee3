#include "Runtime/Core/Modules/EngineVersionText.h"

// The build passes both; a build without them (an IDE compiling one file) still gives a well-formed text.
#ifndef PLIMO_ENGINE_VERSION
#define PLIMO_ENGINE_VERSION "5.0.0f1"
#endif
#ifndef PLIMO_SOURCE_REVISION
#define PLIMO_SOURCE_REVISION "000000000000"
#endif

const char* GetEngineVersionText()
{
    return PLIMO_ENGINE_VERSION " (" PLIMO_SOURCE_REVISION ")";
}
