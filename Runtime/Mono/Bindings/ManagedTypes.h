#pragma once

// The managed classes the bindings take and return. A binding's parameter and result types are the
// managed caller's own (a call through a function pointer of another type is undefined), so bindings
// name them; the scripting bridge sees only their addresses.

namespace System
{
class Object;
class String;
class Array;
class Type;
class Exception;
} // namespace System

namespace PlimoEngine
{
class Object;
class GameObject;
class Component;
class Transform;
class Behaviour;
class MonoBehaviour;
class ScriptableObject;
class Coroutine;
class AnimationCurve;
class Gradient;
class RectOffset;
struct Vector3;
struct Quaternion;
struct Matrix4x4;
struct Touch;
} // namespace PlimoEngine
