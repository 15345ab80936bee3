#pragma once

#include "Runtime/SceneGraph/GameObjects/Component.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"
#include "Runtime/SceneGraph/Transform/RectTransform.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/Serialization/Resources/ResourceManager.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

#include <atomic>
#include <string>
#include <vector>

// What the loading tests saw: every PostLoad with its mode, class and the disallowed-calls mask.
struct PostLoadRecord
{
    int32_t instanceID;
    int mode;
    std::string className;
    uint32_t mask;
};

struct LoadingTestLog
{
    static std::vector<PostLoadRecord> postLoads;
    static std::atomic<int> threadedPostLoads;
    static std::atomic<int> reads;
    // Set by a test: what an object does while it is read or handed over.
    static bool produceReferenceWhileReading;
    static int32_t dereferenceWhileReading;
    static Object* dereferenced;
    static int32_t dereferenceInPostLoad;
    static void Clear();
};

void RecordRead(dynamic_array<PPtr<Object>>& refs);
void RecordPostLoad(Object& object, int mode);

// Every test class carries a value and references, and records what happens to it.
template <class Base>
class Recorded : public Base
{
public:
    Recorded(MemLabelIdentifier label, ObjectCreationMode mode) : Base(label, mode), m_Refs(kMemBaseObject) {}

    int32_t m_Value = 0;
    PPtr<Object> m_Ref;
    dynamic_array<PPtr<Object>> m_Refs;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Value);
        TRANSFER(m_Ref);
        TRANSFER(m_Refs);
        if (transfer.IsReading())
            RecordRead(m_Refs);
    }
    void PostLoad(PostLoadMode mode) override { RecordPostLoad(*this, mode); }
    void PostLoadThreaded() override { ++LoadingTestLog::threadedPostLoads; }
    void VirtualRedirectTransfer(BlockWriteTransfer& transfer) override { Transfer(transfer); }
    void VirtualRedirectTransfer(BlockReadTransferNative& transfer) override { Transfer(transfer); }
    void VirtualRedirectTransfer(ReferenceRemapTransfer& transfer) override { Transfer(transfer); }
    void VirtualRedirectTransfer(TypeTreeBuildTransfer& transfer) override { Transfer(transfer); }
    void VirtualRedirectTransfer(BlockReadTransferSwapped& transfer) override { Transfer(transfer); }
    void VirtualRedirectTransfer(TypeTreeReadTransfer& transfer) override { Transfer(transfer); }
};

#define LOADING_TEST_CLASS(Name, Base)                                                                       \
    class Name : public Recorded<Base>                                                                       \
    {                                                                                                        \
        PLIMO_DECLARE_OBJECT_CLASS(Name, Base)                                                               \
    public:                                                                                                  \
        Name(MemLabelIdentifier label, ObjectCreationMode mode) : Recorded<Base>(label, mode) {}             \
    };

LOADING_TEST_CLASS(TestLevelManager, LevelGameManager)
LOADING_TEST_CLASS(Texture, EditorExtension)
LOADING_TEST_CLASS(Shader, EditorExtension)
LOADING_TEST_CLASS(Material, EditorExtension)
LOADING_TEST_CLASS(TerrainData, EditorExtension)
LOADING_TEST_CLASS(Mesh, EditorExtension)
LOADING_TEST_CLASS(Camera, Component)
LOADING_TEST_CLASS(Animator, Component)
LOADING_TEST_CLASS(MeshRenderer, Component)
LOADING_TEST_CLASS(MonoBehaviour, Component)
LOADING_TEST_CLASS(MonoScript, EditorExtension)
LOADING_TEST_CLASS(NavMeshAgent, Component)
LOADING_TEST_CLASS(AssetBundle, EditorExtension)

// Shares its base's fields and recording.
class Texture2D : public Texture
{
    PLIMO_DECLARE_OBJECT_CLASS(Texture2D, Texture)
public:
    Texture2D(MemLabelIdentifier label, ObjectCreationMode mode) : Texture(label, mode) {}
};

// Registers every class of the build and the test classes once per process.
void EnsureLoadingTestClasses();

// An object of the class in the instance-ID map with a new run-time ID.
template <class T>
T* MakeLive()
{
    EnsureLoadingTestClasses();
    return static_cast<T*>(Object::CreateObjectOfType(T::GetClassTypeRecord(), 0, kMemBaseObject));
}
