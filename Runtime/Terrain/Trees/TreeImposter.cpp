/*
 * Photographs the mesh tree prototypes into a row of cells in one texture, with a hidden
 * orthographic camera that copies the drawing camera's pitch and yaw. Refresh decides whether to
 * keep the picture, redraw it into the plain texture or draw it once into the mipmapped one.
 * Render then clears the target and has RenderPrototype fill the cells one by one. The layout is
 * computed once, in the constructor, and its cells are matched to prototypes by index, so the
 * database's prototype list must not change during the object's life.
 */
#include "Runtime/Terrain/Trees/TreeImposter.h"

#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Rendering/MeshDrawing.h"
#include "Runtime/RenderLoops/Camera/CameraRendering.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/Serialization/Scenes/RuntimeSceneManager.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Terrain/Data/TreeDatabase.h"
#include "Runtime/Terrain/Manager/TerrainManager.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

#include <algorithm>
#include <cmath>

namespace
{
const uint32_t kImposterHideFlags = 61;

RenderTexture* MakeImposterTexture(int32_t width, bool mipmaps)
{
    RenderTexture* texture = static_cast<RenderTexture*>(
        Object::CreateObjectOfType(RenderTexture::GetClassTypeRecord(), 0, kMemBaseObject));
    texture->ResetDefaults();
    texture->SetName("Tree Imposter Texture");
    texture->SetHideFlags(kImposterHideFlags);
    texture->SetWidth(width);
    texture->SetHeight(TreeImposterLayout::kCellHeight);
    texture->SetColorFormat(0);
    texture->SetDepthFormat(1);
    texture->SetMipMap(mipmaps);
    texture->SetSRGBReadWrite(false);
    texture->SetMipMapBias(-1.0f);
    // Its surfaces are made when the first picture is taken: terrains whose trees are all near never
    // need them.
    return texture;
}

// An id that leads to no object, or to one of another type, gives null, and the prototype's cell
// then stays as it was cleared.
Mesh* ResolveImposterMesh(int32_t id)
{
    Object* object = Object::IDToPointer(id);
    return object != nullptr && object->Is<Mesh>() ? static_cast<Mesh*>(object) : nullptr;
}
} // namespace

// The infinite last angles make the first stability test fail, so the first Refresh takes a
// picture. That call also moves the camera from the mipmapped texture, set here to agree with
// m_Mipmapped starting true, to the plain one.
TreeImposter::TreeImposter(const TreeDatabase& database)
    : m_Database(database), m_LastPitch(INFINITY), m_LastYaw(INFINITY)
{
    m_CameraMatrix.SetIdentity();
    ComputeTreeImposterLayout(database.GetPrototypes(), m_Layout);
    m_PlainTexture = MakeImposterTexture(m_Layout.width, false);
    m_MipmappedTexture = MakeImposterTexture(m_Layout.width, true);

    m_CameraObject = NewGameObjectWithComponents("Imposter Camera", "Transform", "Camera", nullptr);
    m_CameraObject->SetHideFlags(kImposterHideFlags);
    m_CameraObjectID = m_CameraObject->GetInstanceID();
    m_Camera = m_CameraObject->QueryComponent<Camera>();
    m_Camera->SetTargetTexture(m_MipmappedTexture);
    m_Camera->SetClearFlags(Camera::kClearSolidColor);
    m_Camera->SetBackgroundColor(ColorRGBA(0.2f, 0.2f, 0.2f, 0.0f));
    m_Camera->SetOrthographic(true);
    // The camera selects no scene objects by itself; the trees are drawn explicitly in
    // RenderPrototype.
    m_Camera->SetCullingMask(0);
    // It draws only when told to.
    m_Camera->SetEnabled(false);
    // The trees keep their pictures when the player moves to another scene.
    if (IsTerrainWorldPlaying())
        GetSceneManager().DontDestroyOnLoad(m_CameraObject);
}

TreeImposter::~TreeImposter()
{
    // The camera goes before the textures, since one of them is its target.
    if (HasCameraObject())
        DestroyGameObjectHierarchy(*m_CameraObject);
    Object::DestroyAndFree(m_PlainTexture);
    Object::DestroyAndFree(m_MipmappedTexture);
}

// The stored pointer may be stale, so it is only compared with what the id resolves to and not
// followed. Callers must get true here before using m_CameraObject or m_Camera.
bool TreeImposter::HasCameraObject() const
{
    return m_CameraObject != nullptr && Object::IDToPointer(m_CameraObjectID) == m_CameraObject;
}

bool TreeImposter::Refresh(Camera& camera)
{
    // Its camera went with a scene: the pictures stay as they are.
    if (!HasCameraObject())
        return false;
    // Stable long enough: the mipmapped copy is rendered once and used from now on.
    const bool switchToMipmaps = m_StableFrames >= kStableFramesForMipmaps && !m_Mipmapped;
    // In a still view the first call renders the plain texture, the next 16 only count, and the
    // one after that switches. The switching call renders from the present angles without testing
    // them for stability.
    if (switchToMipmaps)
    {
        m_Mipmapped = true;
        m_Camera->SetTargetTexture(m_MipmappedTexture);
    }
    const Transform* transform = camera.GetGameObject().QueryComponent<Transform>();
    const Vector3f euler = QuaternionToEuler(
        transform != nullptr ? transform->GetRotation() : Quaternionf(0, 0, 0, 1), kDefaultRotationOrder);
    const float pitch = euler.x;
    const float yaw = euler.y;
    if (!switchToMipmaps)
    {
        // A texture whose surfaces do not exist has no picture to keep, so it is rendered however
        // still the view is.
        if (GetTexture()->IsCreated() && IsTreeImposterViewStable(pitch, yaw, m_LastPitch, m_LastYaw))
        {
            ++m_StableFrames;
            return false;
        }
        m_StableFrames = 0;
        // A moving view goes back to the plain texture, so mipmaps are not rebuilt for pictures
        // that soon go out of date.
        if (m_Mipmapped)
        {
            m_Mipmapped = false;
            m_Camera->SetTargetTexture(m_PlainTexture);
        }
    }
    m_LastPitch = pitch;
    m_LastYaw = yaw;
    Transform& own = *m_CameraObject->QueryComponent<Transform>();
    // Roll is left at zero: the pictures follow only pitch and yaw, the two angles the stability
    // test compares.
    own.SetRotation(EulerToQuaternion(Vector3f(pitch, yaw, 0), kDefaultRotationOrder));
    // Read after the rotation is set, because the axes are what users need. RenderPrototype moves
    // the camera later, so the position in this matrix does not belong to any one picture.
    m_CameraMatrix = m_Camera->GetCameraToWorldMatrix();
    Render();
    return true;
}

void TreeImposter::Render()
{
    ++m_RenderCount;
    ShaderPassContext* context = GetDefaultPassContext();
    RenderTexture* target = GetTexture();
    if (context == nullptr || target == nullptr || !target->EnsureCreated())
        return;
    // The active target is saved only after the early return above, so each path that changes it
    // also restores it.
    RenderTexture* saved = RenderTexture::GetActive();
    m_Camera->SetNormalizedViewportRect(Rectf(0, 0, 1, 1));
    m_Camera->SetClearFlags(Camera::kClearSolidColor);
    SetupRenderForExternalUse(*m_Camera, *context);
    // Clears the full texture while the viewport still covers it. That also resets the gaps
    // between cells and the cells of prototypes that draw nothing.
    Clear(*m_Camera, false);
    for (size_t i = 0; i < m_Layout.cells.size(); ++i)
        RenderPrototype(i);
    m_Camera->SetClearFlags(Camera::kClearSolidColor);
    m_Camera->SetNormalizedViewportRect(Rectf(0, 0, 1, 1));
    RenderTexture::SetActive(saved, 0, -1, 0, 0);
}

void TreeImposter::RenderPrototype(size_t index)
{
    const PreparedTreePrototype& prototype = m_Database.GetPrototypes()[index];
    if (prototype.kind != PreparedTreePrototype::kMeshTree || prototype.billboardMaterials.empty())
        return;
    Mesh* mesh = ResolveImposterMesh(prototype.mesh);
    if (mesh == nullptr)
        return;
    Transform& own = *m_CameraObject->QueryComponent<Transform>();
    // The middle of the tree's height: a top of 10 and a height of 12 put it at 4.
    const Vector3f center(0, prototype.top - prototype.height * 0.5f, 0);
    const Vector3f front = own.TransformDirection(Vector3f(0, 0, 1));
    // Backs away from the centre along the view direction. A height of 10 and a width of 6 give 32
    // units; in an orthographic view this leaves the size unchanged and just keeps the tree in
    // front of the camera.
    own.SetPosition(center - front * (2.0f * (prototype.height + prototype.billboardWidth)));
    // Clearing again here would wipe out the pictures already taken.
    m_Camera->SetClearFlags(Camera::kClearNothing);
    m_Camera->SetNormalizedViewportRect(m_Layout.cells[index]);
    m_Camera->SetAspect(std::min(prototype.aspect, 1.0f));
    // The size is half the vertical span, taken from the larger dimension so that wide trees fit
    // as well. A tree 4 high and 8 wide gets 4, a span of 8.
    m_Camera->SetOrthographicSize(std::max(prototype.height, prototype.billboardWidth) * 0.5f);
    ShaderPassContext& context = *GetDefaultPassContext();
    // Has to follow the viewport, aspect and size settings above, since it puts this camera's
    // state into the context for the draws below.
    SetupRenderForExternalUse(*m_Camera, context);
    Matrix4x4f identity;
    identity.SetIdentity();
    for (size_t k = 0; k < prototype.billboardMaterials.size(); ++k)
    {
        Material* material = prototype.billboardMaterials[k];
        // k also selects what DrawMeshNow draws, so a null entry is passed over without
        // renumbering the ones after it.
        if (material == nullptr)
            continue;
        for (int pass = 0; pass < material->GetPassCount(); ++pass)
            if (material->SetPass(pass, context, 0) >= 0)
                DrawMeshNow(mesh->GetChannelMask(), *mesh, int(k), identity, 0);
    }
}
