#include "Runtime/Shaders/Shader.h"

#include "Runtime/Core/Containers/UTF16String.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Strings/UTF8.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"

int32_t Shader::PropertyToID(const UTF16String* name)
{
    if (name == nullptr)
        return -1;
    const size_t units = name->length > 0 ? static_cast<size_t>(name->length) : 0;
    char* utf8 = static_cast<char*>(AllocateWithLabel(units * 4 + 1, 1, kMemTempAlloc));
    size_t bytes = 0;
    if (units != 0 && !UTF16ToUTF8(name->text, units, utf8, &bytes))
        bytes = 0;
    utf8[bytes] = '\0';
    const int32_t id = FastPropertyName::IDFromString(utf8);
    FreeWithLabel(utf8, kMemTempAlloc);
    return id;
}
