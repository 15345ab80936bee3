/*
 * Keeps the one global pass context: Create makes it on the first call and returns the same object
 * until Destroy deletes it.
 */
#include "Runtime/ShaderProperties/ShaderPassContext.h"

#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
ShaderPassContext* s_PassContext = nullptr;
} // namespace

// Copy construction and assignment are deleted, so a new field reaches the copies only if it is
// added here.
void ShaderPassContext::CopyFrom(const ShaderPassContext& source)
{
    leadingValue = source.leadingValue;
    keywords = source.keywords;
    properties = source.properties;
    applyStencilState = source.applyStencilState;
    jobifiedRendering = source.jobifiedRendering;
}

ShaderPassContext* ShaderPassContext::Create()
{
    if (s_PassContext == nullptr)
        s_PassContext = PLIMO_NEW(ShaderPassContext, kMemShader)();
    return s_PassContext;
}

void ShaderPassContext::Destroy()
{
    PLIMO_DELETE(s_PassContext, kMemShader);
    s_PassContext = nullptr;
}

ShaderPassContext* GetDefaultPassContext()
{
    return s_PassContext;
}
