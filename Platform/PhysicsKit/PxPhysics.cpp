/*
 * Creates and ends the kit's objects around one global PxPhysics, which PxCreatePhysics sets and
 * PxPhysics::release clears. Creation checks its arguments first, then allocates through kit::New,
 * and gives null on failure. The physics object counts its scenes and refuses to end while that
 * count is above zero. It also owns the materials: a material's number is its slot in m_Materials,
 * and a release empties the slot instead of moving the later ones, so numbers in use stay stable.
 */
#include "Platform/PhysicsKit/PxPhysics.h"

#include "Platform/PhysicsKit/PxControllerManager.h"
#include "Platform/PhysicsKit/PxCooking.h"
#include "Platform/PhysicsKit/PxKitTestSwitches.h"
#include "Platform/PhysicsKit/PxMaterial.h"
#include "Platform/PhysicsKit/PxRigidStatic.h"
#include "Platform/PhysicsKit/PxScene.h"

namespace physx
{
namespace
{
PxPhysics* s_Physics = nullptr;
bool s_ExtensionsInitialized = false;
} // namespace

PxPhysics::~PxPhysics()
{
    // Materials are deleted directly, not through PxMaterial::release, which would search and
    // change this same array for each of them.
    for (PxMaterial* material : m_Materials)
        kit::Delete(material);
}

PxScene* PxPhysics::createScene(const PxSceneDesc& desc)
{
    if (!desc.isValid())
    {
        PxGetFoundation()->report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__,
                                  "PxPhysics::createScene: desc.isValid() is false!");
        return nullptr;
    }
    PxTaskManager* taskManager = kit::New<PxTaskManager>("PxTaskManager", *desc.cpuDispatcher);
    if (taskManager == nullptr)
        return nullptr;
    PxScene* scene = kit::New<PxScene>("PxScene", *this, desc, *taskManager);
    if (scene == nullptr)
    {
        // The scene was never built, so the task manager made for it has no other owner and must
        // be deleted here.
        kit::Delete(taskManager);
        return nullptr;
    }
    // Counted only once the scene exists; sceneReleased takes it back, and release() depends on
    // the two staying balanced.
    ++m_SceneCount;
    return scene;
}

PxRigidStatic* PxPhysics::createRigidStatic(const PxTransform& pose)
{
    return kit::New<PxRigidStatic>("PxRigidStatic", pose);
}

PxU32 PxPhysics::getNbShapes() const
{
    return PxShape::liveCount() + PxGetKitTestSwitches().extraShapes;
}

PxShape* PxPhysics::createShape(const PxGeometryHolder& geometry, PxMaterial* const* materials,
                                PxU16 materialCount, bool isExclusive, PxShapeFlags flags)
{
    (void)isExclusive; // every shape of this kit belongs to one actor
    if (geometry.type == PxGeometryType::eINVALID || materialCount == 0 || materials == nullptr)
    {
        PxGetFoundation()->report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__,
                                  "PxPhysics::createShape: a shape needs a geometry and a material");
        return nullptr;
    }
    if (!geometry.isValid())
    {
        PxGetFoundation()->report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__,
                                  "PxPhysics::createShape: geometry is not valid.");
        return nullptr;
    }
    return kit::New<PxShape>("PxShape", geometry, materials, materialCount, flags);
}

PxMaterial* PxPhysics::createMaterial(PxReal staticFriction, PxReal dynamicFriction, PxReal restitution)
{
    if (PxGetKitTestSwitches().failMaterials)
        return nullptr;
    // By default the new material goes at the end. The search for an empty slot runs only while
    // m_FreeSlots is above zero, so creation without gaps costs no scan. With slots A, null, C the
    // next material gets number 1, not 3.
    PxU32 slot = m_Materials.size();
    for (PxU32 i = 0; m_FreeSlots != 0 && i < m_Materials.size(); ++i)
    {
        if (m_Materials[i] == nullptr)
        {
            slot = i;
            break;
        }
    }
    // The slot is an index, so the highest number given out is 65534. A full array with a released
    // slot still passes, because the search has found a lower index.
    if (slot >= kMaxMaterials)
    {
        PxGetFoundation()->report(PxErrorCode::eOUT_OF_MEMORY, __FILE__, __LINE__,
                                  "PxPhysics::createMaterial: at most %u materials exist at a time",
                                  kMaxMaterials);
        return nullptr;
    }
    PxMaterial* material = kit::New<PxMaterial>("PxMaterial", staticFriction, dynamicFriction, restitution);
    if (material == nullptr)
        return nullptr;
    if (slot == m_Materials.size())
    {
        if (!m_Materials.pushBack(material))
        {
            kit::Delete(material);
            return nullptr;
        }
    }
    else
    {
        // The free slot is used up only after the allocation has succeeded; a failed creation
        // leaves both the slot and m_FreeSlots as they were.
        m_Materials[slot] = material;
        --m_FreeSlots;
    }
    return material;
}

void PxPhysics::materialReleased(PxMaterial& material)
{
    for (PxMaterial*& slot : m_Materials)
    {
        if (slot == &material)
        {
            // The slot is set to null and not erased, since erasing would renumber every material
            // behind it. m_FreeSlots must equal the number of null slots, or createMaterial would
            // miss a gap or scan for nothing.
            slot = nullptr;
            ++m_FreeSlots;
        }
    }
}

PxU32 PxPhysics::getNbMaterials() const
{
    PxU32 count = 0;
    for (PxU32 i = 0; i < m_Materials.size(); ++i)
        count += m_Materials[i] != nullptr ? 1 : 0;
    return count;
}

PxU32 PxPhysics::getMaterials(PxMaterial** buffer, PxU32 bufferSize, PxU32 startIndex) const
{
    PxU32 live = 0;
    PxU32 written = 0;
    for (PxU32 i = 0; i < m_Materials.size() && written < bufferSize; ++i)
    {
        if (m_Materials[i] == nullptr)
            continue;
        // startIndex counts live materials, not slots. With slots A, null, C, D and startIndex 1,
        // A is passed over and C and D are written, so a caller can page by adding up the returned
        // counts.
        if (live++ >= startIndex)
            buffer[written++] = m_Materials[i];
    }
    return written;
}

void PxPhysics::release()
{
    if (m_SceneCount != 0)
    {
        PxGetFoundation()->report(PxErrorCode::eINVALID_OPERATION, __FILE__, __LINE__,
                                  "PxPhysics::release: %u scenes are still alive", m_SceneCount);
        return;
    }
    // Cleared before the deletion, so PxGetPhysics gives null while the destructor runs and a
    // later PxCreatePhysics can succeed.
    s_Physics = nullptr;
    kit::Delete(this);
}

void PxMaterial::release()
{
    // The slot is emptied before the memory is freed, so m_Materials keeps no pointer to a deleted
    // material. Without a physics object there is no slot to empty.
    if (PxPhysics* physics = PxGetPhysics())
        physics->materialReleased(*this);
    kit::Delete(this);
}

PxPhysics* PxCreatePhysics(PxU32 version, PxFoundation& foundation, const PxTolerancesScale& scale, bool,
                           void*)
{
    if (version != PX_PHYSICS_VERSION || &foundation != PxGetFoundation() || s_Physics != nullptr ||
        PxGetKitTestSwitches().failPhysics)
        return nullptr;
    // A failed allocation leaves s_Physics null, so the call can be tried again.
    s_Physics = kit::New<PxPhysics>("PxPhysics", scale);
    return s_Physics;
}

PxPhysics* PxGetPhysics()
{
    return s_Physics;
}

void PxRegisterHeightFields(PxPhysics& physics)
{
    physics.heightFieldsRegistered = true;
}

bool PxInitExtensions(PxPhysics&)
{
    if (PxGetKitTestSwitches().failExtensions)
        return false;
    s_ExtensionsInitialized = true;
    return true;
}

void PxCloseExtensions()
{
    s_ExtensionsInitialized = false;
}

bool PxAreExtensionsInitialized()
{
    return s_ExtensionsInitialized;
}

void PxCooking::release()
{
    kit::Delete(this);
}

// Needs the current foundation and the matching version but no physics object, so cooking can be
// created before PxCreatePhysics or outlive it.
PxCooking* PxCreateCooking(PxU32 version, PxFoundation& foundation, const PxCookingParams& params)
{
    if (version != PX_PHYSICS_VERSION || &foundation != PxGetFoundation())
        return nullptr;
    return kit::New<PxCooking>("PxCooking", params);
}

void PxControllerManager::release()
{
    kit::Delete(this);
}

PxControllerManager* PxCreateControllerManager(PxScene& scene)
{
    return kit::New<PxControllerManager>("PxControllerManager", scene);
}
} // namespace physx
