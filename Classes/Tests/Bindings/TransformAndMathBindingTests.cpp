/*
 * Calls the engine functions behind the script API by managed signature and checks what they
 * return, write or raise. BINDING looks a signature up and casts it to a function pointer type, so
 * the cast has to fit the signature. Vectors, quaternions and matrices travel by pointer through
 * V, Q and M, and results come back through the last pointer argument. Transform tests make their
 * own objects, act on them through their managed wrappers and destroy them at the end. The random
 * test works on the process-wide generator, so it saves the state first and puts it back last.
 */
#include "Classes/Tests/Bindings/BindingTestEngine.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Managed wrapper object that the bindings take as their instance. Wrapper() gets it from a native
// Transform.
typedef ScriptingObjectPtr TransformHandle;
// Getter and setter share this shape: a setter reads through the pointer, a getter writes through
// it. Nothing in the type tells which one a call is.
typedef void (*VectorAccessor)(TransformHandle, Vector3f*);
typedef void (*RotationAccessor)(TransformHandle, Quaternionf*);

// The tolerance is absolute and per component, which suits the small values used here but would be
// too tight for coordinates in the thousands.
void ExpectNear(const Vector3f& actual, const Vector3f& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// Compares component by component, so q and -q count as different although they are the same
// rotation. Expected values must therefore have the right sign too.
void ExpectNear(const Quaternionf& actual, const Quaternionf& expected)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-4f) << i;
}
} // namespace

TEST(TransformBindings, PositionRotationAndScaleGoThroughTheHierarchy)
{
    GameObject& parentObject = NewGameObject("Parent");
    GameObject& childObject = NewGameObject("Child");
    Transform& parent = TransformOf(parentObject);
    Transform& child = TransformOf(childObject);
    TransformHandle parentWrapper = Wrapper(&parent);
    TransformHandle childWrapper = Wrapper(&child);

    // The link is made before any position is set, because the world values expected below depend
    // on the parent.
    BINDING("PlimoEngine.Transform::set_parentInternal(PlimoEngine.Transform)",
            void (*)(TransformHandle, TransformHandle))
    (childWrapper, parentWrapper);
    EXPECT_EQ(child.GetParent(), &parent);
    // Comparing pointers shows that the getter hands back the existing wrapper of the parent, not
    // a second managed object for it.
    EXPECT_EQ(BINDING("PlimoEngine.Transform::get_parentInternal()",
                      TransformHandle(*)(TransformHandle))(childWrapper),
              parentWrapper);
    EXPECT_EQ(BINDING("PlimoEngine.Transform::get_childCount()", int32_t(*)(TransformHandle))(parentWrapper),
              1);

    const Vector3f parentPosition(1, 2, 3);
    BINDING("PlimoEngine.Transform::INTERNAL_set_position(PlimoEngine.Vector3&)", VectorAccessor)
    (parentWrapper, V(&parentPosition));
    const Vector3f scale(2, 2, 2);
    BINDING("PlimoEngine.Transform::INTERNAL_set_localScale(PlimoEngine.Vector3&)", VectorAccessor)
    (parentWrapper, V(&scale));
    const Vector3f local(1, 0, 0);
    BINDING("PlimoEngine.Transform::INTERNAL_set_localPosition(PlimoEngine.Vector3&)", VectorAccessor)
    (childWrapper, V(&local));
    Vector3f world;
    BINDING("PlimoEngine.Transform::INTERNAL_get_position(PlimoEngine.Vector3&)", VectorAccessor)
    (childWrapper, V(&world));
    // Parent scale first, then its translation: (1*2+1, 0*2+2, 0*2+3) = (3, 2, 3).
    ExpectNear(world, Vector3f(3, 2, 3));
    Vector3f readBack;
    BINDING("PlimoEngine.Transform::INTERNAL_get_localPosition(PlimoEngine.Vector3&)", VectorAccessor)
    (childWrapper, V(&readBack));
    // The local position is still (1, 0, 0): the parent's scale and position show up in the world
    // value alone.
    ExpectNear(readBack, local);
    BINDING("PlimoEngine.Transform::INTERNAL_get_lossyScale(PlimoEngine.Vector3&)", VectorAccessor)
    (childWrapper, V(&readBack));
    // The child's own scale is 1, so its lossy scale is just the parent's 2, while its local scale
    // below stays 1.
    ExpectNear(readBack, scale);
    BINDING("PlimoEngine.Transform::INTERNAL_get_localScale(PlimoEngine.Vector3&)", VectorAccessor)
    (childWrapper, V(&readBack));
    ExpectNear(readBack, Vector3f(1, 1, 1));

    // Ninety degrees about Y in x, y, z, w order: sin 45 and cos 45 are both the square root of
    // one half.
    const Quaternionf quarterTurn(0, std::sqrt(0.5f), 0, std::sqrt(0.5f));
    BINDING("PlimoEngine.Transform::INTERNAL_set_rotation(PlimoEngine.Quaternion&)", RotationAccessor)
    (parentWrapper, Q(&quarterTurn));
    Quaternionf rotation;
    BINDING("PlimoEngine.Transform::INTERNAL_get_rotation(PlimoEngine.Quaternion&)", RotationAccessor)
    (childWrapper, Q(&rotation));
    ExpectNear(rotation, quarterTurn);
    BINDING("PlimoEngine.Transform::INTERNAL_get_localRotation(PlimoEngine.Quaternion&)", RotationAccessor)
    (childWrapper, Q(&rotation));
    // The turn belongs to the parent. The child sees it in world space and keeps an identity
    // rotation of its own.
    ExpectNear(rotation, Quaternionf(0, 0, 0, 1));
    // Undone so that the conversions below involve scale and translation alone. With the turn left
    // in, the unit X point would come out as (1, 2, 1).
    const Quaternionf identity(0, 0, 0, 1);
    BINDING("PlimoEngine.Transform::INTERNAL_set_localRotation(PlimoEngine.Quaternion&)", RotationAccessor)
    (parentWrapper, Q(&identity));

    // Points and vectors: scale 2 and translation (1, 2, 3) on the parent.
    typedef void (*Convert)(TransformHandle, Vector3f*, Vector3f*);
    const Vector3f unitX(1, 0, 0);
    Vector3f converted;
    BINDING("PlimoEngine.Transform::INTERNAL_CALL_TransformPoint(PlimoEngine.Transform,PlimoEngine.Vector3&,"
            "PlimoEngine.Vector3&)",
            Convert)
    (parentWrapper, V(&unitX), V(&converted));
    ExpectNear(converted, Vector3f(3, 2, 3));
    BINDING("PlimoEngine.Transform::INTERNAL_CALL_TransformVector(PlimoEngine.Transform,PlimoEngine.Vector3&,"
            "PlimoEngine.Vector3&)",
            Convert)
    (parentWrapper, V(&unitX), V(&converted));
    // A vector takes the scale but not the translation, so X becomes 2 and not 3.
    ExpectNear(converted, Vector3f(2, 0, 0));
    const Vector3f worldPoint(3, 2, 3);
    BINDING("PlimoEngine.Transform::INTERNAL_CALL_InverseTransformPoint(PlimoEngine.Transform,"
            "PlimoEngine.Vector3&,PlimoEngine.Vector3&)",
            Convert)
    (parentWrapper, V(&worldPoint), V(&converted));
    // The way back subtracts the translation and then divides by the scale: ((3-1)/2, (2-2)/2,
    // (3-3)/2) = (1, 0, 0).
    ExpectNear(converted, unitX);

    // A null parent makes the child a root.
    BINDING("PlimoEngine.Transform::set_parentInternal(PlimoEngine.Transform)",
            void (*)(TransformHandle, TransformHandle))
    (childWrapper, nullptr);
    EXPECT_EQ(child.GetParent(), nullptr);
    // The child has been detached by now, so each object needs its own destroy call.
    DestroyImmediate(&parentObject);
    DestroyImmediate(&childObject);
}

TEST(TransformBindings, ChildIndexAndDestroyedInstanceRaise)
{
    GameObject& parentObject = NewGameObject("Parent");
    GameObject& childObject = NewGameObject("Child");
    TransformOf(childObject).SetParent(&TransformOf(parentObject));
    TransformHandle parent = Wrapper(&TransformOf(parentObject));
    auto getChild = BINDING("PlimoEngine.Transform::GetChild(System.Int32)",
                            TransformHandle(*)(TransformHandle, int32_t));
    EXPECT_EQ(getChild(parent, 0), Wrapper(&TransformOf(childObject)));
    // With one child the valid index is 0. Index 1 is the first one past the end, and -1 tests the
    // lower bound.
    for (int32_t index : {1, -1})
    {
        Raised raised = RaisedBy([&] { getChild(parent, index); });
        EXPECT_EQ(raised.type, "PlimoEngine.PlimoException") << index;
        EXPECT_EQ(raised.message, "Transform child out of bounds") << index;
    }

    DestroyImmediate(&parentObject);
    // Index 0 was valid before, so this exception comes from the destroyed object and not from the
    // bounds check. The managed wrapper outlives its native Transform and is still a non-null
    // pointer here.
    Raised onDestroyed = RaisedBy([&] { getChild(parent, 0); });
    EXPECT_EQ(onDestroyed.type, "System.NullReferenceException");
    EXPECT_EQ(onDestroyed.message, "");
    // A null instance raises the same type as a destroyed one, so scripts cannot tell them apart
    // by exception type.
    Raised onNull = RaisedBy(
        [&]
        {
            BINDING("PlimoEngine.Transform::get_childCount()", int32_t(*)(TransformHandle))
            (nullptr);
        });
    EXPECT_EQ(onNull.type, "System.NullReferenceException");
}

TEST(TransformBindings, LookAtTurnsTowardsTheTargetAndIgnoresItsOwnPosition)
{
    GameObject& gameObject = NewGameObject("Looker");
    Transform& transform = TransformOf(gameObject);
    TransformHandle wrapper = Wrapper(&transform);
    auto lookAt =
        BINDING("PlimoEngine.Transform::INTERNAL_CALL_LookAt(PlimoEngine.Transform,PlimoEngine.Vector3&,"
                "PlimoEngine.Vector3&)",
                void (*)(TransformHandle, Vector3f*, Vector3f*));
    const Vector3f up(0, 1, 0);
    const Vector3f right(5, 0, 0);
    lookAt(wrapper, V(&right), V(&up));
    // Local forward is +Z. The target lies 5 units along +X, and only its direction counts, so
    // forward becomes the unit vector (1, 0, 0).
    ExpectNear(transform.TransformDirection(Vector3f(0, 0, 1)), Vector3f(1, 0, 0));

    // Taken after the first call, so it is not the identity. A LookAt that reset the rotation for
    // a zero direction would fail the comparison below.
    const Quaternionf before = transform.GetRotation();
    LogCapture log;
    const Vector3f own(0, 0, 0);
    lookAt(wrapper, V(&own), V(&up));
    ExpectNear(transform.GetRotation(), before);
    // Nothing is logged for a zero direction here, whereas LookRotation with a zero vector does
    // log a message.
    EXPECT_TRUE(log.Entries().empty());
    DestroyImmediate(&gameObject);
}

TEST(MathBindings, QuaternionCallsMatchTheirDefinitions)
{
    typedef void (*Unary)(Quaternionf*, Quaternionf*);
    // The conjugate also for a quaternion that is not of unit length.
    const Quaternionf q(1, 2, 3, 4);
    Quaternionf result;
    BINDING("PlimoEngine.Quaternion::INTERNAL_CALL_Inverse(PlimoEngine.Quaternion&,PlimoEngine.Quaternion&)",
            Unary)
    (Q(&q), Q(&result));
    // The squared length of (1, 2, 3, 4) is 30. A mathematical inverse would divide by it, but the
    // binding just negates x, y and z, which is the same thing for unit quaternions alone.
    ExpectNear(result, Quaternionf(-1, -2, -3, 4));

    typedef void (*Look)(Vector3f*, Vector3f*, Quaternionf*);
    auto lookRotation = BINDING("PlimoEngine.Quaternion::INTERNAL_CALL_LookRotation(PlimoEngine.Vector3&,"
                                "PlimoEngine.Vector3&,PlimoEngine.Quaternion&)",
                                Look);
    const Vector3f up(0, 1, 0);
    // Forward and up are parallel here, so up cannot settle the roll, and the call must still give
    // a definite rotation.
    lookRotation(V(&up), V(&up), Q(&result));
    // +Z turned onto +Y: a quarter turn about -X.
    ExpectNear(result, Quaternionf(-std::sqrt(0.5f), 0, 0, std::sqrt(0.5f)));
    LogCapture log;
    const Vector3f zero(0, 0, 0);
    lookRotation(V(&zero), V(&up), Q(&result));
    // The previous call left another rotation in result, so this shows that the identity is really
    // written and the output is not just left alone.
    ExpectNear(result, Quaternionf(0, 0, 0, 1));
    EXPECT_TRUE(log.Contains("Look rotation viewing vector is zero"));

    // Lerp takes the short way: b is negated when the dot product is negative, and t is clamped.
    typedef void (*Blend)(Quaternionf*, Quaternionf*, float, Quaternionf*);
    auto lerp = BINDING("PlimoEngine.Quaternion::INTERNAL_CALL_Lerp(PlimoEngine.Quaternion&,"
                        "PlimoEngine.Quaternion&,System.Single,PlimoEngine.Quaternion&)",
                        Blend);
    const Quaternionf identity(0, 0, 0, 1);
    const Quaternionf negatedIdentity(0, 0, 0, -1);
    lerp(Q(&identity), Q(&negatedIdentity), 0.5f, Q(&result));
    // The dot product is -1, so the second quaternion is flipped to the identity first. Without
    // the flip the halves would cancel to 0.5 - 0.5 = 0, which has no direction to normalise.
    ExpectNear(result, identity);
    const Quaternionf half(0, std::sqrt(0.5f), 0, std::sqrt(0.5f));
    lerp(Q(&identity), Q(&half), 7.0f, Q(&result));
    // A t of 7 counts as 1 and gives the end value. Slerp below treats -3 as 0 and gives the start
    // value.
    ExpectNear(result, half);
    auto slerp = BINDING("PlimoEngine.Quaternion::INTERNAL_CALL_Slerp(PlimoEngine.Quaternion&,"
                         "PlimoEngine.Quaternion&,System.Single,PlimoEngine.Quaternion&)",
                         Blend);
    slerp(Q(&identity), Q(&half), -3.0f, Q(&result));
    ExpectNear(result, identity);

    // Euler angles in radians round-trip; a zero quaternion reads as the identity.
    typedef void (*ToEuler)(Quaternionf*, Vector3f*);
    typedef void (*FromEuler)(Vector3f*, Quaternionf*);
    // Three different angles, one of them negative, so that swapped axes, a wrong sign or a wrong
    // rotation order would show.
    const Vector3f angles(0.3f, -0.7f, 1.1f);
    BINDING("PlimoEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad(PlimoEngine.Vector3&,"
            "PlimoEngine.Quaternion&)",
            FromEuler)
    (V(&angles), Q(&result));
    Vector3f back;
    auto toEuler =
        BINDING("PlimoEngine.Quaternion::INTERNAL_CALL_Internal_ToEulerRad(PlimoEngine.Quaternion&,"
                "PlimoEngine.Vector3&)",
                ToEuler);
    // Twice the unit length, yet the same angles must come back: the conversion has to normalise
    // its input first.
    const Quaternionf doubled = result * 2.0f;
    toEuler(Q(&doubled), V(&back));
    ExpectNear(back, angles);
    const Quaternionf zeroQuaternion(0, 0, 0, 0);
    toEuler(Q(&zeroQuaternion), V(&back));
    ExpectNear(back, Vector3f(0, 0, 0));

    typedef void (*FromTo)(Vector3f*, Vector3f*, Quaternionf*);
    const Vector3f tiny(1e-6f, 0, 0);
    BINDING("PlimoEngine.Quaternion::INTERNAL_CALL_FromToRotation(PlimoEngine.Vector3&,PlimoEngine.Vector3&,"
            "PlimoEngine.Quaternion&)",
            FromTo)
    (V(&tiny), V(&up), Q(&result));
    // A source vector of length 1e-6 counts as having no direction, so the answer is the identity
    // and not the quarter turn from X to Y.
    ExpectNear(result, identity);
}

TEST(MathBindings, MatrixAndVectorCalls)
{
    typedef void (*Invert)(Matrix4x4f*, Matrix4x4f*);
    auto inverse = BINDING("PlimoEngine.Matrix4x4::INTERNAL_CALL_Inverse(PlimoEngine.Matrix4x4&,"
                           "PlimoEngine.Matrix4x4&)",
                           Invert);
    Matrix4x4f zero;
    for (float& f : zero.m_Data)
        f = 0.0f;
    Matrix4x4f result;
    // Filled with a value that the inverse never gives here, so an output left untouched cannot
    // pass for the expected zeros of a singular matrix.
    for (float& f : result.m_Data)
        f = 9.0f;
    inverse(M(&zero), M(&result));
    for (float f : result.m_Data)
        EXPECT_EQ(f, 0.0f);

    typedef void (*Trs)(Vector3f*, Quaternionf*, Vector3f*, Matrix4x4f*);
    const Vector3f position(1, 2, 3);
    const Quaternionf identity(0, 0, 0, 1);
    const Vector3f scale(2, 4, 8);
    Matrix4x4f trs;
    BINDING("PlimoEngine.Matrix4x4::INTERNAL_CALL_TRS(PlimoEngine.Vector3&,PlimoEngine.Quaternion&,"
            "PlimoEngine.Vector3&,PlimoEngine.Matrix4x4&)",
            Trs)
    (V(&position), Q(&identity), V(&scale), M(&trs));
    // In place: the result may be the argument.
    inverse(M(&trs), M(&trs));
    // The inverse takes the translation back to the origin. The matrix before inversion would give
    // (1*2+1, 2*4+2, 3*8+3) = (3, 10, 27), so a call that wrote nothing would fail.
    ExpectNear(trs.MultiplyPoint3(position), Vector3f(0, 0, 0));

    typedef void (*Slerp)(Vector3f*, Vector3f*, float, Vector3f*);
    const Vector3f x(1, 0, 0);
    const Vector3f y(0, 1, 0);
    Vector3f between;
    BINDING(
        "PlimoEngine.Vector3::INTERNAL_CALL_Slerp(PlimoEngine.Vector3&,PlimoEngine.Vector3&,System.Single,"
        "PlimoEngine.Vector3&)",
        Slerp)
    (V(&x), V(&y), 2.0f, V(&between));
    // A t of 2 is clamped to 1, so the result stops at the end vector.
    ExpectNear(between, y);
}

TEST(RandomBindings, DrawsFollowTheSharedGenerator)
{
    XorShiftRandom& random = GetGlobalRandom();
    // A copy of the whole state, because the seeds and hand-made states below would otherwise
    // change the numbers that later code draws.
    const XorShiftRandom saved = random;
    auto rangeInt = BINDING("PlimoEngine.Random::RandomRangeInt(System.Int32,System.Int32)",
                            int32_t(*)(int32_t, int32_t));
    // Equal ends: no draw.
    random.Seed(7);
    const XorShiftRandom before = random;
    EXPECT_EQ(rangeInt(5, 5), 5);
    // A draw replaces w, so an unchanged w shows that none took place.
    EXPECT_EQ(random.w, before.w);
    for (int i = 0; i < 64; ++i)
    {
        // The second end is excluded, which leaves 0 as the one possible result.
        EXPECT_EQ(rangeInt(0, 1), 0);
        const int32_t down = rangeInt(3, 0);
        // With the ends reversed the first is still included and the second still excluded: 3, 2
        // or 1, but not 0.
        EXPECT_TRUE(down >= 1 && down <= 3) << down;
        // The whole range, where signed arithmetic would overflow.
        (void)rangeInt(INT32_MIN, INT32_MAX);
    }

    // A state whose next draw has the low 23 bits all set gives exactly 1, all clear exactly 0; Range
    // gives min and max for them.
    auto value = BINDING("PlimoEngine.Random::get_value()", float (*)());
    auto range = BINDING("PlimoEngine.Random::Range(System.Single,System.Single)", float (*)(float, float));
    struct Case
    {
        uint32_t w;
        float unit;
        float ranged;
    };
    // With x, y and z at zero an xorshift step reduces to w ^ (w >> 19). For 0x7FFFF0 the shift
    // gives 0xF, so the draw is 0x7FFFFF with all 23 low bits set. Range weights the minimum by
    // the unit value, so 1 gives -2 and 0 gives 5.
    for (const Case& c : {Case{0x7FFFF0u, 1.0f, -2.0f}, Case{0u, 0.0f, 5.0f}})
    {
        random.x = random.y = random.z = 0;
        random.w = c.w;
        EXPECT_EQ(value(), c.unit);
        // The call to value() moved the generator on, so the state is set again to let Range use
        // the very same draw.
        random.x = random.y = random.z = 0;
        random.w = c.w;
        EXPECT_EQ(range(-2.0f, 5.0f), c.ranged);
    }

    random.Seed(11);
    Vector3f inside;
    for (int i = 0; i < 100; ++i)
    {
        BINDING("PlimoEngine.Random::INTERNAL_get_insideUnitSphere(PlimoEngine.Vector3&)",
                void (*)(Vector3f*))
        (V(&inside));
        // The small margin is for rounding on points that lie at the surface of the sphere.
        EXPECT_LE(SqrMagnitude(inside), 1.0001f);
    }
    // Reached even after a failed check, since this test uses the EXPECT forms, which carry on.
    random = saved;
}
