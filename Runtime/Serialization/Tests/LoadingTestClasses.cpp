#include "Runtime/Serialization/Tests/LoadingTestClasses.h"

#include "Runtime/SceneGraph/Types/BuiltinValueTypes.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"
#include "Runtime/Serialization/Tests/SerializedFileTestSupport.h"
#include "Runtime/Serialization/Unloading/GarbageCollector.h"

#include <mutex>

std::vector<PostLoadRecord> LoadingTestLog::postLoads;
std::atomic<int> LoadingTestLog::threadedPostLoads{0};
std::atomic<int> LoadingTestLog::reads{0};
bool LoadingTestLog::produceReferenceWhileReading = false;
int32_t LoadingTestLog::dereferenceWhileReading = 0;
Object* LoadingTestLog::dereferenced = nullptr;
int32_t LoadingTestLog::dereferenceInPostLoad = 0;

void LoadingTestLog::Clear()
{
    postLoads.clear();
    threadedPostLoads = 0;
    reads = 0;
    produceReferenceWhileReading = false;
    dereferenceWhileReading = 0;
    dereferenced = nullptr;
    dereferenceInPostLoad = 0;
}

void RecordRead(dynamic_array<PPtr<Object>>& refs)
{
    ++LoadingTestLog::reads;
    // What the managed-field reader does for references held in script fields.
    if (LoadingTestLog::produceReferenceWhileReading)
    {
        for (const PPtr<Object>& ref : refs)
            GetPersistentManager().ProduceWithoutReading(ref.GetInstanceID());
    }
    if (LoadingTestLog::dereferenceWhileReading != 0)
        LoadingTestLog::dereferenced = Object::IDToPointer(LoadingTestLog::dereferenceWhileReading);
}

void RecordPostLoad(Object& object, int mode)
{
    LoadingTestLog::postLoads.push_back(
        {object.GetInstanceID(), mode, object.GetClassName(), GetDisallowedCallsMask()});
    if (LoadingTestLog::dereferenceInPostLoad != 0 &&
        object.GetInstanceID() != LoadingTestLog::dereferenceInPostLoad)
        LoadingTestLog::dereferenced = Object::IDToPointer(LoadingTestLog::dereferenceInPostLoad);
}

namespace
{
const TypeRecord s_NoReferenceScanAttributeType = []
{
    TypeRecord record;
    record.className = PLIMO_NO_REFERENCE_SCAN_ATTRIBUTE;
    return record;
}();
const int s_NoScanValue = 1;
const TypeAttribute s_NoScan[] = {{&s_NoReferenceScanAttributeType, &s_NoScanValue}};
} // namespace

PLIMO_REGISTER_CLASS(TestLevelManager, 32001);
PLIMO_REGISTER_CLASS(Texture, 27, .attributes = s_NoScan, .attributeCount = 1);
PLIMO_REGISTER_CLASS(Texture2D, 28, .attributes = s_NoScan, .attributeCount = 1);
PLIMO_REGISTER_CLASS(Shader, 48);
PLIMO_REGISTER_CLASS(Material, 21);
PLIMO_REGISTER_CLASS(TerrainData, 156);
PLIMO_REGISTER_CLASS(Mesh, 43, .attributes = s_NoScan, .attributeCount = 1);
PLIMO_REGISTER_CLASS(Camera, 20);
PLIMO_REGISTER_CLASS(Animator, 95);
PLIMO_REGISTER_CLASS(MeshRenderer, 23);
PLIMO_REGISTER_CLASS(MonoBehaviour, 114);
PLIMO_REGISTER_CLASS(MonoScript, 115, .attributes = s_NoScan, .attributeCount = 1);
PLIMO_REGISTER_CLASS(NavMeshAgent, 195);
PLIMO_REGISTER_CLASS(AssetBundle, 142);

void EnsureLoadingTestClasses()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       // The scene-graph classes the queue order names must be linked in.
                       (void)GameObject::GetClassTypeRecord();
                       EnsureSerializedFileTestClasses();
                       BuildNoScanTypeSet();
                   });
}
