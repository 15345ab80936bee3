#include "Runtime/Cameras/Renderers/RendererTransfer.h"

#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/Shaders/Materials/Material.h"

#include <cmath>

PLIMO_REGISTER_CLASS(Renderer, 25, .isAbstract = true);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(Renderer)

Renderer::Renderer(MemLabelIdentifier label, ObjectCreationMode mode, RendererType type)
    : Component(label, mode), m_Materials(label), m_RendererType(type)
{
    m_TransformInfo.worldMatrix.SetIdentity();
    m_TransformInfo.previousWorldMatrix.SetIdentity();
}

void Renderer::ClearStaticBatchRange()
{
    m_StaticBatchInfo = StaticBatchInfo();
    MarkBoundsDirty();
}

Transform* Renderer::GetRenderTransform() const
{
    if (IsStaticallyBatched() && m_StaticBatchRoot != 0)
        if (Transform* root = ObjectCast<Transform>(Object::IDToPointer(m_StaticBatchRoot)))
            return root;
    return IsAttached() ? GetGameObject().QueryComponent<Transform>() : nullptr;
}

void Renderer::MarkBoundsDirty()
{
    // Only members of the scene's renderer list have their bounds brought up to date by the frame, and
    // renderers join that list with the scene's culling; until then there is nothing to mark.
}

void Renderer::UpdateTransformInfo(const Matrix4x4f& world, uint32_t transformType, int32_t frame)
{
    RendererTransformInfo& info = m_TransformInfo;
    if (info.frameStamp == -1)
        info.previousWorldMatrix = world;
    else if (info.frameStamp != frame)
        info.previousWorldMatrix = info.worldMatrix;
    info.frameStamp = frame;
    info.worldMatrix = world;
    info.transformType = transformType;
    info.worldAABB = TransformAABB(info.localAABB, world);
}

AABB TransformAABB(const AABB& box, const Matrix4x4f& m)
{
    const Vector3f center = m.MultiplyPoint3(box.m_Center);
    Vector3f extent;
    for (int row = 0; row < 3; ++row)
        extent[row] = std::fabs(m.Get(row, 0)) * box.m_Extent.x + std::fabs(m.Get(row, 1)) * box.m_Extent.y +
                      std::fabs(m.Get(row, 2)) * box.m_Extent.z;
    return AABB(center, extent);
}

Material* Renderer::GetMaterial(int slot) const
{
    if (slot < 0 || slot >= GetMaterialCount())
        return nullptr;
    return ObjectCast<Material>(Object::IDToPointer(m_Materials[size_t(slot)]));
}

void Renderer::SetMaterialCount(int count)
{
    if (count < 0 || count == GetMaterialCount())
        return;
    m_Materials.resize_initialized(size_t(count), 0);
}

void Renderer::SetMaterial(int32_t materialInstanceID, int slot)
{
    if (slot >= 0 && slot < GetMaterialCount())
        m_Materials[size_t(slot)] = materialInstanceID;
}

Material* Renderer::GetInstantiatedMaterial(int slot, int flags)
{
    if (slot < 0)
        return nullptr;
    if (slot >= GetMaterialCount())
        SetMaterialCount(slot + 1);
    Material* instance = Material::GetInstantiatedMaterial(GetMaterial(slot), *this, flags);
    if (instance != nullptr)
        m_Materials[size_t(slot)] = instance->GetInstanceID();
    return instance;
}
