/*
 * Frees and replaces the parameters the output owns, so a pointer from an earlier CreateParameters
 * call dangles after the next.
 */
#include "Runtime/GfxDevice/GpuPrograms/CreateGpuProgramOutput.h"

#include "Runtime/Core/Memory/MemoryManager.h"

CreateGpuProgramOutput::~CreateGpuProgramOutput()
{
    PLIMO_DELETE(parameters, kMemGfxDevice);
}

GpuProgramParameters* CreateGpuProgramOutput::CreateParameters()
{
    PLIMO_DELETE(parameters, kMemGfxDevice);
    parameters = PLIMO_NEW(GpuProgramParameters, kMemGfxDevice)();
    return parameters;
}
