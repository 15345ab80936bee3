#include "Runtime/ShaderProperties/FastPropertyName.h"

#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/ShaderProperties/BuiltinShaderParamNames.h"
#include "Runtime/ShaderProperties/PropertyNameRegistry.h"

#include <cstring>

void FastPropertyName::Init(const char* name)
{
    PropertyNameRegistry::Get().Resolve(&index, name);
}

int32_t FastPropertyName::IDFromString(const char* name)
{
    // A name resolved by value cannot wait for the registry to start: the registry would later write
    // its index into this function's own property, long gone.
    if (!PropertyNameRegistry::Get().Exists())
        return -1;
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

const char* FastPropertyName::GetName(int32_t index)
{
    return PropertyNameRegistry::Get().GetName(index);
}

uint32_t FastPropertyName::ComputeNameCRC(const char* name)
{
    return CRC32End(CRC32Update(CRC32Begin(), name, std::strlen(name))) & 0x0FFFFFFFu;
}

int32_t FastPropertyName::FindByNameCRC(uint32_t checksum)
{
    return PropertyNameRegistry::Get().FindByNameCRC(checksum);
}

void FastPropertyName::InitializeRegistry()
{
    InitBuiltinShaderParamNames();
    PropertyNameRegistry::Get().Initialize();
}

void FastPropertyName::CleanupRegistry()
{
    PropertyNameRegistry::Get().Cleanup();
    CleanupBuiltinShaderParamNames();
}

namespace
{
// Registered here, beside the registry, so that every program that resolves names (the device's program
// parameters included) gets one, whether or not the shader module is linked in.
RegisterRuntimeInitializeAndCleanup s_RegistryRegistration([](void*)
                                                           { FastPropertyName::InitializeRegistry(); },
                                                           [](void*) { FastPropertyName::CleanupRegistry(); },
                                                           0);
} // namespace
