#include "Runtime/GfxDevice/opengles/GLProcAddress.h"

#include "Platform/EAGL/EAGLContext.h"

#include <dlfcn.h>

namespace
{
void* OpenProgramImage()
{
    // A program that calls GL only through the entry-point table refers to no GL symbol, so a linker
    // that drops unused libraries leaves the GL library out and every lookup would miss. Open it
    // globally first; it stays for the life of the process.
    dlopen("libGLESv2.so.2", RTLD_NOW | RTLD_GLOBAL);
    return dlopen(nullptr, RTLD_LAZY | RTLD_LOCAL);
}
} // namespace

void* GetGLProcAddress(const char* name)
{
    static void* const s_ProgramImage = OpenProgramImage();
    void* function = s_ProgramImage ? dlsym(s_ProgramImage, name) : nullptr;
    // Mesa exports its suffixed names (debug labels among them) only through the context kit.
    if (function == nullptr)
        function = EAGLGetProcAddress(name);
    return function;
}

void* GetGLCoreProcAddress(const char* name)
{
    return GetGLProcAddress(name);
}
