/*
 * Answers the tree code's lookups by instance id, so that its callers need not deal with the
 * component classes. Each finder resolves an id to an object, checks its type with a cast and
 * reports failure through its return value: false, or null for the wind model. The finders are
 * reached through one constant table of function pointers. They chain: a renderer id yields an
 * asset id, which a second finder turns into data.
 */
#include "Runtime/Terrain/Trees/TreeComponents.h"

#include "Runtime/Cameras/LOD/LODGroup.h"
#include "Runtime/Cameras/Renderers/BillboardAsset.h"
#include "Runtime/Cameras/Renderers/BillboardRenderer.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/Terrain/Wind/WindAsset.h"
#include "Runtime/Terrain/Wind/WindReceiver.h"

namespace
{
bool FindBillboardRenderer(int32_t renderer, TreeBillboardRendererInfo& info)
{
    const BillboardRenderer* billboard = ObjectCast<BillboardRenderer>(Object::IDToPointer(renderer));
    // The outputs are written only on success; after false the caller's info still holds what it
    // held before.
    if (billboard == nullptr)
        return false;
    info.asset = billboard->GetBillboardInstanceID();
    info.shadowCastingMode = billboard->GetShadowCastingMode();
    info.receiveShadows = billboard->GetReceiveShadows();
    info.lightProbeUsage = billboard->GetLightProbeUsage();
    return true;
}

bool FindBillboardAsset(int32_t asset, BillboardRenderData*& data, int32_t& material)
{
    const BillboardAsset* billboard = ObjectCast<BillboardAsset>(Object::IDToPointer(asset));
    if (billboard == nullptr)
        return false;
    // Passes on the address of the asset's data without taking a reference here.
    data = &billboard->GetRenderData();
    material = billboard->GetMaterialInstanceID();
    return true;
}

bool FindWindAssetHolder(int32_t renderer, int32_t& asset)
{
    const Component* component = ObjectCast<Component>(Object::IDToPointer(renderer));
    // GetGameObject hands back a reference, so an unattached component has to be turned away
    // first.
    if (component == nullptr || !component->IsAttached())
        return false;
    const WindReceiver* receiver = component->GetGameObject().QueryComponent<WindReceiver>();
    if (receiver == nullptr)
        return false;
    asset = receiver->GetWindAssetInstanceID();
    return true;
}

const WindModel* FindWindModel(int32_t asset)
{
    const WindAsset* wind = ObjectCast<WindAsset>(Object::IDToPointer(asset));
    return wind != nullptr ? &wind->GetModel() : nullptr;
}

const TreeComponentLookups s_EngineTreeComponents = {&FindBillboardRenderer, &FindBillboardAsset,
                                                      &FindWindAssetHolder, &FindWindModel};
} // namespace

const TreeComponentLookups& GetEngineTreeComponentLookups()
{
    return s_EngineTreeComponents;
}

const LODGroupDescription* FindPrefabLODGroup(GameObject& prefab)
{
    LODGroup* group = prefab.QueryComponent<LODGroup>();
    return group != nullptr ? &group->GetDescriptionWithLevels() : nullptr;
}
