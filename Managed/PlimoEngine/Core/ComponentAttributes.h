#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"

// The attributes of component classes that the engine reads through AttributeHelperEngine.

namespace PlimoEngine
{
// The components a component needs on its game object: up to three classes.
class RequiredComponent : public System::Attribute
{
    PLIMO_CLASS(RequiredComponent, System::Attribute)
public:
    void CtorType(brenic::Ref<System::Type> requiredComponent) { type0 = requiredComponent; }
    void CtorTypes(brenic::Ref<System::Type> first, brenic::Ref<System::Type> second)
    {
        type0 = first;
        type1 = second;
    }
    void CtorThreeTypes(brenic::Ref<System::Type> first, brenic::Ref<System::Type> second,
                        brenic::Ref<System::Type> third)
    {
        CtorTypes(first, second);
        type2 = third;
    }

    brenic::Ref<System::Type> type0;
    brenic::Ref<System::Type> type1;
    brenic::Ref<System::Type> type2;
};

// At most one instance on a game object; only its presence counts.
class SingleComponent : public System::Attribute
{
    PLIMO_CLASS(SingleComponent, System::Attribute)
};

// The script runs in edit mode; only its presence counts.
class RunInEditMode : public System::Attribute
{
    PLIMO_CLASS(RunInEditMode, System::Attribute)
};
} // namespace PlimoEngine
