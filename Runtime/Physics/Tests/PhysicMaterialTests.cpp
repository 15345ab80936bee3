#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Physics/Bodies/PhysicMaterial.h"
#include "Runtime/Physics/Colliders/MeshCollider.h"
#include "Runtime/Physics/Colliders/PrimitiveColliders.h"
#include "Runtime/Physics/Queries/PhysicsQuery.h"
#include "Runtime/SceneGraph/Testing/ObjectModelTestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new ObjectModelTestEnvironment);

class PhysicsObjects : public testing::Test
{
protected:
    void TearDown() override
    {
        for (Object* object : m_Objects)
            Object::DestroyAndFree(object);
    }
    template <typename T>
    T& New()
    {
        Object* object = Object::CreateObjectOfType(T::GetClassTypeRecord(), 0, kMemBaseObject);
        object->ResetDefaults();
        m_Objects.push_back(object);
        return *static_cast<T*>(object);
    }
    // Made by the code under test: destroyed with the rest.
    void Adopt(Object* object)
    {
        if (object != nullptr)
            m_Objects.push_back(object);
    }
    std::vector<Object*> m_Objects;
};
} // namespace

TEST_F(PhysicsObjects, ACollidersOwnMaterialIsMadeOnceAndSharedOnesAreCopied)
{
    BoxCollider& box = New<BoxCollider>();
    SphereCollider& sphere = New<SphereCollider>();

    // Without a material: a default instance the collider owns, and the same one again.
    PhysicMaterial* own = PhysicMaterial::GetInstanceForCollider(nullptr, box);
    ASSERT_NE(own, nullptr);
    Adopt(own);
    EXPECT_STREQ(own->GetName(), "Default (Instance)");
    EXPECT_EQ(own->GetOwnerInstanceID(), box.GetInstanceID());
    EXPECT_EQ(PhysicMaterial::GetInstanceForCollider(own, box), own);

    // A shared material, or another collider's own: a copy, the original untouched.
    PhysicMaterial& ice = New<PhysicMaterial>();
    ice.SetName("Ice");
    ice.SetDynamicFriction(0.05f);
    PhysicMaterial* copy = PhysicMaterial::GetInstanceForCollider(&ice, box);
    ASSERT_NE(copy, nullptr);
    Adopt(copy);
    EXPECT_NE(copy, &ice);
    EXPECT_STREQ(copy->GetName(), "Ice (Instance)");
    EXPECT_EQ(copy->GetDynamicFriction(), 0.05f);
    EXPECT_EQ(copy->GetOwnerInstanceID(), box.GetInstanceID());
    EXPECT_EQ(ice.GetOwnerInstanceID(), 0);
    PhysicMaterial* sphereCopy = PhysicMaterial::GetInstanceForCollider(own, sphere);
    Adopt(sphereCopy);
    ASSERT_NE(sphereCopy, own);
    EXPECT_EQ(sphereCopy->GetOwnerInstanceID(), sphere.GetInstanceID());
    EXPECT_STREQ(sphereCopy->GetName(), "Default (Instance) (Instance)");
}

TEST_F(PhysicsObjects, ShapelessCollidersRefuseBadOffsetsAndKeepTheirValues)
{
    MeshCollider& mesh = New<MeshCollider>();
    LogCapture capture;
    for (float offset : {0.0f, -0.5f, 0.25f})
        mesh.SetContactOffset(offset);
    EXPECT_EQ(capture.Count("Contact offset must be greater than zero"), 2);
    EXPECT_EQ(mesh.GetContactOffset(), 0.0f) << "no shape: nothing is stored";

    mesh.SetMaterial(1234);
    EXPECT_EQ(mesh.GetMaterialInstanceID(), 1234);
    EXPECT_EQ(mesh.GetMaterial(), nullptr);
    EXPECT_EQ(mesh.GetAttachedRigidbody(), nullptr);
    PhysicsRay ray{Vector3f(0, 0, -5), Vector3f(0, 0, 1)};
    RaycastHit hit{};
    EXPECT_FALSE(mesh.Raycast(ray, hit, 100.0f));
    // Without a scene the queries hit nothing.
    EXPECT_FALSE(GetPhysicsQuery().RaycastTest(ray, 100.0f, -1, kQueryTriggerUseGlobal));
    EXPECT_TRUE(GetPhysicsQuery().RaycastAll(ray, 100.0f, -1, kQueryTriggerCollide).empty());
}
