#pragma once

#include "Managed/PlimoEngine/Core/Object.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"

// Materials and shaders, as handles of their engine objects.

namespace PlimoEngine
{
class Shader : public Object
{
    PLIMO_CLASS(Shader, Object)
};

class Material : public Object
{
    PLIMO_CLASS(Material, Object)
};
} // namespace PlimoEngine
