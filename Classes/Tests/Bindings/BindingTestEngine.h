#pragma once

#include "Platform/Brenic/Exceptions.h"
#include "Platform/Brenic/InternalCalls.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Mono/Scripting/ScriptingTypes.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"

#include <string>

class GameObject;
class Transform;

// The engine started in this process as the player starts it, on the sample bundle whose script manager
// names this program's test assembly. Bindings are called as managed code calls them: resolved
// by their call signature and called with managed wrappers and values.

#define BINDING(Signature, ...) PLIMO_ICALL(Signature, __VA_ARGS__)

// A data-writer file of the bundle with stored script components, in the description language.
extern const char kStoredScriptDataFile[];
extern const char kStoredScriptData[];

void RunFrames(int count);
GameObject& NewGameObject(const char* name);
Transform& TransformOf(GameObject& gameObject);
// A component of class T on a new game object of that name.
template <typename T>
T& NewComponent(const char* name)
{
    return *static_cast<T*>(AddComponent(NewGameObject(name), T::GetClassTypeRecord()));
}
ScriptingObjectPtr Wrapper(void* object);
// Values passed by reference as bindings take them: managed callers pass their own locals.
inline Vector3f* V(const Vector3f* value)
{
    return const_cast<Vector3f*>(value);
}
inline Quaternionf* Q(const Quaternionf* value)
{
    return const_cast<Quaternionf*>(value);
}
inline Matrix4x4f* M(Matrix4x4f* value)
{
    return value;
}
ScriptingStringPtr Text(const char* text);
std::string Utf8(ScriptingStringPtr text);
void DestroyImmediate(void* object);

// What a call raised: class name (with namespace) and message; empty when it returned.
struct Raised
{
    std::string type;
    std::string message;
};
Raised Describe(System::Object* exception);
// Runs the call on a thread of its own that is attached to the managed runtime, as engine threads
// that run managed code are.
void RunOnOtherThread(void (*call)(void*), void* context);
template <typename F>
void RunOnOtherThread(F call)
{
    RunOnOtherThread([](void* context) { (*static_cast<F*>(context))(); }, &call);
}
template <typename F>
Raised RaisedBy(F call)
{
    try
    {
        call();
    }
    catch (const brenic::ManagedException& raised)
    {
        return Describe(raised.exception);
    }
    return {};
}
