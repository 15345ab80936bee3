#include "Platform/Brenic/ObjectModel.h"

#include "Platform/Brenic/Metadata.h"

namespace brenic
{
void* InterfaceCast(System::Object* object, const ClassRecord* interface)
{
    for (const ClassRecord* c = object->GetClass(); c != nullptr; c = c->parent)
        for (int32_t i = 0; i < c->interfaceCount; ++i)
            // The exact interface first: the usual case, and it spares walking that interface's bases.
            if (c->interfaces[i].interface == interface ||
                IsSubclassOf(c->interfaces[i].interface, interface))
                return reinterpret_cast<unsigned char*>(object) + c->interfaces[i].offset;
    return nullptr;
}

bool IsInstanceOf(const System::Object* object, const ClassRecord* klass)
{
    return object != nullptr && IsSubclassOf(object->GetClass(), klass);
}
} // namespace brenic
