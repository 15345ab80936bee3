#include "Runtime/Core/Testing/FuzzConsole.h"
#include "Runtime/GfxDevice/opengles/GlslSourcePatchGLES.h"

#include <cstddef>
#include <cstdint>

// Pass texts come from shader data: any bytes must split into stages and take the driver patches
// without reading or writing outside the text.

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SilenceConsoleForFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const core::string source(reinterpret_cast<const char*>(data), size);
    GlslStageSourcesGLES stages;
    SplitGlslStages(source, stages);
    if (FindGlslPreambleEnd(stages.vertex) > stages.vertex.size())
        __builtin_trap();
    InsertAfterGlslPreamble(stages.vertex, "#define PLIMO_ADRENO_ES3 1\n");
    RemoveExternalImageExtension(stages.vertex);
    AddDefaultFloatPrecision(stages.fragment, true);
    ReadClipDistanceMask(stages.vertex);
    return 0;
}
