#pragma once

#include "Managed/PlimoEngine/Core/Object.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// Transforms and rectangle transforms.
// Skeleton: the classes the engine looks up exist here; their members come later.

namespace PlimoEngine
{
class Transform : public Component
{
    PLIMO_CLASS(Transform, Component)
};

class RectTransform : public Transform
{
    PLIMO_CLASS(RectTransform, Transform)
public:
    static void SendReapplyDrivenProperties([[maybe_unused]] brenic::Ref<RectTransform> driven) {} // skeleton
};
} // namespace PlimoEngine
