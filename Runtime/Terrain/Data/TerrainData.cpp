/*
 * Ties the splat, tree, detail and height parts of one terrain asset into the object's life cycle
 * and keeps the list of game objects to tell of changes. CheckConsistency brings stored values
 * into range, the PostLoad steps build what is derived from them, and OnWillDestroy tells the
 * users before it releases any of that. Users are held as instance IDs, not pointers, so one that
 * no longer resolves is skipped when a notice goes out.
 */
#include "Runtime/Terrain/Data/TerrainData.h"

#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Messages/BuiltinMessages.h"
#include "Runtime/SceneGraph/Messages/MessageData.h"
#include "Runtime/SceneGraph/Messages/MessageDef.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"
#include "Runtime/Terrain/Terrain/Terrain.h"
#include "Runtime/Terrain/Data/TerrainDataTransfer.h"

#include <algorithm>

PLIMO_REGISTER_CLASS(TerrainData, 156, .initializer = &TerrainData::InitializeClass,
                     .cleanup = &TerrainData::CleanupClass);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(TerrainData)

namespace
{
// At engine unload no terrain data outlives the scene objects.
void DestroyRemainingTerrainData()
{
    dynamic_array<Object*> remaining(kMemTempAlloc);
    Object::FindObjectsOfType(TerrainData::GetClassTypeRecord(), remaining);
    for (Object* data : remaining)
        Object::DestroyAndFree(data);
}
} // namespace

// m_DetailDatabase takes the address of m_TreeDatabase, which is declared before it and so is
// built earlier and destroyed later.
TerrainData::TerrainData(MemLabelIdentifier label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_SplatDatabase(this), m_TreeDatabase(this),
      m_DetailDatabase(this, &m_TreeDatabase), m_Heightmap(this), m_Users(kMemTerrain), m_BoundsScale(1, 1, 1)
{
}

TerrainData::~TerrainData() = default;

void TerrainData::InitializeClass()
{
    EngineCallbackHub::Get().cleanupEngineAfterSceneObjects.Register(&DestroyRemainingTerrainData);
}

void TerrainData::CleanupClass()
{
    EngineCallbackHub::Get().cleanupEngineAfterSceneObjects.Unregister(&DestroyRemainingTerrainData);
}

void TerrainData::OnWillDestroy()
{
    // Comes first so that handlers run while the base maps, tree materials and detail atlas still
    // exist.
    NotifyUsers(kTerrainChangedDestroyed);
    m_SplatDatabase.DestroyBaseMaps();
    m_TreeDatabase.ReleaseAllPrototypeMaterials();
    m_DetailDatabase.DestroyAtlas();
    Super::OnWillDestroy();
}

void TerrainData::PostLoad(PostLoadMode mode)
{
    Super::PostLoad(mode);
    m_SplatDatabase.PostLoad();
    m_DetailDatabase.PostLoad();
    // Reads m_IgnorePrefabScale, which the transfer of an old detail record sets, so prototypes
    // can be prepared only once reading is over.
    m_TreeDatabase.RebuildPrototypes();
    NotifyUsers(kTerrainChangedFlushAll);
    m_Heightmap.RecreatePhysicsHeightField();
}

void TerrainData::PostLoadThreaded()
{
    Super::PostLoadThreaded();
    m_SplatDatabase.PostLoadThreaded();
    m_DetailDatabase.SetDirty();
    m_DetailDatabase.PostLoadThreaded();
}

void TerrainData::CheckConsistency()
{
    Super::CheckConsistency();
    m_SplatDatabase.ClampResolutions();
    m_Heightmap.PrepareLODData();
    m_TreeDatabase.RemoveInvalidTrees();
    m_DetailDatabase.CheckConsistency();
}

bool TerrainData::AddUser(int32_t gameObjectInstanceID)
{
    // The search gives the place that keeps the list sorted: adding 5 to {3, 9} stops at 9 and
    // makes {3, 5, 9}; adding 5 again finds it there and returns false.
    auto at = std::lower_bound(m_Users.begin(), m_Users.end(), gameObjectInstanceID);
    if (at != m_Users.end() && *at == gameObjectInstanceID)
        return false;
    m_Users.insert(at, gameObjectInstanceID);
    return true;
}

bool TerrainData::RemoveUser(int32_t gameObjectInstanceID)
{
    auto at = std::lower_bound(m_Users.begin(), m_Users.end(), gameObjectInstanceID);
    if (at == m_Users.end() || *at != gameObjectInstanceID)
        return false;
    m_Users.erase(at);
    return true;
}

void TerrainData::NotifyUsers(int32_t flags)
{
    // A user's answer may add or remove users: the list is walked as it was.
    dynamic_array<int32_t> users(m_Users, kMemTempAlloc);
    // A user removed by an earlier answer is still visited if its object lives; one added
    // meanwhile waits for the next notice.
    for (int32_t id : users)
    {
        Object* object = Object::IDToPointer(id);
        if (object == nullptr || !object->Is<GameObject>())
            continue;
        GameObject& gameObject = *static_cast<GameObject*>(object);
        // A user without a Terrain component skips this call but still gets the message below.
        if (Terrain* terrain = gameObject.QueryComponent<Terrain>())
            terrain->OnTerrainDataChanged(flags);
        // The terrain's answer may have destroyed the object.
        if (Object::IDToPointer(id) != &gameObject)
            continue;
        MessageData data;
        data.SetInt(flags);
        gameObject.SendMessageToComponents(kOnTerrainChanged, data);
    }
}
