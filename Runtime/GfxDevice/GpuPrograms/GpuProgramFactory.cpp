/*
 * Picks the back end that builds a GPU program from its serialized type, the renderer and the
 * device capabilities. Classification runs the same type tests as creation but only answers create
 * or skip, so shader loading can drop programs the renderer cannot use. Keep the tests of both
 * functions in step; only the null renderer is treated apart, in classification. Types outside the
 * known groups pass classification so that creation can log a warning for them.
 */
#include "Runtime/GfxDevice/GpuPrograms/GpuProgramFactory.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxRenderer.h"
#include "Runtime/GfxDevice/GpuPrograms/CreateGpuProgramOutput.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"

#include <cstring>

namespace
{
bool IsGLRenderer(int rendererId)
{
    return rendererId == kGfxRendererOpenGLES20 || rendererId == kGfxRendererOpenGLES3x ||
           rendererId == kGfxRendererOpenGLCore;
}

bool IsGLSLType(int32_t type)
{
    // Both ends belong to the range. A type outside it is not treated as GLSL by creation or by
    // classification.
    return type >= kGpuProgramTypeFirstGLSL && type <= kGpuProgramTypeLastGLSL;
}

bool IsMetalType(int32_t type)
{
    return type == kGpuProgramTypeMetalVertex || type == kGpuProgramTypeMetalFragment;
}

bool IsForeignType(int32_t type)
{
    return type >= kGpuProgramTypeFirstForeign && type <= kGpuProgramTypeLastForeign;
}

bool IsSupportedGLSLType(const GraphicsCaps& caps, int32_t type)
{
    // The count is cut to the array's capacity so the loop cannot read past it; a count of zero or
    // less matches nothing.
    const int count = caps.supportedGpuProgramTypeCount < kMaxSupportedGpuProgramTypes
                          ? caps.supportedGpuProgramTypeCount
                          : kMaxSupportedGpuProgramTypes;
    for (int i = 0; i < count; ++i)
        if (caps.supportedGpuProgramTypes[i] == type)
            return true;
    return false;
}
} // namespace

GpuProgram* CreateGpuProgramForRenderer(int rendererId, const GraphicsCaps& caps, int32_t programType,
                                        const core::string& source, CreateGpuProgramOutput& output)
{
    // These types give null without a log line, so they have to be caught before the warning at
    // the end.
    if (programType == kGpuProgramTypeNone || IsForeignType(programType) ||
        programType == kGpuProgramTypeNeverCreated)
        return nullptr;
    if (IsGLSLType(programType))
    {
        if (!IsGLRenderer(rendererId) || !IsSupportedGLSLType(caps, programType))
            return nullptr;
        return CreateGlslGpuProgramGLES(source, output);
    }
    if (IsMetalType(programType))
    {
        if (rendererId != kGfxRendererMetal)
            return nullptr;
        // The source is passed as raw bytes, with its length taken from the string and not from a
        // terminator.
        GpuProgram* program = CreateGpuProgramMetal(programType, reinterpret_cast<const uint8_t*>(source.c_str()),
                                                    source.size());
        // Metal creation is not given the output record, so the caller must have filled the
        // channel map before this call.
        std::memcpy(program->m_ChannelMap, output.channelMap, sizeof(program->m_ChannelMap));
        return program;
    }
    LogMessage("GpuProgram creation error: shader program type is unrecognised. You might have a precompiled shader "
               "asset from an old Plimo version.",
               0, "", 0, kLogModeWarning, 0);
    return nullptr;
}

int ClassifyGpuProgramTypeForRenderer(int rendererId, const GraphicsCaps& caps, int32_t programType)
{
    // Tested before everything else, so under the null renderer even none and foreign types are
    // answered with create.
    if (rendererId == kGfxRendererNull)
        return kGpuProgramCreate;
    if (programType == kGpuProgramTypeNone || IsForeignType(programType) ||
        programType == kGpuProgramTypeNeverCreated)
        return kGpuProgramSkip;
    if (IsGLSLType(programType))
        return IsGLRenderer(rendererId) && IsSupportedGLSLType(caps, programType) ? kGpuProgramCreate
                                                                                   : kGpuProgramSkip;
    if (IsMetalType(programType))
        return rendererId == kGfxRendererMetal ? kGpuProgramCreate : kGpuProgramSkip;
    // Unknown types are created, so that creation reports them.
    return kGpuProgramCreate;
}

int ClassifyGpuProgramType(int32_t programType)
{
    return ClassifyGpuProgramTypeForRenderer(CurrentGfxDevice().GetRenderer(), GetGraphicsCaps(), programType);
}
