/*
 * Runs the shadow caster culling functions on hand-made cull nodes and boxes and checks which of
 * them survive. The fixture gives each test one mesh renderer, a cull input for the camera side
 * and a filter for the light side, and the filter points at the input. A test writes its settings
 * straight into those two, then calls the candidate test, the cull for one light type or the
 * shadow volume test. The culls shrink the index list they are given, so survivors are read back
 * from that same list.
 */
#include "Runtime/Cameras/Culling/CullingGeometry.h"
#include "Runtime/Cameras/Culling/ShadowCasterCulling.h"
#include "Runtime/Cameras/Culling/ShadowCullInput.h"
#include "Runtime/Cameras/Renderers/MeshRenderer.h"
#include "Runtime/Cameras/Renderers/RendererCullNode.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// Which renderers may throw a shadow for one light: the candidate test every light type starts with, then
// each type's own volume.
namespace
{
class ShadowCasterCulling : public testing::Test
{
protected:
    void SetUp() override
    {
        host = static_cast<GameObject*>(
            Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
        renderer = static_cast<MeshRenderer*>(AddComponent(*host, MeshRenderer::GetClassTypeRecord()));
        // The camera at the origin looking down +z: the shadow distance's far plane faces back to it.
        input.shadowDistancePlanes[5] = Vector4f(0, 0, -1, 50);
        // The filter holds a pointer, not a copy, so whatever a test later writes to input is what
        // the culling sees.
        filter.cullInput = &input;
    }
    void TearDown() override { DestroyObjectImmediateChecked(host, true); }

    RendererCullNode Caster(uint32_t layer, uint32_t castShadows) const
    {
        RendererCullNode node;
        node.renderer = renderer;
        node.layer = layer;
        // The casting mode sits in the top two bits of the flags, so only 0 to 3 fit: 3 becomes
        // 0xC0000000, while 4 would be shifted out and read as 0.
        node.flags = castShadows << 30;
        return node;
    }

    GameObject* host = nullptr;
    MeshRenderer* renderer = nullptr;
    ShadowCullInput input;
    ShadowCasterFilter filter;
};

// extent is half the side: BoxAt(4.5f, 0, 0) spans 3.5 to 5.5 along x.
AABB BoxAt(float x, float y, float z, float extent = 1.0f)
{
    return AABB(Vector3f(x, y, z), Vector3f(extent, extent, extent));
}

// Copies the first size entries only; after a cull, the storage behind them no longer belongs to
// the list.
std::vector<int32_t> Indices(const VisibleIndexList& list)
{
    return std::vector<int32_t>(list.indices, list.indices + list.size);
}
} // namespace

TEST_F(ShadowCasterCulling, CandidatesCastAreInTheLightsLayersAndWithinTheirShadowDistance)
{
    struct Case
    {
        const char* what;
        uint32_t castShadows;
        bool skipLightmapped;
        int lightmapIndex;
        uint32_t lightMask;
        bool spherical;
        float distance;
        AABB box;
        bool candidate;
    };
    // A layer distance of 0 means no limit, and the box at z 900 also shows that the far shadow
    // plane at 50 is not part of this test. The spherical rule looks at the centre alone: the box
    // at y 10.5 reaches down to 5.5 and is still dropped at distance 10. The planar rule looks at
    // the box: at z 20 its near face is at 19, past 15.
    const Case cases[] = {
        {"casting, no limits", 1, false, -1, ~0u, false, 0, BoxAt(0, 0, 900), true},
        {"not casting", 0, false, -1, ~0u, false, 0, BoxAt(0, 0, 0), false},
        {"shadows only", 3, false, -1, ~0u, false, 0, BoxAt(0, 0, 0), true},
        {"two-sided", 2, false, -1, ~0u, false, 0, BoxAt(0, 0, 0), true},
        {"lightmapped, lightmapped casters skipped", 1, true, 2, ~0u, false, 0, BoxAt(0, 0, 0), false},
        {"not lightmapped, lightmapped casters skipped", 1, true, -1, ~0u, false, 0, BoxAt(0, 0, 0), true},
        {"lightmapped, kept", 1, false, 2, ~0u, false, 0, BoxAt(0, 0, 0), true},
        {"outside the light's layers", 1, false, -1, ~(1u << 6), false, 0, BoxAt(0, 0, 0), false},
        {"spherical, centre past the distance", 1, false, -1, ~0u, true, 10, BoxAt(0, 10.5f, 0, 5), false},
        {"spherical, centre within", 1, false, -1, ~0u, true, 10, BoxAt(0, 9.5f, 0), true},
        {"planar, past the layer's plane", 1, false, -1, ~0u, false, 15, BoxAt(0, 0, 20), false},
        {"planar, short of it", 1, false, -1, ~0u, false, 15, BoxAt(0, 0, 10), true},
    };
    for (const Case& c : cases)
    {
        // Filter, input and renderer are shared by all the cases, so each pass sets every field a
        // case can vary and nothing carries over from the one before.
        filter.skipLightmappedCasters = c.skipLightmapped;
        filter.lightCullingMask = c.lightMask;
        renderer->SetLightmapIndex(c.lightmapIndex, 0);
        input.sphericalLayerCulling = c.spherical;
        // Entry 6 belongs to the layer passed to Caster below, the same layer the mask ~(1u << 6)
        // leaves out.
        input.layerShadowCullDistances[6] = c.distance;
        EXPECT_EQ(IsShadowCasterCandidate(filter, Caster(6, c.castShadows), c.box), c.candidate) << c.what;
    }
    // The camera's own plane offset shifts the layer's plane.
    input.sphericalLayerCulling = false;
    input.layerShadowCullDistances[6] = 15;
    // The limit moves from 15 to 15 + 10 = 25, so the box at z 20, dropped in the table above, is
    // now kept.
    input.farPlaneBase = 10;
    EXPECT_TRUE(IsShadowCasterCandidate(filter, Caster(6, 1), BoxAt(0, 0, 20)));
}

TEST_F(ShadowCasterCulling, EachLightTypeKeepsTheCandidatesItsVolumeReaches)
{
    // Nodes and bounds are parallel arrays, and the list entries index both. Node 1 shares node
    // 0's box but does not cast, so only the candidate test can remove it.
    const RendererCullNode nodes[4] = {Caster(0, 1), Caster(0, 0), Caster(0, 1), Caster(0, 1)};
    const AABB bounds[4] = {BoxAt(0, 0, 0), BoxAt(0, 0, 0), BoxAt(4.5f, 0, 0), BoxAt(7, 0, 0)};
    int32_t storage[4];
    // Both lists use the same storage, so it is refilled for each cull, and one result must be
    // checked before the next list is made.
    const auto all = [&]
    {
        for (int32_t i = 0; i < 4; ++i)
            storage[i] = i;
        return VisibleIndexList{storage, 4, 4};
    };

    VisibleIndexList directional = all();
    CullDirectionalShadowCasters(directional, nodes, bounds, filter);
    EXPECT_EQ(Indices(directional), (std::vector<int32_t>{0, 2, 3}));

    // A sphere of radius 5 at the origin: the box 6 units away does not touch it.
    filter.lightSphere = Vector4f(0, 0, 0, 5);
    VisibleIndexList point = all();
    CullPointShadowCasters(point, nodes, bounds, filter);
    // The box at 4.5 starts at 3.5, inside the radius of 5, though it ends outside at 5.5.
    EXPECT_EQ(Indices(point), (std::vector<int32_t>{0, 2}));
}

TEST_F(ShadowCasterCulling, ASpotLightTestsTheRenderersOwnBoxAgainstItsFrustum)
{
    // A diamond-shaped light volume: |u . p| <= 10 and |v . p| <= 10 with u, v the diagonals, |z| <= 10.
    const float h = std::sqrt(0.5f);
    Matrix4x4f clip;
    clip.SetIdentity();
    // The rows are the diagonals scaled by 0.1, so a point 10 units out along one lands on clip
    // coordinate 1. The last row stays that of the identity, so w is 1 and the volume does not
    // widen with distance.
    clip.Get(0, 0) = 0.1f * h, clip.Get(0, 1) = 0.1f * h;
    clip.Get(1, 0) = -0.1f * h, clip.Get(1, 1) = 0.1f * h;
    clip.Get(2, 2) = 0.1f;
    filter.lightProjection = clip;
    filter.worldToLight.SetIdentity();
    // The planes come from the same matrix as lightProjection and, as worldToLight is the
    // identity, they hold in world space too.
    FrustumPlanesFromMatrix(clip, filter.lightPlanes);

    struct Case
    {
        const char* what;
        Vector3f position;
        bool rotated;
        bool kept;
    };
    // A bar 6 long and 0.4 wide, along u when rotated: 10.5 along v its own box lies past the volume's side,
    // while its world box still reaches in.
    const Vector3f v(-h, h, 0);
    // Turned, the bar is 0.2 deep on each side along v and spans 10.3 to 10.7, all past 10.
    // Unturned, it reaches (3 + 0.2) * h, about 2.26, along v, so it starts near 8.24 and is kept.
    const Case cases[] = {
        {"at the centre", Vector3f(0, 0, 0), true, true},
        {"beside the volume, turned along its side", v * 10.5f, true, false},
        {"the same box unturned, reaching in", v * 10.5f, false, true},
        {"far outside", Vector3f(40, 0, 0), true, false},
    };
    renderer->SetLocalAABB(AABB(Vector3f(0, 0, 0), Vector3f(3, 0.2f, 1)));
    for (const Case& c : cases)
    {
        Matrix4x4f world;
        world.SetIdentity();
        if (c.rotated)
        {
            // The first column, where local x goes, is (h, h), which is u; local y goes to v.
            world.Get(0, 0) = h, world.Get(0, 1) = -h;
            world.Get(1, 0) = h, world.Get(1, 1) = h;
        }
        world.Get(0, 3) = c.position.x, world.Get(1, 3) = c.position.y, world.Get(2, 3) = c.position.z;
        renderer->UpdateTransformInfo(world, 0, 1);
        const RendererCullNode node = Caster(0, 1);
        // Read after UpdateTransformInfo, so that the box belongs to this case's transform.
        const AABB bounds = renderer->GetWorldAABB();
        int32_t storage[1] = {0};
        VisibleIndexList list{storage, 1, 1};
        CullSpotShadowCasters(list, &node, &bounds, filter);
        EXPECT_EQ(list.size, c.kept ? 1 : 0) << c.what;
    }
}

TEST_F(ShadowCasterCulling, TheShadowVolumeIsTheFarShadowPlaneOrTheFadeSphere)
{
    input.shadowDistancePlanes[5] = Vector4f(0, 0, -1, 20);
    EXPECT_TRUE(IsAABBInShadowCullVolume(input, BoxAt(0, 0, 15)));
    // This box spans z 20 to 22: touching the plane at 20 counts as inside. The next one starts at
    // 24.
    EXPECT_TRUE(IsAABBInShadowCullVolume(input, BoxAt(0, 0, 21)));
    EXPECT_FALSE(IsAABBInShadowCullVolume(input, BoxAt(0, 0, 25)));

    input.useFadeSphere = true;
    input.fadeSphereCentre = Vector3f(0, 0, 0);
    input.fadeSphereRadius = 10;
    // The squared radius is a field of its own and must be kept in step with the radius.
    input.fadeSphereRadiusSq = 100;
    EXPECT_TRUE(IsAABBInShadowCullVolume(input, BoxAt(0, 9, 0, 0)));
    // The centre lies outside the radius of 10 but the box begins at y 9, so the sphere test takes
    // the extent into account.
    EXPECT_TRUE(IsAABBInShadowCullVolume(input, BoxAt(0, 11, 0, 2)));
    EXPECT_FALSE(IsAABBInShadowCullVolume(input, BoxAt(0, 15, 0, 1)));
    // The far plane no longer counts.
    EXPECT_FALSE(IsAABBInShadowCullVolume(input, BoxAt(0, 0, 15)));
}
