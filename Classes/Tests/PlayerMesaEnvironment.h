#pragma once

#include <cstdlib>

// Players started after this draw on llvmpipe, rasterizing on their own thread alone: a frame costs the
// least CPU time so, and test programs run side by side use the cores. Their leak check spares what Mesa's
// compiler keeps past the end of the process.
inline void UseMesa()
{
    setenv("LSAN_OPTIONS", PLIMO_LSAN_MESA_OPTIONS, 1);
    setenv("GALLIUM_DRIVER", "llvmpipe", 1);
    setenv("LP_NUM_THREADS", "0", 1);
}
