/*
 * Declares small classes that each show one trait of the object model: a value type, a virtual
 * override, a failing class initialiser, an inherited finaliser, an interface and an event. Their
 * constructors and methods give fixed, easily checked results. Setup goes through Ctor methods,
 * and a derived Ctor has to call its base's itself.
 */
#pragma once

#include "Platform/Brenic/ClassLibrary/Action.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"
#include "Platform/Brenic/ObjectModel.h"

#include <cstdint>

// Managed classes the runtime's tests run against.
namespace BrenicTests
{
struct Point
{
    PLIMO_VALUE_TYPE(Point)
public:
    int32_t x;
    int32_t y;
    int32_t Sum() { return x + y; }
    void Scale(int32_t factor)
    {
        x *= factor;
        y *= factor;
    }
};

class Node : public System::Object
{
    PLIMO_CLASS(Node, System::Object)
public:
    // A node built through this holds 7, which makes Twice-style results easy to predict.
    void Ctor() { value = 7; }
    int32_t value;
    brenic::Ref<Node> next;
    brenic::Ref<System::String> label;

    int32_t GetValue() { return value; }
    void SetValue(int32_t v) { value = v; }
    static int32_t Twice(int32_t v) { return v * 2; }
    // Writes through both references: with value 7, result becomes 8 and node refers to this same
    // object.
    void Out(int32_t& result, brenic::Ref<Node>& node)
    {
        result = value + 1;
        node = brenic::Ref<Node>(this);
    }
    // The cast drops the fraction towards zero, so MakePoint(2.9f) on a node holding 7 gives the
    // point (2, 7).
    Point MakePoint(float a) { return Point{static_cast<int32_t>(a), value}; }
    brenic::Ref<Node> GetNext() { return next; }
    bool IsPositive() { return value > 0; }
    void Fail();
    virtual int32_t Kind() { return 1; }
};

class Leaf : public Node
{
    PLIMO_CLASS(Leaf, Node)
public:
    void Ctor()
    {
        weight = 2.5f;
        // Without this call value would not be set to 7 for a Leaf.
        Node::Ctor();
    }
    float weight;
    uint8_t flag;
    double precise;
    int32_t Kind() override { return 2; }

private:
    void Update() { ++updates; }
    int32_t updates;
};

class Broken : public System::Object
{
    PLIMO_CLASS(Broken, System::Object)
public:
    static void Cctor();
    static int32_t s_Touched;
};

class Finalizable : public System::Object
{
    PLIMO_CLASS(Finalizable, System::Object)
public:
    void Finalize() override;
    static int32_t s_Finalized;
    int32_t id;
};

// Finalised through its base's finaliser.
class FinalizableChild : public Finalizable
{
    PLIMO_CLASS(FinalizableChild, Finalizable)
};

class Counter : public System::Object, public System::Collections::IEnumerator
{
    PLIMO_CLASS(Counter, System::Object)
public:
    // Advances before comparing: from -1 with limit 2 it answers true at 0 and 1, then false at 2.
    // Position keeps rising on later calls until Reset.
    bool MoveNext() override { return ++position < limit; }
    brenic::Ref<System::Object> get_Current() override { return nullptr; }
    void Reset() override { position = -1; }

    int32_t position;
    int32_t limit;
};
// An event as the game declares one: a generic action over the class itself, which the class's own
// description is the first to name.
class Announcer : public System::Object
{
    PLIMO_CLASS(Announcer, System::Object)
public:
    brenic::Ref<System::Action<brenic::Ref<Announcer>>> Announced;
    int32_t heard;
    void OnAnnounced(brenic::Ref<Announcer>) { ++heard; }
};
} // namespace BrenicTests
