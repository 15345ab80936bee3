/*
 * Drives game objects, components, tags, messages and transforms through managed handles and
 * checks the results, the log text and the exceptions. Each test builds its own small hierarchy
 * with NewManaged, and destroys its roots at the end so that later tests don't find the objects.
 * Calls that refuse by logging are watched with LogCapture, calls that raise are run through
 * RaisedBy, which hands back the exception's type and message. Calls made on probes collect in the
 * list behind ProbeCalls, which is shared and has to be cleared before anything in it is counted.
 */
#include "Classes/Tests/Bindings/BindingTestEngine.h"
#include "Classes/Tests/Bindings/BindingTestScripts.h"
#include "Managed/PlimoEngine/Audio/AudioComponents.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <gc/gc.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

// Game objects, components and transforms as game code reaches them: through the managed interface,
// on real engine objects in the engine started as the player starts it.

using brenic::Ref;
namespace PE = PlimoEngine;

namespace SceneInterfaceTests
{
typedef System::Collections::Generic::List<Ref<PE::Component>> ComponentList;
typedef System::Collections::Generic::List<Ref<BindingTests::Probe>> ProbeList;

Ref<System::String> MS(const char* text)
{
    return brenic::Strings::FromUtf8(text);
}

// A null handle turns into a visible text, so a missing string fails a comparison instead of being
// converted. The returned std::string copies the characters before the temporary from ToUtf8 ends
// with the return statement.
std::string MU(Ref<System::String> text)
{
    return text ? brenic::Strings::ToUtf8(text).c_str() : "<null>";
}

template <typename T>
Ref<T> HandleOf(void* object)
{
    return Ref<T>::FromObject(static_cast<System::Object*>(Wrapper(object)));
}

Ref<PE::GameObject> NewManaged(const char* name)
{
    return PE::GameObject::New(MS(name));
}

::GameObject& NativeOf(Ref<PE::Object> handle)
{
    // The cast is unchecked: the handle must stand for a live game object, although the parameter
    // type would also accept a component.
    return *static_cast<::GameObject*>(handle->m_NativeObject);
}

// A probe script added the way game code adds one.
Ref<BindingTests::Probe> AddProbe(Ref<PE::GameObject> gameObject)
{
    return gameObject->AddComponent<BindingTests::Probe>();
}

// Compares axis by axis with an absolute tolerance. A failure is reported at the lines in here, so
// the text in what is needed to tell which call it came from.
void ExpectNear(const PE::Vector3& a, const PE::Vector3& b, const char* what)
{
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

// Rotations compared up to sign.
void ExpectSameRotation(const PE::Quaternion& a, const PE::Quaternion& b, const char* what)
{
    // A quaternion and its negation are the same rotation, so only the size of the dot product
    // counts: identity (0,0,0,1) against (0,0,0,-1) gives -1, which passes as 1. For unit
    // quaternions this is the cosine of half the angle between them, so a tolerance of 1e-4 still
    // lets about 1.6 degrees through.
    const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-4f) << what;
}
} // namespace SceneInterfaceTests
using namespace SceneInterfaceTests;

TEST(ManagedGameObjects, ConstructedGameObjectsHaveATransformAndAnswerThemselves)
{
    Ref<PE::GameObject> named = NewManaged("Built");
    // A null name is accepted and replaced by the default name checked below.
    Ref<PE::GameObject> unnamed = PE::GameObject::New(nullptr);
    EXPECT_EQ(MU(named->get_name()), "Built");
    EXPECT_EQ(MU(unnamed->get_name()), "New Game Object");
    EXPECT_EQ(named->get_gameObject(), named);
    Ref<PE::Transform> transform = named->get_transform();
    ASSERT_TRUE(static_cast<bool>(transform));
    EXPECT_EQ(transform->get_gameObject(), named);
    EXPECT_EQ(transform->get_transform(), transform);
    // The search is by name, so it runs before the clones of this object are made, while a single
    // object of this test is called Built.
    EXPECT_EQ(Ref<PE::GameObject>(PE::GameObject::Find(MS("Built"))), named);

    named->set_layer(8);
    EXPECT_EQ(named->get_layer(), 8);
    {
        LogCapture capture;
        // 32 is the first value past the range. The call logs and returns without raising, and the
        // layer keeps the 8 set before.
        named->set_layer(32);
        EXPECT_TRUE(capture.Contains(
            "A game object can only be in one layer. The layer needs to be in the range [0...31]"));
    }
    EXPECT_EQ(named->get_layer(), 8);
    // Clones placed by position and rotation, with and without a parent.
    Ref<PE::GameObject> placed = brenic::CastClass<PE::GameObject>(PE::Object::Instantiate(
        Ref<PE::Object>(named), PE::Vector3{1, 2, 3}, PE::Quaternion::get_identity()));
    ExpectNear(placed->get_transform()->get_position(), PE::Vector3{1, 2, 3}, "placed clone");
    Ref<PE::GameObject> under = brenic::CastClass<PE::GameObject>(
        PE::Object::Instantiate(Ref<PE::Object>(named), PE::Vector3{4, 5, 6}, PE::Quaternion::get_identity(),
                                placed->get_transform()));
    EXPECT_EQ(under->get_transform()->get_parent(), placed->get_transform());
    // The position given to Instantiate is a world position even with a parent. Taken as local
    // under the parent at (1,2,3), it would come out as (5,7,9).
    ExpectNear(under->get_transform()->get_position(), PE::Vector3{4, 5, 6}, "clone under a parent");
    // The clone under this one is its child and goes with it, so it needs no call of its own.
    PE::Object::DestroyImmediate(placed);

    named->SetActive(false);
    EXPECT_FALSE(named->get_activeSelf());
    PE::Object::DestroyImmediate(named);
    PE::Object::DestroyImmediate(unnamed);
}

// Measures the typed lookup with the collector's running total of allocated bytes. That total
// doesn't go down when memory is collected, so an equal value before and after means that nothing
// was allocated in between.
TEST(ManagedGameObjects, TypedLookupWritesOnlyItsSlotAndAllocatesNothing)
{
    Ref<PE::GameObject> gameObject = NewManaged("Lookup");
    Ref<PE::Transform> transform = gameObject->get_transform();
    Ref<BindingTests::Probe> probe = AddProbe(gameObject);
    ASSERT_TRUE(static_cast<bool>(probe));
    // First calls resolve their internal calls and the type objects.
    EXPECT_EQ(gameObject->GetComponent<PE::Transform>(), transform);
    EXPECT_EQ(transform->GetComponent<BindingTests::Probe>(), probe);
    // A class the object doesn't have answers null without raising. The misses are warmed up here
    // as well as the hits, because the loop below measures both.
    EXPECT_EQ(transform->GetComponent<PE::AudioSource>(), nullptr);
    EXPECT_EQ(gameObject->GetComponent<PE::AudioSource>(), nullptr);

    const size_t before = GC_get_total_bytes();
    // Results are gathered in a flag and checked after the second reading, which keeps the test's
    // own checks out of the measured stretch. The 64 rounds make 256 lookups, but the first wrong
    // answer cuts the rest short, so the byte count means something only when allFound also holds.
    bool allFound = true;
    for (int i = 0; i < 64; ++i)
    {
        allFound = allFound && gameObject->GetComponent<PE::Transform>() == transform &&
                   probe->GetComponent<PE::Transform>() == transform &&
                   transform->GetComponent<PE::AudioSource>() == nullptr &&
                   gameObject->GetComponent<PE::AudioSource>() == nullptr;
    }
    EXPECT_EQ(GC_get_total_bytes(), before);
    EXPECT_TRUE(allFound);

    // The engine writes one pointer before the address it is given, and nothing at the address.
    System::Object* slots[3] = {nullptr, nullptr, nullptr};
    // Passing the middle slot gives the write before the address a valid place to land: the probe
    // appears in slots[0], and slots[1] shows that the address itself was left alone.
    transform->GetComponentFastPath(brenic::TypeObjectOf<BindingTests::Probe>(), &slots[1]);
    EXPECT_EQ(slots[0], probe.GetObject());
    EXPECT_EQ(slots[1], nullptr);

    // The managed handles outlive the engine object. From here on a lookup through them must
    // raise, where a missing component on a live object answers null.
    PE::Object::DestroyImmediate(gameObject);
    EXPECT_EQ(RaisedBy([&] { transform->GetComponent<PE::Transform>(); }).type,
              "System.NullReferenceException");
    EXPECT_EQ(RaisedBy([&] { gameObject->GetComponent<PE::Transform>(); }).type,
              "System.NullReferenceException");
    // Forwards through the game object of a destroyed component raise too.
    EXPECT_EQ(RaisedBy([&] { transform->GetComponents<PE::Transform>(); }).type,
              "System.NullReferenceException");
    EXPECT_EQ(RaisedBy([&] { transform->CompareTag(MS("Enemy")); }).type, "System.NullReferenceException");
}

// Searches a three-level chain in both directions. The middle object has no probe and the lowest
// one is inactive, so each result shows how far the search went and whether inactive objects were
// counted.
TEST(ManagedGameObjects, SearchesDownAndUpTheHierarchy)
{
    // root (probe) -> active child -> inactive grandchild (probe)
    Ref<PE::GameObject> root = NewManaged("Root");
    Ref<PE::GameObject> child = NewManaged("Child");
    Ref<PE::GameObject> hidden = NewManaged("Hidden");
    child->get_transform()->set_parent(root->get_transform());
    hidden->get_transform()->set_parent(child->get_transform());
    Ref<BindingTests::Probe> rootProbe = AddProbe(root);
    Ref<BindingTests::Probe> hiddenProbe = AddProbe(hidden);
    hidden->SetActive(false);
    Ref<PE::Transform> childTransform = child->get_transform();

    // The only probe at or below the child sits on the inactive object, so the default search
    // finds nothing and the one passing true finds it.
    EXPECT_EQ(childTransform->GetComponentInChildren<BindingTests::Probe>(), nullptr);
    EXPECT_EQ(childTransform->GetComponentInChildren<BindingTests::Probe>(true), hiddenProbe);
    EXPECT_EQ(child->GetComponentInChildren<BindingTests::Probe>(), nullptr);
    EXPECT_EQ(child->GetComponentInChildren<BindingTests::Probe>(true), hiddenProbe);
    // The child has no probe of its own, so the walk goes on to the root.
    EXPECT_EQ(childTransform->GetComponentInParent<BindingTests::Probe>(), rootProbe);
    // The object the search starts from counts too: the root's own probe makes 1, and the inactive
    // one makes 2 when it is included.
    EXPECT_EQ(root->get_transform()->GetComponentsInChildren<BindingTests::Probe>()->GetLength(), 1);
    EXPECT_EQ(root->GetComponentsInChildren<BindingTests::Probe>(true)->GetLength(), 2);
    EXPECT_EQ(root->get_transform()
                  ->GetComponentsInChildren(brenic::TypeObjectOf<BindingTests::Probe>(), true)
                  ->GetLength(),
              2);

    // Upwards from a root: only its own.
    Ref<brenic::Array<Ref<BindingTests::Probe>>> own = root->GetComponentsInParent<BindingTests::Probe>();
    // An assertion rather than an expectation, because the next line reads element 0.
    ASSERT_EQ(own->GetLength(), 1);
    EXPECT_EQ((*own)[0], rootProbe);
    EXPECT_EQ(root->get_transform()->GetComponentsInParent<PE::Transform>()->GetLength(), 1);
    EXPECT_EQ(root->GetComponentsInParent(brenic::TypeObjectOf<PE::Transform>(), false)->GetLength(), 1);
    // Counts the starting object's own probe and the root's; the object between them has none.
    EXPECT_EQ(hidden->GetComponentsInParent<BindingTests::Probe>(true)->GetLength(), 2);

    // Lists are filled in place: what they held before is gone.
    Ref<ProbeList> probes = brenic::New<ProbeList>();
    // Three old entries are more than the single result to come, so both possible mistakes show:
    // appending would leave 4 entries, and overwriting without shrinking would leave 3.
    probes->Add(hiddenProbe);
    probes->Add(hiddenProbe);
    probes->Add(hiddenProbe);
    root->get_transform()->GetComponents<BindingTests::Probe>(probes);
    ASSERT_EQ(probes->get_Count(), 1);
    EXPECT_EQ(probes->get_Item(0), rootProbe);
    root->GetComponentsInChildren<BindingTests::Probe>(true, probes);
    // The list still holds the one entry of the previous call. The result is 2 and not 3 because
    // the list is emptied first; the upward search below again gives 2 and not 4.
    EXPECT_EQ(probes->get_Count(), 2);
    hidden->get_transform()->GetComponentsInParent<BindingTests::Probe>(true, probes);
    EXPECT_EQ(probes->get_Count(), 2);
    Ref<ComponentList> components = brenic::New<ComponentList>();
    // A probe is a component, so it can stand in this list as an old entry that the search for
    // transforms must remove.
    components->Add(hiddenProbe);
    childTransform->GetComponents(brenic::TypeObjectOf<PE::Transform>(), components);
    ASSERT_EQ(components->get_Count(), 1);
    EXPECT_EQ(components->get_Item(0), Ref<PE::Component>(childTransform));

    // Untyped arrays are arrays of components; typed ones of the class asked for.
    Ref<brenic::Array<Ref<PE::Component>>> untyped =
        root->GetComponents(brenic::TypeObjectOf<PE::Component>());
    // The transform every game object has, and the probe.
    EXPECT_EQ(untyped->GetLength(), 2);
    EXPECT_EQ(root->GetComponents<PE::Transform>()->GetLength(), 1);
    // A null type raises here, while AddComponent only logs it and answers null.
    EXPECT_EQ(RaisedBy([&] { root->GetComponents(nullptr); }).message, "Type cannot be null.");

    // Lookup by class name: an unknown name is treated like a missing component and answers null.
    EXPECT_EQ(childTransform->GetComponent(MS("Transform")), Ref<PE::Component>(childTransform));
    EXPECT_EQ(childTransform->GetComponent(MS("Missing")), nullptr);
    PE::Object::DestroyImmediate(root);
}

// Goes through the types AddComponent refuses, then through a component it accepts, whose enabled
// state is switched off again.
TEST(ManagedGameObjects, AddComponentRefusalsAreLoggedAndAnswerNull)
{
    Ref<PE::GameObject> gameObject = NewManaged("Adder");
    // Pairs a type to ask for with the text its refusal must log.
    struct Case
    {
        Ref<System::Type> type;
        const char* logged;
    };
    // No type at all, the script base class itself, and a class that isn't a component. Each has
    // its own message, so the rows also show which check caught the type.
    const Case cases[] = {
        {nullptr, "AddComponent asking for invalid type"},
        {brenic::TypeObjectOf<PE::MonoBehaviour>(),
         "AddComponent with MonoBehaviour is not allowed. Create a class that derives from MonoBehaviour and "
         "add it instead."},
        {brenic::TypeObjectOf<System::Exception>(),
         "AddComponent asking for \"Exception\" which is not a Plimo "
         "engine type."},
    };
    for (const Case& c : cases)
    {
        // A new capture for each row, so that a message from an earlier row can't satisfy a later
        // one.
        LogCapture capture;
        EXPECT_EQ(gameObject->AddComponent(c.type), nullptr) << c.logged;
        EXPECT_TRUE(capture.Contains(c.logged)) << c.logged;
    }
    {
        // A second transform is the object model's to refuse; the typed form answers null, raising nothing.
        LogCapture capture;
        EXPECT_EQ(gameObject->AddComponent<PE::Transform>(), nullptr);
        // Only the presence of a log entry is checked, not its text.
        EXPECT_FALSE(capture.Entries().empty());
    }
    Ref<PE::AudioSource> source = gameObject->AddComponent<PE::AudioSource>();
    ASSERT_TRUE(static_cast<bool>(source));
    EXPECT_EQ(gameObject->GetComponent<PE::AudioSource>(), source);
    EXPECT_TRUE(source->get_enabled());
    EXPECT_TRUE(source->get_isActiveAndEnabled());
    // The game object stays active throughout, so isActiveAndEnabled turns false through the
    // component's own flag alone.
    source->set_enabled(false);
    EXPECT_FALSE(source->get_enabled());
    EXPECT_FALSE(source->get_isActiveAndEnabled());
    PE::Object::DestroyImmediate(gameObject);
}

// The tag belongs to the game object. It is set and read through the transform as well as
// directly, and both ways must agree.
TEST(ManagedGameObjects, TagsByNameWithTheirErrors)
{
    Ref<PE::GameObject> gameObject = NewManaged("Tagged");
    Ref<PE::Transform> transform = gameObject->get_transform();
    EXPECT_EQ(MU(gameObject->get_tag()), "Untagged");
    transform->set_tag(MS("Enemy"));
    EXPECT_EQ(MU(transform->get_tag()), "Enemy");
    EXPECT_TRUE(gameObject->CompareTag(MS("Enemy")));
    EXPECT_FALSE(transform->CompareTag(MS("Pickup")));
    {
        LogCapture capture;
        EXPECT_FALSE(transform->CompareTag(MS("Boss")));
        gameObject->set_tag(MS("Boss"));
        // One entry from the comparison and one from the assignment. Neither raises, and the
        // refused assignment leaves the earlier tag in place.
        EXPECT_EQ(capture.Count("Tag: Boss is not defined."), 2);
        EXPECT_EQ(MU(gameObject->get_tag()), "Enemy");
        // An empty name gets a message of its own instead of being reported as undefined.
        EXPECT_FALSE(gameObject->CompareTag(MS("")));
        EXPECT_TRUE(capture.Contains("Tag: tag name is null or empty."));
    }
    // The managed setter takes only defined names, so a number without a name has to be written
    // straight into the engine object. Reading it back raises, unlike the logged errors above.
    NativeOf(gameObject).SetTag(12345);
    const Raised raised = RaisedBy([&] { transform->get_tag(); });
    EXPECT_EQ(raised.type, "PlimoEngine.PlimoException");
    EXPECT_EQ(raised.message, "GameObject has undefined tag!");
    PE::Object::DestroyImmediate(gameObject);
}

TEST(ManagedGameObjects, MessagesByNameWithTheDefaultOptions)
{
    Ref<PE::GameObject> parent = NewManaged("Sender");
    Ref<PE::GameObject> child = NewManaged("Receiver");
    child->get_transform()->set_parent(parent->get_transform());
    AddProbe(parent);
    Ref<BindingTests::Probe> childProbe = AddProbe(child);
    // The list is shared, so calls recorded earlier must go before the count below.
    ProbeCalls().clear();
    Ref<PE::Transform> childTransform = child->get_transform();
    childTransform->SendMessage(MS("Ping"));
    childTransform->SendMessageUpwards(MS("Ping"), PE::SendMessageOptions::DontRequireReceiver);
    parent->get_transform()->BroadcastMessage(MS("Ping"), nullptr);
    parent->SendMessage(MS("Ping"), nullptr, PE::SendMessageOptions::RequireReceiver);
    // The message to the child makes 1 call, the one upwards from the child 2 (child and parent),
    // the broadcast from the parent 2 (parent and child), and the message to the parent 1: 6 in
    // all.
    EXPECT_EQ(ProbeCalls().size(), 6u);
    // Nobody has the method: nothing happens, nothing is raised, whatever the options say.
    ProbeCalls().clear();
    LogCapture capture;
    // An empty type from RaisedBy means that nothing was raised.
    EXPECT_EQ(RaisedBy([&] { childTransform->SendMessage(MS("NoSuchMethod")); }).type, "");
    EXPECT_EQ(RaisedBy([&] { childProbe->BroadcastMessage(MS("NoSuchMethod"), MS("value")); }).type, "");
    EXPECT_TRUE(ProbeCalls().empty());
    EXPECT_TRUE(capture.Entries().empty());
    PE::Object::DestroyImmediate(parent);
}

// Places a child under a parent with an offset and a scale, so that local and world values differ
// and mixing them up shows in the numbers.
TEST(ManagedTransforms, PropertiesDirectionsAndConversions)
{
    Ref<PE::GameObject> parent = NewManaged("Frame");
    Ref<PE::GameObject> child = NewManaged("Mover");
    Ref<PE::Transform> frame = parent->get_transform();
    Ref<PE::Transform> mover = child->get_transform();
    EXPECT_EQ(mover->get_parent(), nullptr);
    ExpectNear(mover->get_forward(), PE::Vector3{0, 0, 1}, "identity forward");
    ExpectNear(mover->get_right(), PE::Vector3{1, 0, 0}, "identity right");
    ExpectNear(mover->get_up(), PE::Vector3{0, 1, 0}, "identity up");

    // The parent gets its offset and scale before the child is attached. The local values expected
    // below follow from that order.
    frame->set_position(PE::Vector3{10, 0, 0});
    frame->set_localScale(PE::Vector3{2, 2, 2});
    mover->set_parent(frame);
    EXPECT_EQ(mover->get_parent(), frame);
    // Reparenting keeps the world placement.
    ExpectNear(mover->get_position(), PE::Vector3{0, 0, 0}, "kept position");
    // The world position stays at 0, so the local x is (0 - 10) / 2 = -5.
    ExpectNear(mover->get_localPosition(), PE::Vector3{-5, 0, 0}, "local position");
    // The parent scales by 2, so keeping a world scale of 1 leaves the child a local scale of 0.5.
    ExpectNear(mover->get_lossyScale(), PE::Vector3{1, 1, 1}, "lossy scale");
    mover->set_localPosition(PE::Vector3{1, 2, 3});
    // Each axis is the parent's offset plus twice the local value: 10 + 2 * 1 = 12, 2 * 2 = 4, 2 *
    // 3 = 6.
    ExpectNear(mover->get_position(), PE::Vector3{12, 4, 6}, "world position");
    ExpectNear(frame->TransformPoint(PE::Vector3{1, 0, 0}), PE::Vector3{12, 0, 0}, "point");
    ExpectNear(frame->InverseTransformPoint(PE::Vector3{12, 0, 0}), PE::Vector3{1, 0, 0}, "inverse point");
    // A vector is scaled but not moved: x is 2 * 1 = 2, where the same input as a point gave 12.
    ExpectNear(frame->TransformVector(PE::Vector3{1, 0, 0}), PE::Vector3{2, 0, 0}, "vector");

    // Setting a direction turns the whole transform, which moves the other two axes too. Each
    // setter is therefore checked only against its own axis.
    mover->set_forward(PE::Vector3{1, 0, 0});
    ExpectNear(mover->get_forward(), PE::Vector3{1, 0, 0}, "forward set");
    mover->set_up(PE::Vector3{0, 0, 1});
    ExpectNear(mover->get_up(), PE::Vector3{0, 0, 1}, "up set");
    mover->set_right(PE::Vector3{0, 1, 0});
    ExpectNear(mover->get_right(), PE::Vector3{0, 1, 0}, "right set");
    const PE::Quaternion turned = PE::Quaternion::Euler(0, 30, 0);
    mover->set_localRotation(turned);
    ExpectSameRotation(mover->get_localRotation(), turned, "local rotation");
    mover->set_rotation(PE::Quaternion::get_identity());
    ExpectSameRotation(mover->get_rotation(), PE::Quaternion::get_identity(), "world rotation");

    // Looking at its own position leaves the rotation as it is.
    mover->set_rotation(turned);
    // The direction to the target has no length here, so no facing can be worked out from it.
    mover->LookAt(mover->get_position());
    ExpectSameRotation(mover->get_rotation(), turned, "look at itself");
    // The target is given as an offset from the current position, so the result doesn't depend on
    // where the transform is. The offset's length of 5 drops out and leaves a direction of length
    // 1.
    mover->LookAt(PE::Vector3::op_Addition(mover->get_position(), PE::Vector3{0, 0, -5}));
    ExpectNear(mover->get_forward(), PE::Vector3{0, 0, -1}, "look at a point");
    PE::Object::DestroyImmediate(parent);
    // The mover was a child of the destroyed object and went with it, so its handle raises now.
    EXPECT_EQ(RaisedBy([&] { mover->get_position(); }).type, "System.NullReferenceException");
}

// Turns a child by the same angles in its own frame and in the world frame, and compares each
// result with the quaternion product in the matching order.
TEST(ManagedTransforms, RotateInOwnAndWorldFrames)
{
    Ref<PE::GameObject> parent = NewManaged("Turntable");
    Ref<PE::GameObject> child = NewManaged("Turned");
    Ref<PE::Transform> table = parent->get_transform();
    Ref<PE::Transform> turned = child->get_transform();
    turned->set_parent(table);
    // The tilted parent makes the child's local and world rotations differ. Without it, a world
    // turn wrongly applied in the parent's frame would pass unnoticed.
    table->set_rotation(PE::Quaternion::Euler(90, 0, 0));
    const PE::Quaternion start = PE::Quaternion::Euler(0, 0, 45);
    const PE::Quaternion step = PE::Quaternion::Euler(0, 90, 0);

    turned->set_localRotation(start);
    turned->Rotate(PE::Vector3{0, 90, 0});
    // A turn in the own frame is multiplied on the right of the old rotation. This is what Rotate
    // does when no space is given.
    ExpectSameRotation(turned->get_localRotation(), PE::Quaternion::op_Multiply(start, step), "own frame");

    // Back to the same start, so that the first turn doesn't enter into the second check.
    turned->set_localRotation(start);
    const PE::Quaternion world = turned->get_rotation();
    turned->Rotate(PE::Vector3{0, 90, 0}, PE::Space::World);
    // A world turn is multiplied on the left of the world rotation read just before it.
    ExpectSameRotation(turned->get_rotation(), PE::Quaternion::op_Multiply(step, world), "world frame");
    PE::Object::DestroyImmediate(parent);
}

TEST(ManagedTransforms, ChildrenByIndexAndEnumerator)
{
    Ref<PE::GameObject> parent = NewManaged("Parent");
    Ref<PE::Transform> transform = parent->get_transform();
    Ref<System::Collections::IEnumerator> empty = transform->GetEnumerator();
    // Without children the first step already answers false.
    EXPECT_FALSE(empty->MoveNext());
    EXPECT_EQ(transform->get_childCount(), 0);
    const Raised outOfBounds = RaisedBy([&] { transform->GetChild(0); });
    EXPECT_EQ(outOfBounds.type, "PlimoEngine.PlimoException");
    EXPECT_EQ(outOfBounds.message, "Transform child out of bounds");
    // A negative index is refused with the same message as one past the end.
    EXPECT_EQ(RaisedBy([&] { transform->GetChild(-1); }).message, "Transform child out of bounds");

    Ref<PE::GameObject> first = NewManaged("First");
    Ref<PE::GameObject> second = NewManaged("Second");
    first->get_transform()->set_parent(transform);
    second->get_transform()->set_parent(transform);
    EXPECT_EQ(transform->get_childCount(), 2);
    // Children are indexed in the order they were attached, which is also the order the enumerator
    // follows.
    EXPECT_EQ(transform->GetChild(1), second->get_transform());

    Ref<System::Collections::IEnumerator> children = transform->GetEnumerator();
    std::string names;
    while (children->MoveNext())
        names += MU(brenic::CastClass<PE::Transform>(children->get_Current())->get_name()) + " ";
    EXPECT_EQ(names, "First Second ");
    // Reset goes back to before the first child, so the next step lands on index 0 again.
    children->Reset();
    ASSERT_TRUE(children->MoveNext());
    // A child removed while enumerating: the current index is past the end.
    PE::Object::DestroyImmediate(first);
    // The enumerator stood at index 0. With First gone, Second has moved to index 0 and the count
    // is 1, so stepping to index 1 answers false and Second is passed over.
    ASSERT_TRUE(children->MoveNext() == false);
    EXPECT_EQ(RaisedBy([&] { children->get_Current(); }).message, "Transform child out of bounds");

    // Made without a transform, the enumerator has no children to ask for, and the first step
    // raises instead of answering false.
    Ref<PE::Transform::Enumerator> orphan = brenic::New<PE::Transform::Enumerator>();
    EXPECT_EQ(RaisedBy([&] { orphan->MoveNext(); }).type, "System.NullReferenceException");
    PE::Object::DestroyImmediate(parent);
}

TEST(ManagedTransforms, OnlyRectangleTransformsAreWarnedWhenReparented)
{
    Ref<PE::GameObject> parent = NewManaged("Canvas");
    Ref<PE::GameObject> panel = NewManaged("Panel");
    // Unlike a second plain Transform, a RectTransform is accepted on an object that already has
    // its transform.
    Ref<PE::RectTransform> rect = panel->AddComponent<PE::RectTransform>();
    ASSERT_TRUE(static_cast<bool>(rect));
    {
        LogCapture capture;
        rect->set_parent(parent->get_transform());
        ASSERT_EQ(capture.Entries().size(), 1u);
        // The mode holds several flags, so the warning bit is masked out instead of comparing the
        // whole value.
        EXPECT_NE(capture.Entries()[0].mode & kLogModeWarning, 0);
        EXPECT_EQ(capture.Entries()[0].instanceID, rect->GetInstanceID());
        // The warning doesn't stop the change: the parent is set all the same.
        EXPECT_EQ(rect->get_parent(), parent->get_transform());
    }
    Ref<PE::GameObject> plain = NewManaged("Plain");
    LogCapture capture;
    plain->get_transform()->set_parent(parent->get_transform());
    rect->set_parent(nullptr);
    // Two transforms are moved but one entry is logged: the plain one adds nothing, while
    // detaching the rectangle one warns just as attaching it did.
    EXPECT_EQ(capture.Entries().size(), 1u);
    EXPECT_EQ(rect->get_parent(), nullptr);
    PE::Object::DestroyImmediate(parent);
    // The panel was detached above, so destroying the former parent doesn't take it along.
    PE::Object::DestroyImmediate(panel);
}
