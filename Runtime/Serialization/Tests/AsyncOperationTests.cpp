#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/SceneGraph/Destruction/BatchDelete.h"
#include "Runtime/Serialization/Async/AssetReference.h"
#include "Runtime/Serialization/Async/AsyncOperation.h"
#include "Runtime/Serialization/Async/BatchDeleteObjects.h"
#include "Runtime/Serialization/Tests/LoadingTestClasses.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
struct CallbackRecord
{
    int calls = 0;
    int cleanups = 0;
    Object* target = nullptr;
};
void RecordCallback(Object* target, void* user)
{
    static_cast<CallbackRecord*>(user)->calls++;
    static_cast<CallbackRecord*>(user)->target = target;
}
void RecordCleanup(void* user)
{
    static_cast<CallbackRecord*>(user)->cleanups++;
}

TEST(CompletionCallback, InvokeCallsWhileTheTargetLivesAndCleansUpOnce)
{
    EnsureLoadingTestClasses();
    Material* target = MakeLive<Material>();
    CallbackRecord record;
    CompletionCallback callback;
    callback.Set(&RecordCallback, target, &record, &RecordCleanup);
    callback.Invoke();
    EXPECT_EQ(record.calls, 1);
    EXPECT_EQ(record.target, target);
    EXPECT_EQ(record.cleanups, 1);
    EXPECT_FALSE(callback.IsSet());

    // A target destroyed meanwhile: no call, but the clean-up; a second Invoke does nothing.
    CallbackRecord gone;
    callback.Set(&RecordCallback, target, &gone, &RecordCleanup);
    Object::DestroyAndFree(target);
    callback.Invoke();
    callback.Invoke();
    EXPECT_EQ(gone.calls, 0);
    EXPECT_EQ(gone.cleanups, 1);

    // No target never resolves; Discard runs only the clean-up.
    CallbackRecord untargeted;
    callback.Set(&RecordCallback, nullptr, &untargeted, &RecordCleanup);
    callback.Invoke();
    EXPECT_EQ(untargeted.calls, 0);
    EXPECT_EQ(untargeted.cleanups, 1);
    CallbackRecord discarded;
    callback.Set(&RecordCallback, nullptr, &discarded, nullptr);
    callback.Discard();
    callback.Discard();
    EXPECT_FALSE(callback.IsSet());
    EXPECT_EQ(discarded.calls, 0);
}

class CountedOperation : public AsyncOperation
{
public:
    explicit CountedOperation(MemLabelIdentifier label, std::atomic<int>* destroyed)
        : AsyncOperation(label), m_Destroyed(destroyed)
    {
    }
    ~CountedOperation() override { ++*m_Destroyed; }
    bool IsDone() const override { return false; }
    float GetProgress() const override { return 0.5f; }
    void SetPriority(int priority) override { m_Priority = priority; }
    int GetPriority() const override { return m_Priority; }

private:
    std::atomic<int>* m_Destroyed;
    int m_Priority = 7;
};

TEST(AsyncOperation, TheLastReleaseOnAnyThreadDestroysIt)
{
    std::atomic<int> destroyed{0};
    CountedOperation* operation = PLIMO_NEW(CountedOperation, kMemFile)(kMemFile, &destroyed);
    EXPECT_EQ(operation->GetMemoryLabel(), kMemFile);
    EXPECT_EQ(operation->GetRefCount(), 1);
    EXPECT_TRUE(operation->GetAllowSceneActivation());
    std::vector<std::thread> holders;
    for (int i = 0; i < 2; ++i)
    {
        operation->Retain();
        holders.emplace_back(
            [operation]
            {
                for (int j = 0; j < 1000; ++j)
                {
                    operation->Retain();
                    operation->Release();
                }
                operation->Release();
            });
    }
    operation->Release();
    for (std::thread& holder : holders)
        holder.join();
    EXPECT_EQ(destroyed.load(), 1);
}

TEST(AsyncOperation, ScriptsCannotSetANegativePriority)
{
    LogCapture log;
    std::atomic<int> destroyed{0};
    CountedOperation* operation = PLIMO_NEW(CountedOperation, kMemFile)(kMemFile, &destroyed);
    AsyncOperation::SetPriorityFromScript(*operation, -3);
    EXPECT_EQ(operation->GetPriority(), 0);
    EXPECT_TRUE(log.Contains("Priority can't be set to negative value"));
    AsyncOperation::SetPriorityFromScript(*operation, 4);
    EXPECT_EQ(operation->GetPriority(), 4);
    operation->Release();
}

TEST(AssetReference, CountsFollowCopiesAndAssignments)
{
    ASSERT_TRUE(AssetReferenceStorage::Exists());
    const int32_t id = -777000;
    {
        AssetReference none;
        AssetReference zero(0);
        zero = none;
        EXPECT_EQ(AssetReferenceStorage::GetReferenceCount(0), 0);

        AssetReference a(id);
        EXPECT_EQ(AssetReferenceStorage::GetReferenceCount(id), 1);
        AssetReference b(a);
        EXPECT_EQ(AssetReferenceStorage::GetReferenceCount(id), 2);
        // Self-assignment (through a reference, as real code reaches it) and assignment of the same ID
        // change nothing.
        const AssetReference& self = a;
        a = self;
        b = a;
        EXPECT_EQ(AssetReferenceStorage::GetReferenceCount(id), 2);
        b = none;
        EXPECT_EQ(AssetReferenceStorage::GetReferenceCount(id), 1);
        b = AssetReference(id - 2);
        EXPECT_EQ(AssetReferenceStorage::GetReferenceCount(id - 2), 1);
    }
    EXPECT_EQ(AssetReferenceStorage::GetReferenceCount(id), 0);
    EXPECT_EQ(AssetReferenceStorage::GetReferenceCount(id - 2), 0);
}

class BatchDeleteTest : public testing::Test, public BatchDeleteObserver
{
protected:
    void SetUp() override { EnsureLoadingTestClasses(); }
    void BatchCommitted(int32_t objectCount) override { m_Batches.push_back(objectCount); }
    std::vector<int32_t> m_Batches;
};

// Runs under ThreadSanitizer: the worker frees what the main thread commits.
TEST_F(BatchDeleteTest, SixHundredIDsGoOutAsTwoFullBatchesAndTheRestOnTheThread)
{
    StartBatchDeleteThread();
    std::vector<int32_t> ids;
    for (int i = 0; i < 600; ++i)
    {
        Material* material = MakeLive<Material>();
        // Persistent objects are unloaded, not forgotten.
        material->SetIsPersistent(true);
        ids.push_back(material->GetInstanceID());
    }
    BatchDeleteObjectsByInstanceID(ids.data(), static_cast<int>(ids.size()), this);
    WaitForPendingBatchDeletes();
    StopBatchDeleteThread();
    EXPECT_EQ(m_Batches, (std::vector<int32_t>{256, 256, 88}));
    for (int32_t id : ids)
        EXPECT_EQ(Object::FindInstanceIDInMap(id), nullptr);
}

TEST_F(BatchDeleteTest, IDsNotInTheMapLeaveNoSlot)
{
    Material* present = MakeLive<Material>();
    const int32_t ids[] = {-99999990, present->GetInstanceID(), 0, 12345678};
    BatchDeleteObjectsByInstanceID(ids, 4, this);
    EXPECT_EQ(m_Batches, (std::vector<int32_t>{1}));
    EXPECT_EQ(Object::FindInstanceIDInMap(ids[1]), nullptr);
    BatchDeleteObjectsByInstanceID(ids, 0, this);
    EXPECT_EQ(m_Batches.size(), 1u);
}

// Runs under ThreadSanitizer and AddressSanitizer: an object named twice is freed once, on the thread.
TEST_F(BatchDeleteTest, AnObjectNamedTwiceIsFreedOnce)
{
    StartBatchDeleteThread();
    Material* first = MakeLive<Material>();
    Material* second = MakeLive<Material>();
    const int32_t firstID = first->GetInstanceID();
    const int32_t secondID = second->GetInstanceID();
    const int32_t ids[] = {firstID, secondID, firstID, firstID};
    BatchDeleteObjectsByInstanceID(ids, 4, this);

    BatchDelete* batch = CreateBatchDelete(4, this);
    Material* third = MakeLive<Material>();
    for (Object* object : {static_cast<Object*>(third), static_cast<Object*>(third)})
        AddToBatchDelete(batch, object);
    CommitBatchDelete(batch);
    WaitForPendingBatchDeletes();
    StopBatchDeleteThread();
    EXPECT_EQ(m_Batches, (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(Object::FindInstanceIDInMap(firstID), nullptr);
    EXPECT_EQ(Object::FindInstanceIDInMap(secondID), nullptr);
}

TEST_F(BatchDeleteTest, TheObjectAfterAFullBatchStartsANewOne)
{
    BatchDelete* batch = CreateBatchDelete(256, this);
    for (int i = 0; i < 257; ++i)
        AddToBatchDelete(batch, MakeLive<Material>());
    EXPECT_EQ(m_Batches, (std::vector<int32_t>{256}));
    CommitBatchDelete(batch);
    EXPECT_EQ(m_Batches, (std::vector<int32_t>{256, 1}));
}
} // namespace
