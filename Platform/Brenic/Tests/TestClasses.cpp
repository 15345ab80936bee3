/*
 * Gives the shared test classes their type descriptions and defines the bodies and static counters
 * that the header leaves open. Each describe block pairs a name with a member pointer, so a lookup
 * by name can end at the C++ member. Broken and Finalizable count their runs in statics, which a
 * test can read without holding an object.
 */
#include "Platform/Brenic/Tests/TestClasses.h"

#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Exceptions.h"
#include "Platform/Brenic/Tests/BrenicTestSupport.h"

using namespace BrenicTests;

int32_t Broken::s_Touched;
int32_t Finalizable::s_Finalized;

void Node::Fail()
{
    brenic::RaiseNew(brenic::ClassOf<System::InvalidOperationException>(), "node failed");
}

// The count goes up before the raise, so a run is visible even though the initialiser fails to
// complete.
void Broken::Cctor()
{
    ++s_Touched;
    brenic::RaiseNew(brenic::ClassOf<System::InvalidOperationException>(), "no statics today");
}

// Counts in a static because the object itself is on its way out when this runs.
void Finalizable::Finalize()
{
    ++s_Finalized;
}

PLIMO_DESCRIBE_VALUE_TYPE(Point, kBrenicTestImage, "BrenicTests", "Point")
{
    d.Field("x", &Point::x, brenic::kFieldPublic);
    d.Field("y", &Point::y, brenic::kFieldPublic);
    d.Method("Sum", &Point::Sum);
    d.Method("Scale", &Point::Scale);
}

PLIMO_DESCRIBE(Node, kBrenicTestImage, "BrenicTests", "Node")
{
    d.Field("value", &Node::value, brenic::kFieldPublic);
    d.Field("next", &Node::next);
    d.Field("label", &Node::label);
    d.Method("GetValue", &Node::GetValue);
    d.Method("SetValue", &Node::SetValue);
    d.Method("Twice", &Node::Twice);
    d.Method("Out", &Node::Out);
    d.Method("MakePoint", &Node::MakePoint);
    d.Method("GetNext", &Node::GetNext);
    d.Method("IsPositive", &Node::IsPositive);
    d.Method("Fail", &Node::Fail);
    // Marked virtual here and in Leaf, which overrides it: a virtual call on a Leaf gives 2, on a
    // plain Node 1.
    d.Method("Kind", &Node::Kind, brenic::kMethodPublic | brenic::kMethodVirtual);
}

PLIMO_DESCRIBE(Leaf, kBrenicTestImage, "BrenicTests", "Leaf")
{
    d.Field("weight", &Leaf::weight, brenic::kFieldPublic);
    d.Field("flag", &Leaf::flag);
    d.Field("precise", &Leaf::precise);
    d.Field("updates", &Leaf::updates);
    d.Method("Kind", &Leaf::Kind, brenic::kMethodPublic | brenic::kMethodVirtual);
}

PLIMO_DESCRIBE(Broken, kBrenicTestImage, "BrenicTests", "Broken")
{
    d.StaticField("s_Touched", &Broken::s_Touched);
}

PLIMO_DESCRIBE(Finalizable, kBrenicTestImage, "BrenicTests", "Finalizable")
{
    d.Field("id", &Finalizable::id);
}

PLIMO_DESCRIBE(FinalizableChild, kBrenicTestImage, "BrenicTests", "FinalizableChild")
{
}

PLIMO_DESCRIBE(Counter, kBrenicTestImage, "BrenicTests", "Counter")
{
    // The interface is named separately because Counter's PLIMO_CLASS line mentions System::Object
    // alone as its base.
    d.Implements<System::Collections::IEnumerator>();
    d.Field("position", &Counter::position);
    d.Field("limit", &Counter::limit);
    d.Method("MoveNext", &Counter::MoveNext);
}

PLIMO_DESCRIBE(Announcer, kBrenicTestImage, "BrenicTests", "Announcer")
{
    d.Field("Announced", &Announcer::Announced);
    d.Field("heard", &Announcer::heard);
    d.Method("OnAnnounced", &Announcer::OnAnnounced);
}
