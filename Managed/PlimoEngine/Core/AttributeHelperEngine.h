#pragma once

#include "Managed/PlimoEngine/Core/ComponentAttributes.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"

// What the engine asks about a script class's attributes when it loads the script. Each walk goes
// from the class through its bases and stops before MonoBehaviour, which is not examined.

namespace PlimoEngine
{
class AttributeHelperEngine : public System::Object
{
    PLIMO_CLASS(AttributeHelperEngine, System::Object)
public:
    static void Cctor();

    // The most basic class of the walk that carries SingleComponent itself; null when none does.
    static brenic::Ref<System::Type>
    GetParentTypeDisallowingMultipleInclusion(brenic::Ref<System::Type> type);
    // The classes the walk's RequiredComponent attributes name; null when there are none.
    static brenic::Ref<brenic::Array<brenic::Ref<System::Type>>>
    GetRequiredComponents(brenic::Ref<System::Type> klass);
    static bool CheckIsEditorScript(brenic::Ref<System::Type> klass);
    static int32_t GetDefaultExecutionOrderFor(brenic::Ref<System::Type> klass);

    // The first attribute of class T on the class, inherited ones included, or null.
    template <typename T>
    static brenic::Ref<T> FindAttributeOfType(brenic::Ref<System::Type> klass)
    {
        return brenic::Ref<T>::FromObject(FindAttribute(klass, brenic::TypeObjectOf<T>()).GetObject());
    }
    static brenic::Ref<System::Object> FindAttribute(brenic::Ref<System::Type> klass,
                                                     brenic::Ref<System::Type> attribute);

    static brenic::Ref<brenic::Array<brenic::Ref<SingleComponent>>> _disallowMultipleComponentArray;
    static brenic::Ref<brenic::Array<brenic::Ref<RunInEditMode>>> _executeInEditModeArray;
    static brenic::Ref<brenic::Array<brenic::Ref<RequiredComponent>>> _requireComponentArray;
};
} // namespace PlimoEngine
