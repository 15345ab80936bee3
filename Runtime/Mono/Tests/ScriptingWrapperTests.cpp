/*
 * Checks how native objects and their managed wrappers are tied together through a GoogleTest
 * suite that runs against a live scripting runtime. A test creates native objects, asks the
 * Scripting functions for wrappers, then compares both directions of the link: the wrapper's
 * m_CachedPtr and the native object's ManagedObjectHandle. Assets get a wrapper on demand, whereas
 * scripts accept just the instance made for them. The two noinline helpers prepare the weak-handle
 * test, where GiveWeakInstances must run before ScrubStack, and both before the collection.
 */
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/Scripting/ScriptingRuntimeServices.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"
#include "Runtime/Mono/Tests/BridgeTestClasses.h"
#include "Runtime/Mono/Tests/ScriptingTestClasses.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

using brenic::ClassOf;

namespace
{
// The wrapper's native pointer field, as the engine API declares it.
void* CachedPtrOf(ScriptingObjectPtr wrapper)
{
    // Reads the field directly, so a test can check the stored pointer without relying on
    // Scripting::GetCachedNativePointer, which is itself under test.
    return static_cast<PlimoEngineStandIn::Object*>(wrapper)->m_CachedPtr;
}

ScriptingClassPtr AssetClass()
{
    return ClassOf<PlimoEngineStandIn::WrapTestAsset>();
}

// The script instances exist only behind the objects' weak handles once this frame is gone.
__attribute__((noinline)) void GiveWeakInstances(std::vector<WrapTestScript*>& scripts)
{
    // Kept out of line so that the local instance pointers die with this frame. Inlined, they
    // could stay in the caller's frame, where a conservative collector would find them and keep
    // the instances alive.
    for (WrapTestScript* script : scripts)
    {
        ScriptingObjectPtr instance = ScriptingObjectNew(ClassOf<ScriptingTests::Square>());
        // The getter returns a const handle. The cast lets the test acquire a weak handle
        // directly, without going through the binding functions, which would take a strong one.
        const_cast<ManagedObjectHandle&>(script->GetManagedObjectHandle())
            .Acquire(instance, ManagedObjectHandle::kWeak);
    }
}

// Dead frames below the caller may still hold object addresses.
__attribute__((noinline)) void ScrubStack()
{
    // Overwrites 16384 bytes of stack below the caller, the region the returned GiveWeakInstances
    // frame occupied. It has to stay out of line too, so that its frame lands there.
    volatile char scratch[16384];
    std::memset(const_cast<char*>(scratch), 0, sizeof scratch);
}
} // namespace

TEST(ScriptingWrapper, WrappingTwiceGivesOneBoundObject)
{
    WrapTestAsset* asset = NewTestObject<WrapTestAsset>();
    ScriptingObjectPtr wrapper = Scripting::GetOrCreateScriptingWrapper(asset);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(ScriptingObjectGetClass(wrapper), AssetClass());
    EXPECT_EQ(CachedPtrOf(wrapper), asset) << "the native pointer at 16";
    EXPECT_EQ(Scripting::GetCachedNativePointer(wrapper), asset);
    EXPECT_EQ(asset->GetManagedObjectHandle().handleType, ManagedObjectHandle::kStrong);
    EXPECT_EQ(asset->GetManagedObjectHandle().object, wrapper);

    // Repeating the request, or going by instance ID, must give the same managed object. A second
    // wrapper would break identity comparison in scripts.
    EXPECT_EQ(Scripting::GetOrCreateScriptingWrapper(asset), wrapper);
    EXPECT_EQ(Scripting::InstanceIDToScriptingObject(asset->GetInstanceID()), wrapper);
    EXPECT_EQ(Scripting::GetInstanceIDFromScriptingWrapper(wrapper), asset->GetInstanceID());

    // Null and instance ID 0 are ordinary inputs here: the lookups answer null or 0 and do not
    // fail.
    EXPECT_EQ(Scripting::GetOrCreateScriptingWrapper(nullptr), nullptr);
    EXPECT_EQ(Scripting::InstanceIDToScriptingObject(0), nullptr);
    EXPECT_EQ(Scripting::GetInstanceIDFromScriptingWrapper(nullptr), 0);
    EXPECT_EQ(Scripting::GetCachedNativePointer(nullptr), nullptr);
    Object::DestroyAndFree(asset);
}

TEST(ScriptingWrapper, TheClassIsTheNearestRegisteredOne)
{
    // The derived type is expected to get the wrapper class of WrapTestAsset, the one found
    // further up its type chain.
    WrapTestDerivedAsset* derived = NewTestObject<WrapTestDerivedAsset>();
    WrapTestIgnored* ignored = NewTestObject<WrapTestIgnored>();
    EXPECT_EQ(ScriptingObjectGetClass(Scripting::GetOrCreateScriptingWrapper(derived)), AssetClass());
    EXPECT_EQ(ScriptingObjectGetClass(Scripting::GetOrCreateScriptingWrapper(ignored)), AssetClass())
        << "a class of the type's name that is no wrapper class is passed over";
    Object::DestroyAndFree(derived);
    Object::DestroyAndFree(ignored);
}

TEST(ScriptingWrapper, ADestroyedObjectsWrapperHasNoObjectLeft)
{
    WrapTestAsset* asset = NewTestObject<WrapTestAsset>();
    ScriptingObjectPtr wrapper = Scripting::GetOrCreateScriptingWrapper(asset);
    Object::DestroyAndFree(asset);
    EXPECT_EQ(CachedPtrOf(wrapper), nullptr) << "the handle hook cleared it";
    // A wrapper whose native side is gone reports instance ID 0, the same answer as for a null
    // wrapper.
    EXPECT_EQ(Scripting::GetInstanceIDFromScriptingWrapper(wrapper), 0);
}

TEST(ScriptingWrapper, BindingWhenAnotherWrapperWasBoundFirstGivesThatOne)
{
    WrapTestAsset* asset = NewTestObject<WrapTestAsset>();
    ScriptingObjectPtr first = Scripting::NewScriptingObjectForNative(AssetClass(), asset);
    // A plain managed object of the right class, not yet tied to any native object. It plays the
    // loser of a race in which the asset already has a wrapper.
    ScriptingObjectPtr late = ScriptingObjectNew(AssetClass());
    // The result is the wrapper that counts, so callers must go on with the returned object and
    // drop the one they passed in.
    EXPECT_EQ(Scripting::ConnectScriptingWrapper(late, asset), first);
    EXPECT_EQ(Scripting::GetCachedNativePointer(late), nullptr) << "the late wrapper stays unbound";
    EXPECT_EQ(asset->GetManagedObjectHandle().object, first);
    Object::DestroyAndFree(asset);
}

TEST(ScriptingWrapper, ScriptInstancesNeverGetASubstitute)
{
    WrapTestScript* bare = NewTestObject<WrapTestScript>();
    // A script without an instance gives null, and asking leaves its handle empty. An asset in the
    // same state would have been given a wrapper.
    EXPECT_EQ(Scripting::GetOrCreateScriptingWrapper(bare), nullptr);
    EXPECT_FALSE(bare->GetManagedObjectHandle().HasHandle());

    ScriptingObjectPtr exception = nullptr;
    ScriptingObjectPtr instance =
        Scripting::NewScriptInstanceForNative(ClassOf<ScriptingTests::Square>(), bare, &exception);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(static_cast<ScriptingTests::Square*>(instance)->side, 2.0f) << "its constructor ran";
    EXPECT_EQ(Scripting::GetOrCreateScriptingWrapper(bare), instance);
    Object::DestroyAndFree(bare);

    WrapTestScript* throwing = NewTestObject<WrapTestScript>();
    // An exception in the constructor does not make the result null: the instance comes back and
    // the exception is reported separately. A caller has to check the exception, not the return
    // value.
    EXPECT_NE(
        Scripting::NewScriptInstanceForNative(ClassOf<ScriptingTests::ThrowingCtor>(), throwing, &exception),
        nullptr);
    EXPECT_EQ(ScriptingObjectGetClass(exception), ClassOf<System::ArgumentException>());
    Object::DestroyAndFree(throwing);

    // Instances known only through weak handles: once collected, the objects give null.
    std::vector<WrapTestScript*> scripts;
    for (int i = 0; i < 64; ++i)
        scripts.push_back(NewTestObject<WrapTestScript>());
    GiveWeakInstances(scripts);
    ScrubStack();
    ScriptingGCCollect();
    int collected = 0;
    for (WrapTestScript* script : scripts)
    {
        // Read before the wrap call, so a substitute made by that call could not pass for an
        // instance that survived the collection.
        const bool alive = script->GetManagedObjectHandle().GetTarget() != nullptr;
        ScriptingObjectPtr wrapper = Scripting::GetOrCreateScriptingWrapper(script);
        if (alive)
        {
            EXPECT_EQ(ScriptingObjectGetClass(wrapper), ClassOf<ScriptingTests::Square>());
            continue;
        }
        ++collected;
        EXPECT_EQ(wrapper, nullptr);
        // Binding a new wrapper would have left a strong handle, as the asset test shows, so a
        // handle that is still weak proves that none was attached.
        EXPECT_EQ(script->GetManagedObjectHandle().handleType, ManagedObjectHandle::kWeak)
            << "nothing was bound";
    }
    // The collector is conservative: a stray word may keep a few alive, never most.
    EXPECT_GT(collected, 32);
    for (WrapTestScript* script : scripts)
        Object::DestroyAndFree(script);
}

TEST(ScriptingWrapper, NativeRecordsGetOneTwinPointingBack)
{
    // The handle is itself the native record here, so the twin's native pointer is expected to be
    // the address of this local.
    ManagedObjectHandle record;
    ScriptingObjectPtr twin = Scripting::CreateWrapperForNativeRecord(&record, AssetClass());
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(CachedPtrOf(twin), &record);
    EXPECT_EQ(record.handleType, ManagedObjectHandle::kStrong);
    EXPECT_EQ(Scripting::CreateWrapperForNativeRecord(&record, AssetClass()), twin);
    EXPECT_EQ(Scripting::CreateWrapperForNativeRecord(nullptr, AssetClass()), nullptr);
    // The handle is strong and lives on the stack, so it is released before its storage goes out
    // of scope.
    record.ReleaseAndClear();
}

TEST(ScriptingWrapper, ThreadsRacingToWrapOneObjectGetTheSameWrapper)
{
    constexpr int kRounds = 40;
    ScriptingDomainPtr domain = ScriptingGetCurrentDomain();
    for (int round = 0; round < kRounds; ++round)
    {
        WrapTestAsset* asset = NewTestObject<WrapTestAsset>();
        std::atomic<int> ready{0};
        // Each thread writes its own slot and the main thread reads them after both joins, so the
        // array needs no lock.
        ScriptingObjectPtr seen[2] = {nullptr, nullptr};
        auto wrap = [&](int index)
        {
            // A thread must be attached to the runtime before it touches managed objects. Doing so
            // ahead of the barrier keeps the cost of attaching from spreading the two wrap calls
            // apart.
            ScriptingThreadAttachIfNeeded(domain);
            ready.fetch_add(1);
            // Spins until both threads have counted themselves in: the first to arrive sees 1 and
            // waits, the second raises it to 2 and frees both. A sleeping wait would make the
            // calls less likely to overlap.
            while (ready.load() < 2)
            {
            }
            seen[index] = Scripting::GetOrCreateScriptingWrapper(asset);
        };
        std::thread first(wrap, 0);
        std::thread second(wrap, 1);
        first.join();
        second.join();
        ASSERT_NE(seen[0], nullptr);
        EXPECT_EQ(seen[0], seen[1]) << "round " << round;
        EXPECT_EQ(asset->GetManagedObjectHandle().object, seen[0]);
        Object::DestroyAndFree(asset);
    }
}
