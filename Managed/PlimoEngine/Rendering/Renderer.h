#pragma once

#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"

// Renderers and the mesh filter, as handles of their engine components.

namespace PlimoEngine
{
class Renderer : public Component
{
    PLIMO_CLASS(Renderer, Component)
};

class MeshFilter : public Component
{
    PLIMO_CLASS(MeshFilter, Component)
};
} // namespace PlimoEngine
