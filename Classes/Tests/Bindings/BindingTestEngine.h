#pragma once

#include "Platform/Brenic/Exceptions.h"
#include "Platform/Brenic/InternalCalls.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Mono/Bindings/ManagedTypes.h"
#include "Runtime/Mono/Scripting/ScriptingTypes.h"

#include <string>

class GameObject;
class Transform;

// The engine started in this process as the player starts it, on the sample bundle whose script manager
// names this program's test assembly. Bindings are called as managed code calls them: resolved
// by their call signature and called with managed wrappers and values.

#define BINDING(Signature, ...) PLIMO_ICALL(Signature, __VA_ARGS__)

void RunFrames(int count);
GameObject& NewGameObject(const char* name);
Transform& TransformOf(GameObject& gameObject);
ScriptingObjectPtr WrapperObject(void* object);
// The engine object's wrapper as the managed class a binding takes.
template <typename M = PlimoEngine::Object>
M* Wrapper(void* object)
{
    return reinterpret_cast<M*>(WrapperObject(object));
}
template <typename M>
ScriptingObjectPtr AsObject(M* managed)
{
    return reinterpret_cast<ScriptingObjectPtr>(managed);
}
// Engine values passed by reference as the managed value types of the same layout.
inline PlimoEngine::Vector3* V(Vector3f* value)
{
    return reinterpret_cast<PlimoEngine::Vector3*>(value);
}
inline PlimoEngine::Vector3* V(const Vector3f* value)
{
    return V(const_cast<Vector3f*>(value));
}
inline PlimoEngine::Quaternion* Q(Quaternionf* value)
{
    return reinterpret_cast<PlimoEngine::Quaternion*>(value);
}
inline PlimoEngine::Quaternion* Q(const Quaternionf* value)
{
    return Q(const_cast<Quaternionf*>(value));
}
inline PlimoEngine::Matrix4x4* M(Matrix4x4f* value)
{
    return reinterpret_cast<PlimoEngine::Matrix4x4*>(value);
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
