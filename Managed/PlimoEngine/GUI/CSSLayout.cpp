/*
 * Answers the layout engine's request to measure a node by calling the managed function registered
 * for it. CSSNodeMeasureInvoke takes the node pointer, FindMeasureFunction looks it up in the
 * static map and resolves the weak reference, and MeasureFunction::Invoke runs the delegate and
 * unboxes its size. The size then goes back through the address the caller gave.
 */
#include "Managed/PlimoEngine/GUI/CSSLayout.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Metadata.h"

#include <cstring>

// Definitions inside the namespace: a file-wide using-directive would leak into combined translation units.
namespace PlimoEngine::CSSLayout
{
brenic::Ref<Native::MeasureMap> Native::s_MeasureFunctions;

MeasuredSize MeasureFunction::Invoke(void* node, float width, MeasureMode widthMode, float height,
                                     MeasureMode heightMode)
{
    // The delegate call returns the size as a boxed object, so the value is copied out from behind
    // the object header. A null result leaves the size at zero by zero.
    System::Object* result = brenic::InvokeDelegate(this, node, width, widthMode, height, heightMode);
    MeasuredSize size{};
    if (result != nullptr)
        std::memcpy(&size, reinterpret_cast<const unsigned char*>(result) + brenic::kBoxPayloadOffset,
                    sizeof size);
    return size;
}

brenic::Ref<MeasureFunction> Native::FindMeasureFunction(void* node)
{
    // The map is created by the class initialiser, so it has to have run before the lookup
    // dereferences s_MeasureFunctions.
    brenic::EnsureClassInitialized(brenic::ClassOf<Native>());
    brenic::Ref<System::WeakReference> reference = nullptr;
    if (!s_MeasureFunctions->TryGetValue(node, reference) || !reference->get_IsAlive())
        return nullptr;
    // The target can be collected between the IsAlive check and this read, so it is tested again.
    // From here the local reference holds it strongly.
    brenic::Ref<System::Object> target = reference->get_Target();
    // This is an exact class match, which makes the conversion below valid; an object of another
    // class counts as no function.
    if (!target || target->GetClass() != brenic::ClassOf<MeasureFunction>())
        return nullptr;
    return brenic::Ref<MeasureFunction>::FromObject(target.GetObject());
}

void Native::CSSNodeMeasureInvoke(void* node, float width, int32_t widthMode, float height,
                                  int32_t heightMode, void* returnValueAddress)
{
    brenic::Ref<MeasureFunction> function = FindMeasureFunction(node);
    // Without a function the return address is not written, so the caller's memory keeps what it
    // held.
    if (!function)
        return;
    const MeasuredSize size = function->Invoke(node, width, static_cast<MeasureMode>(widthMode), height,
                                               static_cast<MeasureMode>(heightMode));
    // The address must have room for two floats, width first and height second.
    float* result = static_cast<float*>(returnValueAddress);
    result[0] = size.width;
    result[1] = size.height;
}
} // namespace PlimoEngine::CSSLayout

PLIMO_DESCRIBE_ENUM(PlimoEngine::CSSLayout::MeasureMode, kPlimoEngineImage, "PlimoEngine.CSSLayout", "MeasureMode")
{
}

PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::CSSLayout::MeasuredSize, kPlimoEngineImage, "PlimoEngine.CSSLayout", "MeasuredSize")
{
    d.Field("width", &PlimoEngine::CSSLayout::MeasuredSize::width, brenic::kFieldPublic);
    d.Field("height", &PlimoEngine::CSSLayout::MeasuredSize::height, brenic::kFieldPublic);
}

// Only Invoke is described for this delegate; it has no asynchronous pair.
PLIMO_DESCRIBE(PlimoEngine::CSSLayout::MeasureFunction, kPlimoEngineImage, "PlimoEngine.CSSLayout", "MeasureFunction")
{
    d.Method("Invoke", &PlimoEngine::CSSLayout::MeasureFunction::Invoke);
}

PLIMO_DESCRIBE(PlimoEngine::CSSLayout::Native, kPlimoEngineImage, "PlimoEngine.CSSLayout", "Native")
{
    d.StaticField("s_MeasureFunctions", &PlimoEngine::CSSLayout::Native::s_MeasureFunctions);
    d.Method("FindMeasureFunction", &PlimoEngine::CSSLayout::Native::FindMeasureFunction);
    d.Method("CSSNodeMeasureInvoke", &PlimoEngine::CSSLayout::Native::CSSNodeMeasureInvoke);
}
