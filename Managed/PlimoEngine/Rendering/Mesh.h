#pragma once

#include "Managed/PlimoEngine/Core/Object.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"

// Meshes, as handles of their engine objects.

namespace PlimoEngine
{
class Mesh : public Object
{
    PLIMO_CLASS(Mesh, Object)
};
} // namespace PlimoEngine
