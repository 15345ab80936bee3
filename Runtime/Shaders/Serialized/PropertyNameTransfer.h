#pragma once

#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"

#include <cstdint>
#include <cstring>

// Compared in place, without a terminated copy: most stored values name no property.
inline bool IsNoPropertyNameText(const core::string& text)
{
    static constexpr char kNone[] = "<noninit>";
    return text.size() == sizeof(kNone) - 1 && std::memcmp(text.data(), kNone, sizeof(kNone) - 1) == 0;
}

// A property name is stored as its text ("<noninit>" for none) and becomes a property-name id again
// when read; a name not known yet is registered. A field the reader does not find keeps its id.
template <class TransferFunction>
void TransferPropertyName(TransferFunction& transfer, int32_t& id, const char* fieldName)
{
    core::string text(kMemTempAlloc);
    if (!transfer.IsReading())
        text = FastPropertyName::GetName(id);
    transfer.Transfer(text, fieldName);
    if (transfer.IsReading() && transfer.DidReadLastField())
        id = IsNoPropertyNameText(text) ? -1 : FastPropertyName::IDFromString(text.c_str());
}
