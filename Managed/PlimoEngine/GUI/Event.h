#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// A GUI event: a native event record, made by the constructor for a display and freed by the finaliser.

namespace PlimoEngine
{
class Event : public System::Object
{
    PLIMO_CLASS(Event, System::Object)
public:
    void Ctor() { CtorDisplay(0); }
    void CtorDisplay(int32_t displayIndex);
    void Finalize() override;
    int32_t get_type();
    brenic::Ref<System::String> get_commandName();

    void* m_Ptr;
};
} // namespace PlimoEngine
