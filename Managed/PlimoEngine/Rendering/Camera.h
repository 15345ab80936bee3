#pragma once

#include "Managed/PlimoEngine/Core/Object.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// Cameras, with the callbacks the engine raises on them.
// Skeleton: the classes the engine looks up exist here; their members come later.

namespace PlimoEngine
{
class Camera : public Behaviour
{
    PLIMO_CLASS(Camera, Behaviour)
public:
    static void FireOnPreCull([[maybe_unused]] brenic::Ref<Camera> cam) {}    // skeleton
    static void FireOnPreRender([[maybe_unused]] brenic::Ref<Camera> cam) {}  // skeleton
    static void FireOnPostRender([[maybe_unused]] brenic::Ref<Camera> cam) {} // skeleton
};
} // namespace PlimoEngine
