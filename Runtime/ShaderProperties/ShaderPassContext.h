#pragma once

#include "Runtime/ShaderProperties/ShaderKeywords.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

#include <cstdint>

// What every pass application sees: the keywords enabled for every draw and the global properties.
// One instance lives from graphics start-up to shutdown; render threads and jobs work on copies.
struct ShaderPassContext
{
    uint32_t leadingValue = 0;
    ShaderKeywordSet keywords;
    ShaderPropertySheet properties{kMemShader};
    // Whether passes set their stencil state; the render loops switch it.
    bool applyStencilState = true;
    // Jobified rendering keeps unsupported programs and reports the device's workers.
    bool jobifiedRendering = false;

    ShaderPassContext() = default;
    ShaderPassContext(const ShaderPassContext&) = delete;
    ShaderPassContext& operator=(const ShaderPassContext&) = delete;

    void CopyFrom(const ShaderPassContext& source);

    // The single global state: made at graphics start-up, destroyed at shutdown.
    static ShaderPassContext* Create();
    static void Destroy();
};

// The global pass context, null outside graphics start-up and shutdown.
ShaderPassContext* GetDefaultPassContext();
