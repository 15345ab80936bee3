#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Core/Object.h"
#include "Managed/PlimoEngine/Core/SmallUtilities.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Managed/PlimoEngine/Math/QuaternionAndMatrix.h"
#include "Managed/PlimoEngine/Math/Vectors.h"
#include "Managed/PlimoEngine/Tests/RecordingBindings.h"
#include "Managed/PlimoEngine/Tests/TestSupport.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/InternalCalls.h"
#include "Platform/Brenic/Invoke.h"
#include "Platform/Brenic/Metadata.h"
#include "Platform/Brenic/Runtime.h"
#include "Runtime/Core/Math/Vector3.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using brenic::Ref;
using PlimoEngine::Object;
using namespace PlimoEngineTesting;

namespace
{
// A stand-in native object: the instance ID sits where the engine says, at 8.
struct NativeStandIn
{
    void* dispatch;
    int32_t instanceID;
};

template <typename T = Object>
Ref<T> Handle(NativeStandIn* native)
{
    Ref<T> handle = Ref<T>::FromObject(brenic::NewObject(brenic::ClassOf<T>()));
    handle->m_NativeObject = native;
    return handle;
}

class EngineObject : public testing::Test
{
protected:
    void SetUp() override { GetRecorded().Clear(); }
    void TearDown() override { GetRecorded().Clear(); }
    NativeStandIn m_Native{nullptr, 4321};
    NativeStandIn m_Other{nullptr, 99};
};
} // namespace

TEST_F(EngineObject, DestroyedHandlesEqualNullButAreStillReferences)
{
    Ref<Object> live = Handle(&m_Native);
    Ref<Object> destroyed = Handle(nullptr);
    Ref<Object> otherDestroyed = Handle(nullptr);

    struct Case
    {
        Ref<Object> lhs;
        Ref<Object> rhs;
        bool equal;
    };
    const Case cases[] = {
        {nullptr, nullptr, true},         {destroyed, nullptr, true},
        {nullptr, destroyed, true},       {live, nullptr, false},
        {nullptr, live, false},           {live, live, true},
        {destroyed, destroyed, true},     {destroyed, otherDestroyed, false},
        {live, Handle(&m_Native), false}, // two handles of one native object never coexist: identity decides
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        EXPECT_EQ(Object::op_Equality(c.lhs, c.rhs), c.equal) << i;
        EXPECT_EQ(Object::op_Inequality(c.lhs, c.rhs), !c.equal) << i;
    }
    // The plain reference test still sees the destroyed handle; the truth test does not.
    EXPECT_TRUE(static_cast<bool>(destroyed));
    EXPECT_FALSE(Object::op_Implicit(destroyed));
    EXPECT_TRUE(Object::op_Implicit(live));
    EXPECT_FALSE(Object::op_Implicit(nullptr));

    // Equals: a destroyed handle equals null, a non-engine object is never equal.
    EXPECT_TRUE(destroyed->Equals(nullptr));
    EXPECT_TRUE(destroyed->Equals(Ref<Object>(nullptr)));
    EXPECT_FALSE(destroyed->Equals(Text("text")));
    EXPECT_FALSE(live->Equals(Text("text")));
    EXPECT_FALSE(live->Equals(nullptr));
    EXPECT_TRUE(live->Equals(live));
    EXPECT_FALSE(live->Equals(destroyed));
    EXPECT_TRUE(destroyed->Equals(destroyed));
}

TEST_F(EngineObject, InstanceIDIsReadFromNativeMemoryAfterOneQuestion)
{
    Ref<Object> live = Handle(&m_Native);
    Ref<Object> destroyed = Handle(nullptr);
    EXPECT_EQ(destroyed->GetInstanceID(), 0);
    EXPECT_EQ(live->GetInstanceID(), 4321);
    m_Native.instanceID = -7;
    EXPECT_EQ(live->GetInstanceID(), -7);
    EXPECT_EQ(Handle(&m_Other)->GetInstanceID(), 99);
    EXPECT_EQ(Object::s_InstanceIDOffset, 8);
    // Asked at most once in the life of the process (an earlier case may have asked already).
    EXPECT_LE(GetRecorded().instanceIDOffsetAsked, 1);
    // The hash is the handle's, not the ID.
    EXPECT_EQ(live->GetHashCode(), live->GetHashCode());
}

TEST_F(EngineObject, DestroyedHandlesAnswerNullTextAndRaiseFromCallsThatNeedTheNativeObject)
{
    Ref<Object> destroyed = Handle(nullptr);
    EXPECT_EQ(Utf8(destroyed->ToString()), "null");
    EXPECT_EQ(Utf8(Handle(&m_Native)->ToString()), "Thing (PlimoEngine.Object)");
    EXPECT_EQ(Utf8(Handle(&m_Native)->get_name()), "Thing");
    System::Object* raised = RaisedBy([&] { destroyed->get_name(); });
    ASSERT_NE(raised, nullptr);
    EXPECT_EQ(raised->GetClass(), brenic::ClassOf<System::NullReferenceException>());
    EXPECT_EQ(MessageOf(raised), "");
}

TEST_F(EngineObject, InstantiateFormsCheckWhatTheirParentAllows)
{
    Recorded& recorded = GetRecorded();
    NativeStandIn parentNative{nullptr, 5};
    Ref<PlimoEngine::Transform> liveParent = Handle<PlimoEngine::Transform>(&parentNative);
    Ref<PlimoEngine::Transform> destroyedParent = Handle<PlimoEngine::Transform>(nullptr);
    Ref<Object> source = Handle(&m_Native);
    Ref<Object> scriptable = Handle<PlimoEngine::ScriptableObject>(&m_Other);
    const PlimoEngine::Vector3 position{};
    const PlimoEngine::Quaternion rotation{};

    enum Form
    {
        kSource,
        kAt,
        kAtUnder,
        kUnder,
        kUnderWorld
    };
    struct Case
    {
        Form form;
        Ref<Object> source;
        Ref<PlimoEngine::Transform> parent;
        brenic::ClassRecord* raises; // null: the call recorded below
        const char* call;
    };
    brenic::ClassRecord* const argument = brenic::ClassOf<System::ArgumentException>();
    brenic::ClassRecord* const nullReference = brenic::ClassOf<System::NullReferenceException>();
    const Case cases[] = {
        {kSource, source, nullptr, nullptr, "CloneSingle live"},
        {kSource, nullptr, nullptr, argument, ""},
        {kSource, scriptable, nullptr, nullptr, "CloneSingle live"},
        {kAt, source, nullptr, nullptr, "InstantiateSingle live"},
        {kAt, nullptr, nullptr, argument, ""},
        {kAt, scriptable, nullptr, argument, ""},
        // Forms 3 and 5 without a live parent skip the managed checks: the engine raises instead.
        {kAtUnder, source, liveParent, nullptr, "InstantiateSingleWithParent live live"},
        {kAtUnder, nullptr, liveParent, argument, ""},
        {kAtUnder, source, nullptr, nullptr, "InstantiateSingle live"},
        {kAtUnder, nullptr, nullptr, nullReference, ""},
        {kAtUnder, nullptr, destroyedParent, nullReference, ""},
        {kAtUnder, scriptable, nullptr, nullptr, "InstantiateSingle live"},
        {kUnder, source, liveParent, nullptr, "CloneSingleWithParent live live local"},
        {kUnder, source, destroyedParent, nullptr, "CloneSingle live"},
        {kUnderWorld, source, liveParent, nullptr, "CloneSingleWithParent live live world"},
        {kUnderWorld, nullptr, liveParent, argument, ""},
        {kUnderWorld, nullptr, nullptr, nullReference, ""},
        {kUnderWorld, Handle(nullptr), nullptr, nullReference, ""},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        recorded.objectCalls.clear();
        brenic::ClassRecord* raised = RaisedClass(
            [&]
            {
                switch (c.form)
                {
                case kSource:
                    Object::Instantiate(c.source);
                    break;
                case kAt:
                    Object::Instantiate(c.source, position, rotation);
                    break;
                case kAtUnder:
                    Object::Instantiate(c.source, position, rotation, c.parent);
                    break;
                case kUnder:
                    Object::Instantiate(c.source, c.parent);
                    break;
                case kUnderWorld:
                    Object::Instantiate(c.source, c.parent, true);
                    break;
                }
            });
        EXPECT_EQ(raised, c.raises) << i;
        if (c.raises == nullptr)
        {
            ASSERT_EQ(recorded.objectCalls.size(), 1u) << i;
            EXPECT_EQ(recorded.objectCalls[0], c.call) << i;
        }
        else
        {
            EXPECT_TRUE(recorded.objectCalls.empty()) << i;
        }
    }
}

TEST_F(EngineObject, TypedFormsConvertTheirResults)
{
    Recorded& recorded = GetRecorded();
    Ref<PlimoEngine::GameObject> source = Handle<PlimoEngine::GameObject>(&m_Native);
    Ref<PlimoEngine::GameObject> clone = Handle<PlimoEngine::GameObject>(&m_Other);
    recorded.cloneAnswer = clone.Get();
    EXPECT_EQ(Object::Instantiate(source), clone);
    EXPECT_EQ(RaisedClass([&] { Object::Instantiate(Ref<PlimoEngine::GameObject>(nullptr)); }),
              brenic::ClassOf<System::ArgumentException>());

    // An answer of another class raises; a null answer stays null.
    recorded.cloneAnswer = Handle(&m_Other).Get();
    EXPECT_EQ(RaisedClass([&] { Object::Instantiate(source); }),
              brenic::ClassOf<System::InvalidCastException>());
    EXPECT_EQ(RaisedClass([&] { Object::Instantiate(source, Ref<PlimoEngine::Transform>(nullptr)); }),
              brenic::ClassOf<System::InvalidCastException>());
    recorded.cloneAnswer = nullptr;
    EXPECT_FALSE(Object::Instantiate(source));

    // FindObjectOfType: the first element, null on an empty array, NullReferenceException without one.
    auto found = brenic::NewArrayOf<Ref<Object>>(2);
    (*found)[0] = clone;
    (*found)[1] = source;
    recorded.foundObjects = found.GetObject();
    EXPECT_EQ(Object::FindObjectOfType<PlimoEngine::GameObject>(), clone);
    auto typed = Object::FindObjectsOfType<PlimoEngine::GameObject>();
    ASSERT_EQ(typed->GetLength(), 2);
    EXPECT_EQ((*typed)[1], source);
    (*found)[1] = Handle(&m_Native);
    EXPECT_EQ(RaisedClass([] { Object::FindObjectsOfType<PlimoEngine::GameObject>(); }),
              brenic::ClassOf<System::InvalidCastException>());
    recorded.foundObjects = brenic::NewArrayOf<Ref<Object>>(0).GetObject();
    EXPECT_FALSE(Object::FindObjectOfType<PlimoEngine::GameObject>());
    recorded.foundObjects = nullptr;
    EXPECT_EQ(RaisedClass([] { Object::FindObjectOfType(brenic::TypeObjectOf<PlimoEngine::GameObject>()); }),
              brenic::ClassOf<System::NullReferenceException>());
}

namespace
{
std::vector<std::string> s_Destroyed;

void RecordDestroy(System::Object*, float delay)
{
    s_Destroyed.push_back("Destroy " + std::to_string(static_cast<int>(delay)));
}

void RecordDestroyObject(System::Object*, float delay)
{
    s_Destroyed.push_back("DestroyObject " + std::to_string(static_cast<int>(delay)));
}
} // namespace

TEST_F(EngineObject, AMissingCallRaisesOnEveryCallAndOverloadsKeepTheirOwnSlots)
{
    // Registered by no binding of this program until below.
    Ref<Object> handle = Handle(&m_Native);
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        System::Object* raised = RaisedBy([&] { Object::DestroyObject(handle, 1.0f); });
        ASSERT_NE(raised, nullptr) << attempt;
        EXPECT_EQ(raised->GetClass(), brenic::ClassOf<System::MissingMethodException>());
        EXPECT_EQ(MessageOf(raised), "PlimoEngine.Object::DestroyObject(PlimoEngine.Object,System.Single)");
    }
    // Resolving one call leaves the other empty; the default-argument form shares its full form's slot.
    brenic::AddInternalCall("PlimoEngine.Object::Destroy", &RecordDestroy);
    Object::Destroy(handle, 2.0f);
    Object::Destroy(handle);
    EXPECT_EQ(RaisedClass([&] { Object::DestroyObject(handle); }),
              brenic::ClassOf<System::MissingMethodException>());
    // A slot left empty by a failure resolves once the call exists.
    brenic::AddInternalCall("PlimoEngine.Object::DestroyObject", &RecordDestroyObject);
    Object::DestroyObject(handle);
    EXPECT_EQ(s_Destroyed, (std::vector<std::string>{"Destroy 2", "Destroy 0", "DestroyObject 0"}));
}

namespace
{
// A native side that writes only the first field of the value it is handed.
void WriteOnlyX(System::Object*, Vector3f* value)
{
    value->x = 2.5f;
}

// Leaves the stack below the caller full of non-zero bytes, where the next call's locals will lie.
[[gnu::noinline]] void DirtyStack()
{
    volatile unsigned char scratch[4096];
    std::memset(const_cast<unsigned char*>(scratch), 0xA5, sizeof scratch);
}

[[gnu::noinline]] PlimoEngine::Vector3 LossyScaleOf(brenic::Ref<PlimoEngine::Transform> transform)
{
    return transform->get_lossyScale();
}
} // namespace

// A value result comes back through a local zeroed before the call: fields the engine leaves alone read 0.
TEST(InternalCallResults, AValueResultKeepsZeroInTheFieldsTheEngineDoesNotWrite)
{
    brenic::AddInternalCall("PlimoEngine.Transform::INTERNAL_get_lossyScale", &WriteOnlyX);
    brenic::Ref<PlimoEngine::Transform> transform = brenic::New<PlimoEngine::Transform>();
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        DirtyStack();
        const PlimoEngine::Vector3 scale = LossyScaleOf(transform);
        EXPECT_EQ(scale.x, 2.5f);
        EXPECT_EQ(scale.y, 0.0f);
        EXPECT_EQ(scale.z, 0.0f);
    }
}
