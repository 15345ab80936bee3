#include "Platform/Brenic/ClassLibrary/Collections.h"

namespace brenic
{
PLIMO_GENERIC_DEFINITION(kListDefinition, kCorlibImage, "System.Collections.Generic", "List`1")
PLIMO_GENERIC_DEFINITION(kDictionaryDefinition, kCorlibImage, "System.Collections.Generic", "Dictionary`2")

int32_t HashKey(const System::Object* key)
{
    if (key == nullptr)
        return 0;
    if (key->GetClass() == ClassOf<System::String>())
    {
        const System::String* text = static_cast<const System::String*>(key);
        uint32_t hash = 2166136261u;
        for (int32_t i = 0; i < text->GetLength(); ++i)
            hash = (hash ^ text->GetChars()[i]) * 16777619u;
        return static_cast<int32_t>(hash & 0x7fffffff);
    }
    const uintptr_t address = reinterpret_cast<uintptr_t>(key);
    return static_cast<int32_t>((address >> 4) & 0x7fffffff);
}

bool KeysEqual(const System::Object* a, const System::Object* b)
{
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr || a->GetClass() != ClassOf<System::String>() || b->GetClass() != a->GetClass())
        return false;
    const System::String* x = static_cast<const System::String*>(a);
    const System::String* y = static_cast<const System::String*>(b);
    return x->GetLength() == y->GetLength() &&
           std::memcmp(x->GetChars(), y->GetChars(), static_cast<size_t>(x->GetLength()) * 2) == 0;
}
} // namespace brenic
