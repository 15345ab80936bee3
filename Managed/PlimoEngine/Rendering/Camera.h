#pragma once

#include "Managed/PlimoEngine/Core/Object.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// Cameras and displays, with the callbacks the engine raises on them.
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

class Display : public System::Object
{
    PLIMO_CLASS(Display, System::Object)
public:
    void Ctor() { m_NativeDisplay = nullptr; }
    void CtorWithHandle(void* nativeDisplay) { m_NativeDisplay = nativeDisplay; }
    static void RecreateDisplayList([[maybe_unused]] brenic::Ref<brenic::Array<void*>> nativeDisplay) {
    }                                    // skeleton
    static void FireDisplaysUpdated() {} // skeleton

    void* m_NativeDisplay; // the engine's display
};
} // namespace PlimoEngine
