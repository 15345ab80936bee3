#pragma once

#include "Managed/PlimoEngine/Core/GameObject.h"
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
};
} // namespace PlimoEngine
