#pragma once

#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"

#include <cstdint>
#include <cstring>

// Compared in place, without a terminated copy: most stored values name no property.
inline bool IsNoPropertyNameText(const char* chars, size_t length)
{
    static constexpr char kNone[] = "<noninit>";
    return length == sizeof(kNone) - 1 && std::memcmp(chars, kNone, sizeof(kNone) - 1) == 0;
}

// The id of stored name text, -1 for none; terminated on the stack when short.
inline int32_t PropertyNameTextToID(const char* chars, size_t length)
{
    if (IsNoPropertyNameText(chars, length))
        return -1;
    char shortName[128];
    if (length < sizeof(shortName))
    {
        std::memcpy(shortName, chars, length);
        shortName[length] = '\0';
        return FastPropertyName::IDFromString(shortName);
    }
    return FastPropertyName::IDFromString(core::string(chars, length, kMemTempAlloc).c_str());
}

// A property name is stored as its text ("<noninit>" for none) and becomes a property-name id again
// when read; a name not known yet is registered. A field the reader does not find keeps its id.
template <class TransferFunction>
void TransferPropertyName(TransferFunction& transfer, int32_t& id, const char* fieldName)
{
    if constexpr (requires(const char* chars, uint32_t length) { transfer.ReadStringInPlace(chars, length); })
    {
        // A state holds dozens of names, nearly all "<noninit>": read them where they lie.
        const char* chars = nullptr;
        uint32_t length = 0;
        if (transfer.ReadStringInPlace(chars, length))
        {
            id = PropertyNameTextToID(chars, length);
            return;
        }
    }
    core::string text(kMemTempAlloc);
    if (!transfer.IsReading())
        text = FastPropertyName::GetName(id);
    transfer.Transfer(text, fieldName);
    if (transfer.IsReading() && transfer.DidReadLastField())
        id = PropertyNameTextToID(text.data(), text.size());
}
