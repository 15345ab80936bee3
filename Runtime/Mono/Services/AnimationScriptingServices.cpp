/*
 * Connects the animation code to the scripting runtime. MakeAnimationScriptingHooks fills a table
 * of hooks that take classes, methods and objects as void pointers, cast them back to the
 * scripting types and forward to the scripting calls. InstallAnimatorScriptMessages is separate:
 * it fills the animator's message slots with names and signature checkers, and subscribes a
 * callback that flags state machine behaviours on each script cache record announced afterwards.
 * Nothing is stored here; the slots, the callback list and the cache records hold the results.
 */
#include "Runtime/Mono/Services/AnimationScriptingServices.h"

#include "Platform/Brenic/ClassRecord.h"
#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Scripting/ManagedCall.h"
#include "Runtime/Mono/Scripting/ScriptingClass.h"
#include "Runtime/Mono/Scripting/ScriptingMethod.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"
#include "Runtime/Mono/ScriptingManager/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager/ScriptingClassLookup.h"
#include "Runtime/Mono/ScriptingManager/ScriptingManager.h"
#include "Runtime/Mono/ScriptingManager/ScriptingRuntime.h"
#include "Runtime/Mono/Scripts/MonoScriptCache.h"
#include "Runtime/Mono/Scripts/ScriptMethodChecks.h"
#include "Runtime/Mono/Services/MethodByNameCache.h"

namespace
{
ScriptingClassPtr AsClass(void* klass)
{
    return static_cast<ScriptingClassPtr>(klass);
}

void* FindClass(const char* assembly, const char* namespaze, const char* name, bool required)
{
    return required ? Scripting::GetClassOrError(assembly, namespaze, name)
                    : Scripting::GetClass(assembly, namespaze, name);
}

void* CoreClass(AnimationCoreClass which)
{
    switch (which)
    {
    case kAnimationCoreFloat:
    case kAnimationCoreInt:
    case kAnimationCoreString:
    {
        // The three basic classes belong to the scripting manager, so without one the answer is
        // null. The engine classes further down are read without asking for the manager.
        ScriptingManager* manager = GetScriptingManagerPtr();
        if (manager == nullptr)
            return nullptr;
        const CommonScriptingClasses& common = manager->GetCommonClasses();
        return which == kAnimationCoreFloat ? common.single
               : which == kAnimationCoreInt ? common.int32
                                            : common.string;
    }
    case kAnimationCoreEngineObject:
        return GetCoreScriptingClasses().object;
    case kAnimationCorePlayableBehaviour:
        return GetCoreScriptingClasses().playableBehaviour;
    case kAnimationCoreScriptableObject:
        return GetCoreScriptingClasses().scriptableObject;
    // The count is no class; it shares the null answer of a value outside the enumeration.
    case kAnimationCoreClassCount:
        break;
    }
    return nullptr;
}

// Static fields are skipped: the index counts instance fields only.
bool DeclaredField(void* klass, int32_t index, AnimationScriptField& out)
{
    // Klass is dereferenced at once, so it must not be null. The walk makes no step to the parent
    // class; a caller who wants the parent's fields asks again with the class from the parentOf
    // hook.
    const ScriptingClassPtr c = AsClass(klass);
    for (int32_t i = 0; i < c->fieldCount; ++i)
    {
        ScriptingFieldPtr field = &c->fields[i];
        // The order of the two tests matters: a static field ends the condition before index--
        // runs, so it uses up no index. With fields static A, B, C and index 1, A leaves the index
        // at 1, B turns it to 0 and is passed over, and C is the answer.
        if ((ScriptingFieldGetFlags(field) & brenic::kFieldStatic) != 0 || index-- != 0)
            continue;
        ScriptingTypePtr type = ScriptingFieldGetType(field);
        // Out is written only on a hit; when the answer is false it keeps what the caller had in
        // it.
        out = AnimationScriptField{ScriptingFieldGetName(field), ScriptingFieldGetOffset(field),
                                   ScriptingTypeGetKind(type), ScriptingTypeGetElementClass(type)};
        return true;
    }
    return false;
}

// Null for a component that is no script; the two hooks built on this pass that null on as their
// answer.
MonoBehaviour* AsScript(Component& script)
{
    return ObjectCast<MonoBehaviour>(&script);
}

// What the method returns is dropped. The answer only tells whether the call ended without an
// exception, so false means the method was entered or attempted but raised.
bool Invoke(void* method, void* instance, void** arguments, int32_t contextInstanceID)
{
    ScriptingObjectPtr exception = nullptr;
    ManagedCall::InvokeWithArguments(instance, ScriptingMethodPtr(static_cast<brenic::MethodRecord*>(method)),
                                     arguments, contextInstanceID, &exception);
    return exception == nullptr;
}

bool HasEngineAttribute(void* klass, const char* attribute)
{
    ScriptingClassPtr attributeClass = Scripting::FindEngineClass(attribute);
    // An attribute class that cannot be found counts as an attribute the class does not carry, and
    // a null class carries none.
    return klass != nullptr && attributeClass != nullptr &&
           ScriptingClassHasAttribute(AsClass(klass), attributeClass);
}
ScriptingClassPtr AnimationsClass(const char* name)
{
    return Scripting::FindClassInAssembly(Scripting::kEngineAssemblyName, "PlimoEngine.Animations", name);
}

// With the longer form the controller playable comes last; another parameter count is taken unchecked.
ScriptingMethodPtr CheckStateMessage(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* errorContext)
{
    // Entries stand in parameter order, and the method's own parameter count decides how many are
    // compared: with 3 parameters these are Animator, AnimatorStateInfo and Int32, and the last
    // entry plays no part.
    const ScriptingClassPtr expected[] = {Scripting::FindEngineClass("Animator"),
                                          Scripting::FindEngineClass("AnimatorStateInfo"),
                                          Scripting::FindClassInAssembly("mscorlib.dll", "System", "Int32"),
                                          AnimationsClass("AnimatorControllerPlayable")};
    const int count = ScriptingMethodGetParamCount(method);
    if (count != 3 && count != 4)
        return method;
    return CheckScriptMethodSignature(method, klass, expected, count, errorContext) ? method
                                                                                    : ScriptingMethodPtr();
}

// Works as CheckStateMessage does, without the state info: 2 parameters must be Animator and
// Int32, a third must be the controller playable, and a method with any other count is answered
// unchecked. A mismatch gives null, which tells the cache that the message has no usable method.
ScriptingMethodPtr CheckStateMachineMessage(ScriptingMethodPtr method, ScriptingClassPtr klass,
                                            Object* errorContext)
{
    const ScriptingClassPtr expected[] = {Scripting::FindEngineClass("Animator"),
                                          Scripting::FindClassInAssembly("mscorlib.dll", "System", "Int32"),
                                          AnimationsClass("AnimatorControllerPlayable")};
    const int count = ScriptingMethodGetParamCount(method);
    if (count != 2 && count != 3)
        return method;
    return CheckScriptMethodSignature(method, klass, expected, count, errorContext) ? method
                                                                                    : ScriptingMethodPtr();
}

void MarkStateMachineBehaviour(ScriptingClassCacheRecord* record)
{
    // The callback passes the base record, and this cast is unchecked: it relies on the announced
    // records being MonoScriptCache objects.
    MonoScriptCache* cache = static_cast<MonoScriptCache*>(record);
    // Either lookup may come back null; the matching flag then keeps its value instead of being
    // set.
    ScriptingClassPtr behaviour = Scripting::FindEngineClass("StateMachineBehaviour");
    ScriptingClassPtr shared = Scripting::FindEngineClass("SharedBetweenAnimatorsAttribute");
    // Marks only go on: another subscriber of the creation callback may have marked the class already.
    cache->isStateMachineBehaviour =
        cache->isStateMachineBehaviour || (cache->klass != nullptr && behaviour != nullptr &&
                                           ScriptingClassInheritsFrom(cache->klass, behaviour));
    cache->sharedBetweenAnimators =
        cache->sharedBetweenAnimators ||
        (cache->klass != nullptr && shared != nullptr && ScriptingClassHasAttribute(cache->klass, shared));
}
} // namespace

namespace Scripting
{
void InstallAnimatorScriptMessages()
{
    // Position in this array fixes the slot: OnStateEnter goes to kAnimatorStateEnter and
    // OnStateIK to kAnimatorStateEnter + 4, so reordering the names would attach messages to the
    // wrong entries.
    const char* const states[] = {"OnStateEnter", "OnStateExit", "OnStateUpdate", "OnStateMove", "OnStateIK"};
    for (int i = 0; i < 5; ++i)
        RegisterScriptMessageSlot(kAnimatorStateEnter + i, &CheckStateMessage, states[i]);
    // Follows directly on the five state messages, hence offset 5, but takes the checker for the
    // shorter parameter list.
    RegisterScriptMessageSlot(kAnimatorStateEnter + 5, &CheckStateMachineMessage, "OnStateMachineEnter");
    RegisterScriptMessageSlot(kAnimatorStateMachineExit, &CheckStateMachineMessage, "OnStateMachineExit");
    CallbackList<ScriptingClassCacheRecord*>& created = EngineCallbackHub::Get().scriptCacheRecordCreated;
    // Removing the callback first keeps a single subscription if this function runs again. Records
    // created before the registration are not visited, so it has to come before the first script
    // cache is built.
    created.Unregister(&MarkStateMachineBehaviour);
    created.Register(&MarkStateMachineBehaviour);
}

AnimationScriptingHooks MakeAnimationScriptingHooks()
{
    AnimationScriptingHooks hooks;
    hooks.findClass = &FindClass;
    hooks.registerInitAndCleanup = &RegisterScriptingInitAndCleanup;
    hooks.coreClass = &CoreClass;
    hooks.classOf = [](void* object) -> void*
    { return ScriptingObjectGetClass(static_cast<ScriptingObjectPtr>(object)); };
    hooks.parentOf = [](void* klass) -> void* { return ScriptingClassGetParent(AsClass(klass)); };
    hooks.isSubclassOf = [](void* klass, void* base)
    { return ScriptingClassIsSubclassOf(AsClass(klass), AsClass(base)); };
    hooks.isEnum = [](void* klass) { return ScriptingClassIsEnum(AsClass(klass)); };
    hooks.className = [](void* klass) { return ScriptingClassGetName(AsClass(klass)); };
    hooks.declaredField = &DeclaredField;
    // Answers the class of the script attached to the component, which is null for components that
    // are not scripts.
    hooks.scriptClassOf = [](Component& script) -> void*
    {
        MonoBehaviour* behaviour = AsScript(script);
        return behaviour != nullptr ? behaviour->GetClass() : nullptr;
    };
    hooks.scriptInstanceOf = [](Component& script) -> void*
    {
        MonoBehaviour* behaviour = AsScript(script);
        return behaviour != nullptr ? behaviour->GetInstance() : nullptr;
    };
    hooks.findMethod = [](void* klass, const char* name) -> void*
    { return LookupMethodCached(AsClass(klass), name).method; };
    // A method crosses the table as a bare MethodRecord pointer and is made a ScriptingMethodPtr
    // again before use, here as in parameterClass and Invoke.
    hooks.parameterCount = [](void* method)
    { return ScriptingMethodGetParamCount(ScriptingMethodPtr(static_cast<brenic::MethodRecord*>(method))); };
    hooks.parameterClass = [](void* method, int32_t index) -> void*
    {
        ScriptingTypePtr type = ScriptingMethodGetParamType(
            ScriptingMethodPtr(static_cast<brenic::MethodRecord*>(method)), index);
        // Without a parameter type there is nothing to convert, so null goes back as the class.
        return type != nullptr ? ScriptingClassFromType(type) : nullptr;
    };
    // May create the managed object if the engine object has none yet; instanceIDOf below goes the
    // other way, from wrapper to instance ID.
    hooks.wrapperOf = [](Object& object) -> void* { return GetOrCreateScriptingWrapper(&object); };
    hooks.instanceIDOf = [](void* wrapper)
    { return GetInstanceIDFromScriptingWrapper(static_cast<ScriptingObjectPtr>(wrapper)); };
    hooks.engineTypeOf = [](void* klass) { return Scripting::ClassToEngineType(AsClass(klass)); };
    hooks.newObject = [](void* klass) -> void* { return ScriptingObjectNew(AsClass(klass)); };
    hooks.newString = [](const char* utf8) -> void* { return ScriptingStringNew(utf8); };
    hooks.invoke = &Invoke;
    hooks.hasEngineAttribute = &HasEngineAttribute;
    return hooks;
}
} // namespace Scripting
