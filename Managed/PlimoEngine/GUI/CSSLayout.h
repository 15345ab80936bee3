/*
 * Declares the types that carry a measure request from the native layout engine to a managed
 * delegate and back. Native keeps the map from node to function, and MeasureFunction returns a
 * MeasuredSize.
 */
#pragma once

#include "Platform/Brenic/ClassLibrary/Collections.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/WeakReference.h"
#include "Platform/Brenic/Describe.h"

#include <cstdint>

// The layout engine's measure callback: a node's measure function, held weakly so that a function
// nobody else keeps stops being found.

namespace PlimoEngine::CSSLayout
{
// The underlying type matches the int32_t modes that CSSNodeMeasureInvoke receives and casts
// without a range check.
enum class MeasureMode : int32_t
{
    Undefined = 0,
    Exactly = 1,
    AtMost = 2,
};

// Invoke fills this by a byte copy from a boxed value, so its layout must stay that of the managed
// struct.
struct MeasuredSize
{
    PLIMO_VALUE_TYPE(MeasuredSize)
public:
    float width;
    float height;
};

class MeasureFunction : public System::MulticastDelegate
{
    PLIMO_CLASS(MeasureFunction, System::MulticastDelegate)
public:
    MeasuredSize Invoke(void* node, float width, MeasureMode widthMode, float height, MeasureMode heightMode);
};

class Native : public System::Object
{
    PLIMO_CLASS(Native, System::Object)
public:
    // Keyed by the node's address, not by anything read from the node.
    typedef System::Collections::Generic::Dictionary<void*, brenic::Ref<System::WeakReference>> MeasureMap;

    static void Cctor() { s_MeasureFunctions = brenic::New<MeasureMap>(); }
    static brenic::Ref<MeasureFunction> FindMeasureFunction(void* node);
    static void CSSNodeMeasureInvoke(void* node, float width, int32_t widthMode, float height,
                                     int32_t heightMode, void* returnValueAddress);

    static brenic::Ref<MeasureMap> s_MeasureFunctions;
};
} // namespace PlimoEngine::CSSLayout

PLIMO_DECLARE_ENUM(PlimoEngine::CSSLayout::MeasureMode)
