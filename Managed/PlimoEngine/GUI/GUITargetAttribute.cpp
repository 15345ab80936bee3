/*
 * Finds by reflection which displays a named GUI method draws on, and describes the attribute
 * class to the runtime.
 */
#include "Managed/PlimoEngine/GUI/GUITargetAttribute.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
using PlimoEngine::GUITargetAttribute;
namespace Reflection = System::Reflection;

int32_t GUITargetAttribute::GetGUITargetAttrValue(Ref<System::Type> klass, Ref<System::String> name)
{
    // The binding flags ask for instance methods only, so a static method of that name counts as
    // not found and gives -1, every display.
    Ref<Reflection::MethodInfo> method =
        klass->GetMethod(name, Reflection::kBindingInstance | Reflection::kBindingPublic | Reflection::kBindingNonPublic);
    if (!method)
        return -1;
    Ref<brenic::Array<Ref<System::Object>>> attributes = method->GetCustomAttributes(true);
    if (!attributes)
        return -1;
    for (int32_t i = 0; i < attributes->GetLength(); ++i)
    {
        // The exact class test guards the static_cast: an attribute of a derived class is passed
        // over. A method marked for display 2 gives 1 << 2 = 4.
        System::Object* attribute = attributes->Data()[i].GetObject();
        if (attribute != nullptr && attribute->GetClass() == brenic::ClassOf<GUITargetAttribute>())
            return static_cast<GUITargetAttribute*>(attribute)->displayMask;
    }
    return -1;
}

PLIMO_DESCRIBE(GUITargetAttribute, kPlimoEngineImage, "PlimoEngine", "GUITargetAttribute")
{
    d.Field("displayMask", &GUITargetAttribute::displayMask, brenic::kFieldPublic);
    d.Method(".ctor", &GUITargetAttribute::CtorDisplay);
    d.Method("GetGUITargetAttrValue", &GUITargetAttribute::GetGUITargetAttrValue);
}
