/*
 * Runs the shadow map through lookup, single writes and baking, then checks the light that offsets
 * blob shadows. Scene builds the map, owns the objects made through it and destroys them when a
 * test ends. Tests fill the cell array directly or through SetCell and Bake, then read it back by
 * index or through IsInShadow. Bake overwrites what the cells held and works with the light and
 * colliders present when it is called, so those are placed first.
 */
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Game/World/ShadowLight.h"
#include "Game/World/ShadowMap.h"
#include "Managed/PlimoEngine/Physics/Colliders.h"
#include "Platform/Brenic/Testing/HeldRefs.h"
#include "Runtime/Core/Testing/LogCapture.h"

#include <gtest/gtest.h>

// The baked shadow grid characters darken in, and the light that pushes blob shadows away from it.

using brenic::Ref;
using Marrowtide::ShadowLight;
using Marrowtide::ShadowMap;
namespace PE = PlimoEngine;
using PE::Vector3;

namespace GameShadowTests
{
// A map of 4 by 3 cells of 0.5 whose cell (0, 0) is centred on (10, 0, 0).
struct Scene
{
    // Declared before map, because map's initialiser calls Object, which pushes into this list,
    // and members are built in declaration order.
    brenic::HeldRefs<PE::GameObject> made;
    Ref<ShadowMap> map = Object("Shadow Map", Vector3::New(10, 0, 0))->AddComponent<ShadowMap>();

    Scene()
    {
        map->width = 4;
        map->height = 3;
        map->cells = brenic::NewArrayOf<int32_t>(12);
    }
    ~Scene()
    {
        for (Ref<PE::GameObject> object : made)
            PE::Object::DestroyImmediate(object);
    }
    Ref<PE::GameObject> Object(const char* name, Vector3 at)
    {
        made.push_back(NewObject(name));
        made.back()->get_transform()->set_position(at);
        return made.back();
    }
    Vector3 At(float x, float z) { return Vector3::New(10 + x, 0, z); }
    // Rows follow one another in the array, so cell (3, 2) is index 3 + 4 * 2 = 11, the last of
    // the 12. The 4 must match map->width.
    int32_t Cell(int32_t x, int32_t z) { return (*map->cells)[x + 4 * z]; }
    int32_t Shadowed()
    {
        int32_t count = 0;
        for (int32_t i = 0; i < map->cells->GetLength(); ++i)
            count += (*map->cells)[i];
        return count;
    }
};

TEST(ShadowMap, PointsReadTheirCellAndBeyondTheGridTheNearestEdgeCell)
{
    Scene scene;
    (*scene.map->cells)[0] = 1;
    (*scene.map->cells)[3 + 4 * 2] = 1;
    struct Case
    {
        float x, z;
        bool shadow;
    };
    // Offsets count in cells of 0.5 to the nearest centre: 0.26 is 0.52 cells and reads column 1,
    // while 0.24 stays in column 0. Outside, the index is held to the edge: -0.8 reads column 0,
    // (40, 40) reads cell (3, 2), and (1.6, -3) reads the lit cell (3, 0).
    const Case cases[] = {
        {-0.2f, 0, true},    {-0.8f, 0, true},   {0.26f, 0, false}, {0.24f, 0.24f, true},
        {1.5f, 0.7f, false}, {1.5f, 1.0f, true}, {40, 40, true},    {1.6f, -3, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scene.map->IsInShadow(scene.At(c.x, c.z)), c.shadow) << c.x << ", " << c.z;

    // Cells the scene file does not fill read as lit.
    scene.map->cells = brenic::NewArrayOf<int32_t>(5);
    EXPECT_FALSE(scene.map->IsInShadow(scene.At(0, 0)));
    scene.map->cells = nullptr;
    EXPECT_FALSE(scene.map->IsInShadow(scene.At(0, 0)));
}

TEST(ShadowMap, SetCellIgnoresPointsBeyondTheGrid)
{
    Scene scene;
    scene.map->SetCell(1, scene.At(0.24f, 0));
    EXPECT_EQ(scene.Cell(0, 0), 1);
    scene.map->SetCell(1, scene.At(0.26f, 0));
    EXPECT_EQ(scene.Cell(1, 0), 1);
    // These three fall in column -2, column 4 and row 3. With no check on x, column 4 of row 0
    // would be index 4, which is cell (0, 1), and the sum below would grow.
    scene.map->SetCell(1, scene.At(-0.8f, 0));
    scene.map->SetCell(1, scene.At(2.0f, 0));
    scene.map->SetCell(1, scene.At(0, 1.3f));
    EXPECT_EQ(scene.Shadowed(), 2);
}

TEST(ShadowMap, BakingCastsTowardsTheLightAgainstTheOccluderLayerOnly)
{
    Scene scene;
    {
        SCOPED_TRACE("no light");
        (*scene.map->cells)[2] = 1;
        LogCapture log;
        // Without a light the bake still clears the map: the 1 written to cell 2 is gone
        // afterwards, and the array keeps its length.
        scene.map->Bake();
        EXPECT_TRUE(log.Contains("No ShadowLight in the scene to bake the shadow map against"));
        EXPECT_EQ(scene.map->cells->GetLength(), 12);
        EXPECT_EQ(scene.Shadowed(), 0);
    }
    // The light shines straight down; a roof over cell (1, 0) on the occluder layer, another over (2, 1)
    // on the default layer.
    Ref<ShadowLight> light = scene.Object("Light", Vector3::New(0, 10, 0))->AddComponent<ShadowLight>();
    light->set_Forward(Vector3::New(0, -1, 0));
    Ref<PE::GameObject> roof = scene.Object("Roof", scene.At(0.5f, 0));
    roof->get_transform()->set_position(Vector3::New(10.5f, 3, 0));
    roof->AddComponent<PE::BoxCollider>()->set_size(Vector3::New(0.3f, 0.3f, 0.3f));
    roof->set_layer(11);
    Ref<PE::GameObject> other = scene.Object("Other", Vector3::New(11, 3, 0.5f));
    other->AddComponent<PE::BoxCollider>()->set_size(Vector3::New(0.3f, 0.3f, 0.3f));
    RunFrames(1);
    LogCapture log;
    scene.map->Bake();
    EXPECT_TRUE(log.Contains("Baked 12 shadow map cells"));
    EXPECT_EQ(scene.Cell(1, 0), 1);
    // A total of 1 shows that the box over (2, 1) blocked nothing.
    EXPECT_EQ(scene.Shadowed(), 1);
}

TEST(ShadowLight, ItsHorizontalDirectionPushesBlobShadows)
{
    Scene scene;
    Ref<ShadowLight> light = scene.Object("Light", Vector3::New(0, 10, 0))->AddComponent<ShadowLight>();
    light->set_Forward(Vector3::New(1, -1, 0));
    light->shadowDistance = 2;
    RunFrames(1);
    EXPECT_TRUE(PE::Object::op_Equality(ShadowLight::get_Instance(), light));
    // Dropping y from (1, -1, 0) and normalising gives (1, 0, 0); without normalising the
    // flattened vector, x would be about 0.707.
    const Vector3 direction = light->get_LightDirection();
    EXPECT_NEAR(direction.x, 1.0f, 1e-5f);
    EXPECT_NEAR(direction.y, 0.0f, 1e-5f);
    Ref<PE::Transform> character = scene.Object("Character", Vector3::New(4, 0, 1))->get_transform();
    character->set_localScale(Vector3::New(2, 2, 2));
    const Vector3 offset = light->ShadowOffset(character);
    EXPECT_NEAR(offset.x, 1.0f, 1e-5f) << "two units in a transform of scale 2";
    EXPECT_NEAR(offset.z, 0.0f, 1e-5f);

    PE::Object::DestroyImmediate(light);
    EXPECT_FALSE(PE::Object::op_Implicit(ShadowLight::get_Instance()));
}
} // namespace GameShadowTests
