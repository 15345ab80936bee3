/*
 * Allocates and frees the registries' name copies; both sides must use the same memory label.
 */
#include "Runtime/ShaderProperties/RegistryNames.h"

#include "Runtime/Core/Memory/MemoryManager.h"

#include <cstring>

char* CopyRegistryName(const char* name)
{
    // The extra byte holds the terminator.
    const size_t bytes = std::strlen(name) + 1;
    char* copy = static_cast<char*>(AllocateWithLabel(bytes, 16, kMemShader));
    std::memcpy(copy, name, bytes);
    return copy;
}

void FreeRegistryName(const char* copy)
{
    FreeWithLabel(const_cast<char*>(copy), kMemShader);
}
