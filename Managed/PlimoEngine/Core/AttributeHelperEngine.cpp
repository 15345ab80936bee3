/*
 * Answers questions about the attributes on script classes: which base forbids duplicates, which
 * components are required, whether a script runs in edit mode and in what order it executes. The
 * first three walk the base classes up to MonoBehaviour and read each class's own attributes. The
 * execution order instead leaves the search through base classes to a single inherited lookup.
 */
#include "Managed/PlimoEngine/Core/AttributeHelperEngine.h"

#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Managed/PlimoEngine/Core/ScriptingAttributes.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
using brenic::TypeObjectOf;
using PlimoEngine::AttributeHelperEngine;
using System::Type;

Ref<brenic::Array<Ref<PlimoEngine::SingleComponent>>> AttributeHelperEngine::_disallowMultipleComponentArray;
Ref<brenic::Array<Ref<PlimoEngine::RunInEditMode>>> AttributeHelperEngine::_executeInEditModeArray;
Ref<brenic::Array<Ref<PlimoEngine::RequiredComponent>>> AttributeHelperEngine::_requireComponentArray;

namespace
{
// The walk stops before MonoBehaviour, whose own attributes are never read. The null test ends it
// for classes that do not derive from MonoBehaviour, once the bases run out.
bool IsWalkEnd(Ref<Type> type)
{
    return !type || type == TypeObjectOf<PlimoEngine::MonoBehaviour>();
}

// A class's own attributes of one class, as that class's array (anything else is an invalid cast).
System::Array* OwnAttributes(Ref<Type> type, brenic::ClassRecord* attribute)
{
    // False leaves out inherited attributes. The walks visit every base themselves, so inherited
    // ones would be counted again at each level.
    Ref<System::Array> found = type->GetCustomAttributes(TypeObjectOf(attribute), false);
    if (found && found->GetClass()->elementClass != attribute)
        brenic::RaiseInvalidCastException();
    return found.Get();
}
} // namespace

// Gives each static array one empty slot; before this runs they hold no array.
void AttributeHelperEngine::Cctor()
{
    _disallowMultipleComponentArray = brenic::NewArrayOf<Ref<SingleComponent>>(1);
    _executeInEditModeArray = brenic::NewArrayOf<Ref<RunInEditMode>>(1);
    _requireComponentArray = brenic::NewArrayOf<Ref<RequiredComponent>>(1);
}

// Returns the base-most class that carries the attribute, or null if there is none. With C
// deriving from B and B from A, and the attribute on both A and B, the answer for C is A.
Ref<Type> AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(Ref<Type> type)
{
    Ref<System::Collections::Generic::Stack<Ref<Type>>> types =
        brenic::New<System::Collections::Generic::Stack<Ref<Type>>>();
    // Pushed from derived to base, so that popping starts at the class nearest MonoBehaviour.
    for (; !IsWalkEnd(type); type = type->get_BaseType())
        types->Push(type);
    while (types->get_Count() > 0)
    {
        Ref<Type> candidate = types->Pop();
        if (brenic::LengthOf(OwnAttributes(candidate, brenic::ClassOf<SingleComponent>())) > 0)
            return candidate;
    }
    return nullptr;
}

// Collects required types from the class itself upwards, keeping duplicates. The result is null
// when no class in the walk has the attribute, and an empty array when attributes exist but name
// no types.
Ref<brenic::Array<Ref<Type>>> AttributeHelperEngine::GetRequiredComponents(Ref<Type> klass)
{
    Ref<System::Collections::Generic::List<Ref<Type>>> list = nullptr;
    while (!IsWalkEnd(klass))
    {
        Ref<System::Object> attributes(OwnAttributes(klass, brenic::ClassOf<RequiredComponent>()));
        Ref<Type> baseType = klass->get_BaseType();
        const int32_t count = brenic::LengthOf(attributes.GetObject());
        for (int32_t i = 0; i < count; ++i)
        {
            // The cast needs no check of its own, since OwnAttributes has already compared the
            // array's element class.
            RequiredComponent* required =
                static_cast<RequiredComponent*>(brenic::ItemsOf(attributes.GetObject())[i].GetObject());
            // Shortcut for a single attribute on a class directly below MonoBehaviour, with
            // nothing collected before. It returns all three slots as they are, so one required
            // type X gives X, null, null and callers must skip nulls. The list path drops nulls:
            // two attributes naming X and Y give an array of exactly two.
            if (!list && count == 1 && baseType == TypeObjectOf<MonoBehaviour>())
            {
                Ref<brenic::Array<Ref<Type>>> types = brenic::NewArrayOf<Ref<Type>>(3);
                types->Data()[0] = required->type0;
                types->Data()[1] = required->type1;
                types->Data()[2] = required->type2;
                return types;
            }
            if (!list)
                list = brenic::New<System::Collections::Generic::List<Ref<Type>>>();
            for (Ref<Type> type : {required->type0, required->type1, required->type2})
                if (type)
                    list->Add(type);
        }
        // The base was fetched before the loop because the shortcut tests it as well.
        klass = baseType;
    }
    if (!list)
        return nullptr;
    Ref<brenic::Array<Ref<Type>>> types = brenic::NewArrayOf<Ref<Type>>(list->get_Count());
    for (int32_t i = 0; i < list->get_Count(); ++i)
        types->Data()[i] = list->get_Item(i);
    return types;
}

// One marked class anywhere in the walk is enough, so a script also counts when just its base has
// the attribute.
bool AttributeHelperEngine::CheckIsEditorScript(Ref<Type> klass)
{
    for (; !IsWalkEnd(klass); klass = klass->get_BaseType())
        if (brenic::LengthOf(OwnAttributes(klass, brenic::ClassOf<RunInEditMode>())) > 0)
            return true;
    return false;
}

int32_t AttributeHelperEngine::GetDefaultExecutionOrderFor(Ref<Type> klass)
{
    Ref<DefaultExecutionOrder> order = FindAttributeOfType<DefaultExecutionOrder>(klass);
    // A class without the attribute gets 0, the same as one that states 0 explicitly.
    return order ? order->executionOrder : 0;
}

// True includes attributes inherited from base classes. If several match, the first one in the
// returned array is used; if none do, the result is null.
Ref<System::Object> AttributeHelperEngine::FindAttribute(Ref<Type> klass, Ref<Type> attribute)
{
    Ref<System::Array> found = klass->GetCustomAttributes(attribute, true);
    if (!found || found->GetLength() == 0)
        return nullptr;
    return brenic::ItemsOf(found.GetObject())[0];
}

PLIMO_DESCRIBE(AttributeHelperEngine, kPlimoEngineImage, "PlimoEngine", "AttributeHelperEngine")
{
    d.StaticField("_disallowMultipleComponentArray", &AttributeHelperEngine::_disallowMultipleComponentArray);
    d.StaticField("_executeInEditModeArray", &AttributeHelperEngine::_executeInEditModeArray);
    d.StaticField("_requireComponentArray", &AttributeHelperEngine::_requireComponentArray);
    d.Method("GetParentTypeDisallowingMultipleInclusion",
             &AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion);
    d.Method("GetRequiredComponents", &AttributeHelperEngine::GetRequiredComponents);
    d.Method("CheckIsEditorScript", &AttributeHelperEngine::CheckIsEditorScript);
    d.Method("GetDefaultExecutionOrderFor", &AttributeHelperEngine::GetDefaultExecutionOrderFor);
}
