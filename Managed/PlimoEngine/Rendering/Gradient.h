#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// Colour gradients and their keys. A gradient owns an engine gradient, made by its constructor and freed
// by its finaliser; the key types' members come later.

namespace PlimoEngine
{
class Gradient : public System::Object
{
    PLIMO_CLASS(Gradient, System::Object)
public:
    void Ctor();
    void Finalize() override;

    void* m_Ptr;
};

struct GradientColorKey
{
    PLIMO_VALUE_TYPE(GradientColorKey)
};

struct GradientAlphaKey
{
    PLIMO_VALUE_TYPE(GradientAlphaKey)
};
} // namespace PlimoEngine
