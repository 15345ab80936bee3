#pragma once

#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Math/Vectors.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"

// The camera's GUI layer and the screen-space elements it draws and hit-tests.

namespace PlimoEngine
{
class GUIElement : public Behaviour
{
    PLIMO_CLASS(GUIElement, Behaviour)
};

class GUILayer : public Behaviour
{
    PLIMO_CLASS(GUILayer, Behaviour)
public:
    // The element under the screen point, or null.
    brenic::Ref<GUIElement> HitTest(Vector3 screenPosition);
};
} // namespace PlimoEngine
