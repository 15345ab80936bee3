#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Core/SetupCoroutine.h"
#include "Managed/PlimoEngine/Core/YieldInstructions.h"
#include "Managed/PlimoEngine/Playables/Playables.h"
#include "Managed/PlimoEngine/Tests/RecordingBindings.h"
#include "Managed/PlimoEngine/Tests/TestScripts.h"
#include "Managed/PlimoEngine/Tests/TestSupport.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/Invoke.h"
#include "Platform/Brenic/Metadata.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace PlimoEngineTests;
using namespace PlimoEngineTesting;
using brenic::ClassOf;
using brenic::Ref;
using PlimoEngine::SetupCoroutine;

std::string PlimoEngineTesting::MessageOf(System::Object* exception)
{
    char message[1024];
    brenic::GetExceptionMessage(exception, message, sizeof message);
    return message;
}

namespace
{
__attribute__((noinline)) void MakeCoroutines(int count)
{
    for (int i = 0; i < count; ++i)
        brenic::New<PlimoEngine::Coroutine>()->m_Record =
            reinterpret_cast<void*>(static_cast<uintptr_t>(0x1000 + i));
}

__attribute__((noinline)) void CollectClean()
{
    volatile char scratch[16384];
    std::memset(const_cast<char*>(scratch), 0, sizeof scratch);
    brenic::Collect();
}
} // namespace

TEST(PlimoEngineCoroutines, InvokeMoveNextStoresTheStepAsOneByte)
{
    Ref<Steps> steps = brenic::New<Steps>();
    steps->limit = 1;
    uint8_t result[2] = {0x7f, 0x7f};
    SetupCoroutine::InvokeMoveNext(steps, &result[0]);
    EXPECT_EQ(result[0], 1);
    SetupCoroutine::InvokeMoveNext(steps, &result[0]);
    EXPECT_EQ(result[0], 0);
    EXPECT_EQ(result[1], 0x7f) << "one byte only";

    // A zero address raises before the enumerator steps.
    System::Object* raised = RaisedBy([&] { SetupCoroutine::InvokeMoveNext(steps, nullptr); });
    ASSERT_NE(raised, nullptr);
    EXPECT_EQ(raised->GetClass(), ClassOf<System::ArgumentException>());
    EXPECT_FALSE(MessageOf(raised).empty());
    EXPECT_EQ(Utf8(static_cast<System::ArgumentException*>(raised)->_paramName), "returnValueAddress");
    EXPECT_EQ(steps->taken, 2);
    EXPECT_EQ(RaisedClass([&] { SetupCoroutine::InvokeMoveNext(nullptr, &result[0]); }),
              ClassOf<System::NullReferenceException>());
}

TEST(PlimoEngineCoroutines, InvokeMemberReachesOnlyByNameInstanceMethodsOfTheChain)
{
    Ref<Walker> walker = brenic::New<Walker>();
    Ref<System::Object> jumped = SetupCoroutine::InvokeMember(walker, Text("Jump"), nullptr);
    EXPECT_EQ(
        *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(jumped.GetObject()) + brenic::kBoxPayloadOffset),
        1);
    EXPECT_EQ(Utf8(Ref<System::String>::FromObject(
                  SetupCoroutine::InvokeMember(walker, Text("Say"), Text("hi")).GetObject())),
              "hi");
    SetupCoroutine::InvokeMember(walker, Text("Update"), nullptr); // a private message method
    EXPECT_EQ(walker->jumps, 11);

    const char* unreachable[] = {"Count", "Unregistered", "Nothing", "Jump "};
    for (const char* name : unreachable)
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(RaisedClass([&] { SetupCoroutine::InvokeMember(walker, Text(name), nullptr); }),
                  ClassOf<System::MissingMethodException>());
    }
    // The argument makes the one-argument form the target: Jump takes none.
    EXPECT_EQ(RaisedClass([&] { SetupCoroutine::InvokeMember(walker, Text("Jump"), Text("x")); }),
              ClassOf<System::MissingMethodException>());
    EXPECT_EQ(RaisedClass([&] { SetupCoroutine::InvokeMember(nullptr, Text("Jump"), nullptr); }),
              ClassOf<System::NullReferenceException>());
}

TEST(PlimoEngineCoroutines, YieldInstructionLayoutsTheEngineReads)
{
    brenic::ClassRecord* wait = ClassOf<PlimoEngine::WaitForSeconds>();
    EXPECT_EQ(brenic::FindField(wait, "m_Duration")->offset, 16);
    EXPECT_EQ(brenic::FindField(wait, "m_Duration")->type->klass, ClassOf<float>());
    EXPECT_EQ(brenic::FindField(ClassOf<PlimoEngine::Coroutine>(), "m_Record")->offset, 16);
    EXPECT_TRUE(
        std::isnan(PlimoEngine::WaitForSeconds::New(std::numeric_limits<float>::quiet_NaN())->m_Duration));
    Ref<PlimoEngine::WaitForSeconds> made = brenic::New<PlimoEngine::WaitForSeconds>();
    const brenic::MethodRecord* ctor = brenic::FindMethod(wait, ".ctor", 1);
    ASSERT_NE(ctor, nullptr);
    float seconds = 2.5f;
    void* arguments[] = {&seconds};
    System::Object* exception = nullptr;
    brenic::InvokeMethod(ctor, made.GetObject(), arguments, &exception);
    EXPECT_EQ(made->m_Duration, 2.5f);
    for (brenic::ClassRecord* klass :
         {ClassOf<PlimoEngine::WaitForEndOfFrame>(), ClassOf<PlimoEngine::WaitForFixedUpdate>(), wait,
          ClassOf<PlimoEngine::Coroutine>()})
        EXPECT_TRUE(brenic::InheritsFrom(klass, ClassOf<PlimoEngine::YieldInstruction>())) << klass->name;
}

TEST(PlimoEngineCoroutines, CoroutinesReleaseTheirRecordAtTheDrainEvenWhenTheReleaseRaises)
{
    brenic::DrainFinalizers();
    for (bool raises : {false, true})
    {
        SCOPED_TRACE(raises);
        GetRecorded().Clear();
        GetRecorded().releaseRaises = raises;
        MakeCoroutines(100);
        CollectClean();
        CollectClean();
        EXPECT_TRUE(GetRecorded().releasedRecords.empty()) << "the collector itself runs no finaliser";
        brenic::DrainFinalizers();
        EXPECT_GT(GetRecorded().releasedRecords.size(), 50u) << "every queued finaliser ran, raising or not";
        for (void* record : GetRecorded().releasedRecords)
            EXPECT_GE(reinterpret_cast<uintptr_t>(record), 0x1000u);
    }
    GetRecorded().Clear();
}

TEST(PlimoEngineCoroutines, BehaviourMembersForwardToTheirInternalCalls)
{
    GetRecorded().Clear();
    Ref<Walker> walker = brenic::New<Walker>();
    walker->InvokeRepeating(Text("Jump"), 1.0f, 0.0f);
    EXPECT_FALSE(walker->StartCoroutine(Text("Run")));
    walker->CancelInvoke();
    EXPECT_EQ(
        GetRecorded().behaviourCalls,
        (std::vector<std::string>{"InvokeRepeating Jump 1 0", "StartCoroutine Run null", "CancelInvokeAll"}));
    // A call nobody registered raises with its full name, on every call.
    for (int i = 0; i < 2; ++i)
    {
        System::Object* raised = RaisedBy([&] { walker->StopAllCoroutines(); });
        ASSERT_NE(raised, nullptr);
        EXPECT_EQ(raised->GetClass(), ClassOf<System::MissingMethodException>());
        EXPECT_EQ(MessageOf(raised), "PlimoEngine.MonoBehaviour::StopAllCoroutines()");
    }
}

TEST(PlimoEngineCoroutines, ScriptableObjectsMadeByNewAreBoundByTheEngine)
{
    GetRecorded().Clear();
    Ref<PlimoEngine::ScriptableObject> made = brenic::New<PlimoEngine::ScriptableObject>();
    EXPECT_EQ(GetRecorded().scriptableObjectsBound, 1);
    EXPECT_TRUE(brenic::InheritsFrom(made->GetClass(), ClassOf<PlimoEngine::Object>()));

    // The typed form passes null through its conversion and refuses an object of another class.
    using Asset = PlimoEngine::Playables::PlayableAsset;
    GetRecorded().createdInstance = nullptr;
    EXPECT_FALSE(PlimoEngine::ScriptableObject::CreateInstance<Asset>());
    GetRecorded().createdInstance = made.GetObject();
    EXPECT_EQ(RaisedClass([] { PlimoEngine::ScriptableObject::CreateInstance<Asset>(); }),
              ClassOf<System::InvalidCastException>());
    GetRecorded().Clear();
}

TEST(PlimoEngineObjects, DestroyedHandlesEqualNullAndReadInstanceIDZero)
{
    struct NativeObject
    {
        void* vtable;
        int32_t instanceID;
    } native = {nullptr, 1234};
    Ref<PlimoEngine::Object> alive = brenic::New<PlimoEngine::Object>();
    alive->m_NativeObject = &native;
    Ref<PlimoEngine::Object> dead = brenic::New<PlimoEngine::Object>();
    Ref<PlimoEngine::Object> otherDead = brenic::New<PlimoEngine::Object>();
    EXPECT_EQ(brenic::FindField(ClassOf<PlimoEngine::Object>(), "m_NativeObject")->offset, 16);

    EXPECT_EQ(alive->GetInstanceID(), 1234);
    EXPECT_EQ(dead->GetInstanceID(), 0);
    EXPECT_TRUE(PlimoEngine::Object::op_Equality(dead, nullptr));
    EXPECT_FALSE(PlimoEngine::Object::op_Equality(alive, nullptr));
    EXPECT_TRUE(PlimoEngine::Object::op_Equality(dead, dead));
    EXPECT_FALSE(PlimoEngine::Object::op_Equality(dead, otherDead));
    EXPECT_TRUE(PlimoEngine::Object::op_Implicit(alive));
    EXPECT_FALSE(PlimoEngine::Object::op_Implicit(dead));
    EXPECT_TRUE(dead->Equals(nullptr));
    EXPECT_FALSE(dead->Equals(Text("text")));
    EXPECT_FALSE(alive->Equals(Text("text")));
}
