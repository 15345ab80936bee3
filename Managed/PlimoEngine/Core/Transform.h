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
    class ReapplyDrivenProperties;
    // Engine entry point (EngineNotifications.cpp): calls the handler, when there is one.
    static void SendReapplyDrivenProperties(brenic::Ref<RectTransform> driven);
    static brenic::Ref<ReapplyDrivenProperties> reapplyDrivenProperties;
};
} // namespace PlimoEngine
