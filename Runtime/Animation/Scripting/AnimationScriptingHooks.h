#pragma once

#include <cstdint>

class Component;
class Object;
struct TypeRecord;

// What animation needs of the scripting runtime to reach script code: its classes, the methods and
// fields of script classes, new managed objects and calls. The bridge sits above and fills this at
// start-up. Classes, methods and managed objects are the runtime's own pointers.

// Classes the animation side compares against.
enum AnimationCoreClass : int32_t
{
    kAnimationCoreFloat = 0,
    kAnimationCoreInt,
    kAnimationCoreString,
    // The engine's managed Object: every class standing for an engine object derives from it.
    kAnimationCoreEngineObject,
    kAnimationCorePlayableBehaviour,
    kAnimationCoreScriptableObject,
    kAnimationCoreClassCount
};

// One field a class declares itself.
struct AnimationScriptField
{
    const char* name;
    // From the start of the object, header included (for value types: as if boxed).
    int32_t offset;
    // The runtime's element-type code of the field's type.
    int32_t typeKind;
    // The class of the field's type; for arrays, the element class.
    void* typeClass;
};

struct AnimationScriptingHooks
{
    // A class by assembly, namespace and name; a missing required class is logged, an optional one not.
    void* (*findClass)(const char* assembly, const char* namespaze, const char* name, bool required) = nullptr;
    // Lists a fill and a clear with the scripting runtime's initialise and clean-up lists.
    void (*registerInitAndCleanup)(void (*initialize)(), void (*cleanup)()) = nullptr;
    void* (*coreClass)(AnimationCoreClass which) = nullptr;

    void* (*classOf)(void* object) = nullptr;
    void* (*parentOf)(void* klass) = nullptr;
    bool (*isSubclassOf)(void* klass, void* base) = nullptr;
    bool (*isEnum)(void* klass) = nullptr;
    const char* (*className)(void* klass) = nullptr;
    // The index-th instance field klass declares itself, in its own order; false past the last.
    bool (*declaredField)(void* klass, int32_t index, AnimationScriptField& out) = nullptr;

    // The script class of a script component and its managed instance; null for none.
    void* (*scriptClassOf)(Component& script) = nullptr;
    void* (*scriptInstanceOf)(Component& script) = nullptr;
    // An instance method of that name in the class or a base, from the bridge's method cache.
    void* (*findMethod)(void* klass, const char* name) = nullptr;
    int32_t (*parameterCount)(void* method) = nullptr;
    void* (*parameterClass)(void* method, int32_t index) = nullptr;

    // The managed wrapper of an engine object, made when it has none.
    void* (*wrapperOf)(Object& object) = nullptr;
    // The engine object behind a wrapper (0 for null), and the engine class a managed class stands for.
    int32_t (*instanceIDOf)(void* wrapper) = nullptr;
    const TypeRecord* (*engineTypeOf)(void* klass) = nullptr;
    // A new zero-filled object of the class (no constructor runs), and a new string.
    void* (*newObject)(void* klass) = nullptr;
    void* (*newString)(const char* utf8) = nullptr;
    // Calls the method on the instance with the arguments as the bridge lays them out (values by
    // address, objects as themselves); an exception is logged under the instance ID and the call returns
    // false.
    bool (*invoke)(void* method, void* instance, void** arguments, int32_t contextInstanceID) = nullptr;
    // Whether the class carries the engine attribute of that name (namespace "PlimoEngine").
    bool (*hasEngineAttribute)(void* klass, const char* attribute) = nullptr;
};

void SetAnimationScriptingHooks(const AnimationScriptingHooks& hooks);
const AnimationScriptingHooks& GetAnimationScriptingHooks();
