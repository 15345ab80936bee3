#pragma once

#include "Managed/PlimoEngine/Core/Object.h"

// PlimoEngine.GameObject: the managed handle of a game object; its members come with the scene
// interface.

namespace PlimoEngine
{
class GameObject : public Object
{
    PLIMO_CLASS(GameObject, Object)
};
} // namespace PlimoEngine
