/*
 * Calls the Physics ray-cast overloads and checks what arrives at three recording functions
 * registered under the internal call names. A recorder appends one Call to the shared list behind
 * Calls(), which is emptied before a test and before a table row, so a row can demand exactly one
 * entry. RecordHit also writes a distance into the hit record it is given, and RecordAll returns
 * an empty array, so the tests can follow results back to the caller. InvokePrivate reaches the
 * two private forms through metadata instead of a C++ call.
 */
#include "Managed/PlimoEngine/Physics/Physics.h"
#include "Platform/Brenic/InternalCalls.h"
#include "Platform/Brenic/Invoke.h"
#include "Platform/Brenic/Metadata.h"
#include "Platform/Brenic/Runtime.h"
#include "Runtime/Physics/Queries/PhysicsQuery.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <limits>
#include <string>
#include <vector>

// Every ray-cast overload as the engine sees it: which of the three internal calls it reaches and the
// exact arguments, defaults included, through recorders registered in place of the engine's calls.

using brenic::Ref;
using PlimoEngine::Physics;
using PlimoEngine::Ray;
using ManagedHit = PlimoEngine::RaycastHit;
using PlimoEngine::Vector3;

namespace
{
// One recorded internal call. The vectors are copied, since a recorder is handed pointers that may
// refer to temporaries of the overload. The hit address is kept only to be compared, not read
// through.
struct Call
{
    std::string target; // "Test", "Hit" or "All"
    Vector3 origin;
    Vector3 direction;
    // Null for "Test" and "All", which are given no hit record.
    const void* hit;
    // Kept as bits, so the comparison is exact and infinity needs no special case.
    uint32_t distanceBits;
    int32_t layerMask;
    int32_t triggers;
};

std::vector<Call>& Calls()
{
    static std::vector<Call> calls;
    return calls;
}

Vector3 Managed(const Vector3f* v)
{
    return Vector3::New(v->x, v->y, v->z);
}

bool RecordTest(Vector3f* origin, Vector3f* direction, float distance, int32_t mask, int32_t triggers)
{
    Calls().push_back({"Test", Managed(origin), Managed(direction), nullptr,
                       std::bit_cast<uint32_t>(distance), mask, triggers});
    return true;
}

// RaycastHit is the engine's own type here, while the callers pass a ManagedHit. The write to
// distance has to show up as m_Distance in the caller's record, so the two layouts must agree on
// that field.
bool RecordHit(Vector3f* origin, Vector3f* direction, RaycastHit* hit, float distance, int32_t mask,
               int32_t triggers)
{
    Calls().push_back(
        {"Hit", Managed(origin), Managed(direction), hit, std::bit_cast<uint32_t>(distance), mask, triggers});
    hit->distance = 42.0f;
    return true;
}

System::Array* RecordAll(Vector3f* origin, Vector3f* direction, float distance, int32_t mask,
                         int32_t triggers)
{
    Calls().push_back({"All", Managed(origin), Managed(direction), nullptr, std::bit_cast<uint32_t>(distance),
                       mask, triggers});
    // Made fresh on each call, which lets the last test tell an array that was passed through from
    // one that was cached.
    return brenic::NewArrayOf<ManagedHit>(0).Get();
}

class RaycastOverloads : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Before any call site here resolves: each keeps the function it found first.
        brenic::AddInternalCall("PlimoEngine.Physics::INTERNAL_CALL_Internal_RaycastTest", &RecordTest);
        brenic::AddInternalCall("PlimoEngine.Physics::INTERNAL_CALL_Internal_Raycast", &RecordHit);
        brenic::AddInternalCall("PlimoEngine.Physics::INTERNAL_CALL_RaycastAll", &RecordAll);
    }
    void SetUp() override { Calls().clear(); }
};

// A private form called as the runtime calls it.
bool InvokePrivate(const char* name, std::vector<void*> arguments)
{
    // The lookup goes by name and number of arguments, so the vector must hold one entry for each
    // parameter.
    const brenic::MethodRecord* method =
        brenic::FindMethod(brenic::ClassOf<Physics>(), name, int32_t(arguments.size()));
    EXPECT_NE(method, nullptr) << name;
    System::Object* raised = nullptr;
    // An entry is the address of an argument's value. No instance is passed, so the object is
    // null.
    System::Object* result = brenic::InvokeMethod(method, nullptr, arguments.data(), &raised);
    EXPECT_EQ(raised, nullptr) << name;
    bool answer = false;
    // The answer comes back as a boxed bool, whose value lies kBoxPayloadOffset bytes into the
    // object and is copied out from there.
    __builtin_memcpy(&answer, reinterpret_cast<const char*>(result) + brenic::kBoxPayloadOffset,
                     sizeof answer);
    return answer;
}

TEST_F(RaycastOverloads, EachFillsItsDefaultsAndReachesItsCall)
{
    const Vector3 o = Vector3::New(1, 2, 3);
    const Vector3 d = Vector3::New(0, 0, 2);
    // The ray keeps its direction normalised: the Ray forms pass that one.
    const Ray ray = Ray::New(o, d);
    // d is (0, 0, 2), so unit is (0, 0, 1): z alone tells a Ray form from a vector form.
    const Vector3 unit = ray.get_direction();
    const PlimoEngine::QueryTriggerInteraction collide = PlimoEngine::QueryTriggerInteraction::Collide;
    const uint32_t inf = std::bit_cast<uint32_t>(std::numeric_limits<float>::infinity());
    const uint32_t seven = std::bit_cast<uint32_t>(7.0f);
    ManagedHit hit{};
    // Named variables, because the private forms are given addresses. The lambdas capture them by
    // reference, so they have to outlive the loop over the table.
    float distance = 7.0f;
    int32_t mask = 0x30;
    PlimoEngine::QueryTriggerInteraction triggers = collide;
    Vector3 origin = o;
    Vector3 direction = d;

    struct Case
    {
        // Used only to name the case in a failure message.
        int row;
        std::function<void()> call;
        const char* target;
        // Chooses the expected direction: unit for the Ray forms, d for the others.
        bool rayForm;
        uint32_t distanceBits;
        int32_t layerMask;
        int32_t triggers;
    };
    // An argument that is left out has a fixed expected value: infinity for the distance, -5 for
    // the mask, 0 for the triggers. Row 2 leaves out the mask and triggers and so expects seven,
    // -5 and 0; row 4 gives all of them and expects seven, 0x30 and 2.
    const Case cases[] = {
        {1, [&] { Physics::Raycast(o, d, 7.0f, 0x30); }, "Test", false, seven, 0x30, 0},
        {2, [&] { Physics::Raycast(o, d, 7.0f); }, "Test", false, seven, -5, 0},
        {3, [&] { Physics::Raycast(o, d); }, "Test", false, inf, -5, 0},
        {4, [&] { Physics::Raycast(o, d, 7.0f, 0x30, collide); }, "Test", false, seven, 0x30, 2},
        {5, [&] { Physics::Raycast(o, d, hit, 7.0f, 0x30); }, "Hit", false, seven, 0x30, 0},
        {6, [&] { Physics::Raycast(o, d, hit, 7.0f); }, "Hit", false, seven, -5, 0},
        {7, [&] { Physics::Raycast(o, d, hit); }, "Hit", false, inf, -5, 0},
        {8, [&] { Physics::Raycast(o, d, hit, 7.0f, 0x30, collide); }, "Hit", false, seven, 0x30, 2},
        {9, [&] { Physics::Raycast(ray, 7.0f, 0x30); }, "Test", true, seven, 0x30, 0},
        {10, [&] { Physics::Raycast(ray, 7.0f); }, "Test", true, seven, -5, 0},
        {11, [&] { Physics::Raycast(ray); }, "Test", true, inf, -5, 0},
        {12, [&] { Physics::Raycast(ray, 7.0f, 0x30, collide); }, "Test", true, seven, 0x30, 2},
        {13, [&] { Physics::Raycast(ray, hit, 7.0f, 0x30); }, "Hit", true, seven, 0x30, 0},
        {14, [&] { Physics::Raycast(ray, hit, 7.0f); }, "Hit", true, seven, -5, 0},
        {15, [&] { Physics::Raycast(ray, hit); }, "Hit", true, inf, -5, 0},
        {16, [&] { Physics::Raycast(ray, hit, 7.0f, 0x30, collide); }, "Hit", true, seven, 0x30, 2},
        {17, [&] { Physics::RaycastAll(ray, 7.0f, 0x30); }, "All", true, seven, 0x30, 0},
        {18, [&] { Physics::RaycastAll(ray, 7.0f); }, "All", true, seven, -5, 0},
        {19, [&] { Physics::RaycastAll(ray); }, "All", true, inf, -5, 0},
        {20, [&] { Physics::RaycastAll(ray, 7.0f, 0x30, collide); }, "All", true, seven, 0x30, 2},
        {21, [&] { Physics::RaycastAll(o, d, 7.0f, 0x30, collide); }, "All", false, seven, 0x30, 2},
        {22, [&] { Physics::RaycastAll(o, d, 7.0f, 0x30); }, "All", false, seven, 0x30, 0},
        {23, [&] { Physics::RaycastAll(o, d, 7.0f); }, "All", false, seven, -5, 0},
        {24, [&] { Physics::RaycastAll(o, d); }, "All", false, inf, -5, 0},
        {25,
         [&] {
             // Checks the way back as well: the recorder's true has to survive the boxing and the
             // copy in InvokePrivate, which starts from false.
             EXPECT_TRUE(
                 InvokePrivate("Internal_Raycast", {&origin, &direction, &hit, &distance, &mask, &triggers}));
         },
         "Hit", false, seven, 0x30, 2},
        {26,
         [&] {
             EXPECT_TRUE(
                 InvokePrivate("Internal_RaycastTest", {&origin, &direction, &distance, &mask, &triggers}));
         },
         "Test", false, seven, 0x30, 2},
    };
    for (const Case& c : cases)
    {
        // SetUp clears once per test, so without this the second row would find two calls.
        Calls().clear();
        // Wipes the 42 left by an earlier row; otherwise row 6 could pass on what row 5 wrote.
        hit = ManagedHit{};
        c.call();
        // Fatal, since the next step reads element 0.
        ASSERT_EQ(Calls().size(), 1u) << "row " << c.row;
        const Call& made = Calls()[0];
        EXPECT_EQ(made.target, c.target) << "row " << c.row;
        EXPECT_TRUE(Vector3::op_Equality(made.origin, o)) << "row " << c.row;
        const Vector3 expectedDirection = c.rayForm ? unit : d;
        // Compared bit for bit with the direction the ray really holds, so any further change to
        // it on the way would show.
        EXPECT_EQ(std::bit_cast<uint32_t>(made.direction.z), std::bit_cast<uint32_t>(expectedDirection.z))
            << "row " << c.row;
        EXPECT_EQ(made.distanceBits, c.distanceBits) << "row " << c.row;
        EXPECT_EQ(made.layerMask, c.layerMask) << "row " << c.row;
        EXPECT_EQ(made.triggers, c.triggers) << "row " << c.row;
        if (made.target == "Hit")
        {
            // The engine writes into the caller's own record.
            EXPECT_EQ(made.hit, &hit) << "row " << c.row;
            EXPECT_EQ(hit.m_Distance, 42.0f) << "row " << c.row;
        }
    }
}

// The recorder's empty array must come back as an object of length 0, not as null. Two empty
// arrays have equal contents, so the inequality can only come from their identity.
TEST_F(RaycastOverloads, RaycastAllHandsBackTheEnginesArray)
{
    Ref<Physics::HitArray> first = Physics::RaycastAll(Vector3::New(0, 0, 0), Vector3::New(1, 0, 0));
    Ref<Physics::HitArray> second = Physics::RaycastAll(Vector3::New(0, 0, 0), Vector3::New(1, 0, 0));
    ASSERT_TRUE(static_cast<bool>(first));
    EXPECT_EQ(first->GetLength(), 0);
    EXPECT_FALSE(first == second) << "a new array on every call";
}
} // namespace
