#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// GUI styles and their states. A style owns a native style record, made by its constructor and freed by
// its finaliser; a state made on its own owns its record too.

namespace PlimoEngine
{
class GUIStyleState : public System::Object
{
    PLIMO_CLASS(GUIStyleState, System::Object)
public:
    void Ctor();
    void Finalize() override;

    void* m_Ptr;
};

class GUIStyle : public System::Object
{
    PLIMO_CLASS(GUIStyle, System::Object)
public:
    void Ctor();
    void CtorCopy(brenic::Ref<GUIStyle> other);
    void Finalize() override;
    int32_t get_fontSize();
    void set_fontSize(int32_t value);
    // Called by script serialization once the native style is filled; nothing is cached to refresh yet.
    void InternalOnAfterDeserialize() {}

    void* m_Ptr;
};
} // namespace PlimoEngine
