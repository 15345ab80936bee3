#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// Rectangle offsets of GUI styles: four integers in an engine record, made by the constructor and freed
// by the finaliser.

namespace PlimoEngine
{
class RectOffset : public System::Object
{
    PLIMO_CLASS(RectOffset, System::Object)
public:
    void Ctor();
    void Finalize() override;

    void* m_Ptr;
};
} // namespace PlimoEngine
