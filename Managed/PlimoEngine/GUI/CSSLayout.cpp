#include "Managed/PlimoEngine/GUI/CSSLayout.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Metadata.h"

#include <cstring>

using namespace PlimoEngine::CSSLayout;

brenic::Ref<Native::MeasureMap> Native::s_MeasureFunctions;

MeasuredSize MeasureFunction::Invoke(void* node, float width, MeasureMode widthMode, float height,
                                     MeasureMode heightMode)
{
    System::Object* result = brenic::InvokeDelegate(this, node, width, widthMode, height, heightMode);
    MeasuredSize size{};
    if (result != nullptr)
        std::memcpy(&size, reinterpret_cast<const unsigned char*>(result) + brenic::kBoxPayloadOffset,
                    sizeof size);
    return size;
}

brenic::Ref<MeasureFunction> Native::FindMeasureFunction(void* node)
{
    brenic::EnsureClassInitialized(brenic::ClassOf<Native>());
    brenic::Ref<System::WeakReference> reference = nullptr;
    if (!s_MeasureFunctions->TryGetValue(node, reference) || !reference->get_IsAlive())
        return nullptr;
    brenic::Ref<System::Object> target = reference->get_Target();
    if (!target || target->GetClass() != brenic::ClassOf<MeasureFunction>())
        return nullptr;
    return brenic::Ref<MeasureFunction>::FromObject(target.GetObject());
}

void Native::CSSNodeMeasureInvoke(void* node, float width, int32_t widthMode, float height,
                                  int32_t heightMode, void* returnValueAddress)
{
    brenic::Ref<MeasureFunction> function = FindMeasureFunction(node);
    if (!function)
        return;
    const MeasuredSize size = function->Invoke(node, width, static_cast<MeasureMode>(widthMode), height,
                                               static_cast<MeasureMode>(heightMode));
    float* result = static_cast<float*>(returnValueAddress);
    result[0] = size.width;
    result[1] = size.height;
}

PLIMO_DESCRIBE_ENUM(MeasureMode, kPlimoEngineImage, "PlimoEngine.CSSLayout", "MeasureMode")
{
}

PLIMO_DESCRIBE_VALUE_TYPE(MeasuredSize, kPlimoEngineImage, "PlimoEngine.CSSLayout", "MeasuredSize")
{
    d.Field("width", &MeasuredSize::width, brenic::kFieldPublic);
    d.Field("height", &MeasuredSize::height, brenic::kFieldPublic);
}

PLIMO_DESCRIBE(MeasureFunction, kPlimoEngineImage, "PlimoEngine.CSSLayout", "MeasureFunction")
{
    d.Method("Invoke", &MeasureFunction::Invoke);
}

PLIMO_DESCRIBE(Native, kPlimoEngineImage, "PlimoEngine.CSSLayout", "Native")
{
    d.StaticField("s_MeasureFunctions", &Native::s_MeasureFunctions);
    d.Method("FindMeasureFunction", &Native::FindMeasureFunction);
    d.Method("CSSNodeMeasureInvoke", &Native::CSSNodeMeasureInvoke);
}
