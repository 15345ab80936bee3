/*
 * Checks physics materials and shapeless colliders against the physics kit: which collider owns a
 * material instance, which values reach the kit's own material, and what is left when the kit
 * refuses to make one. Objects come from the fixture's New, or go to Adopt when the tested code
 * made them, and TearDown destroys them together. A test that changes a material calls PostLoad
 * before it looks at the kit's side. The kit's switches are global, so the test that sets one also
 * resets it.
 */
#include "Platform/PhysicsKit/PxKitTestSwitches.h"
#include "Platform/PhysicsKit/PxMaterial.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Physics/Bodies/PhysicMaterial.h"
#include "Runtime/Physics/Colliders/MeshCollider.h"
#include "Runtime/Physics/Colliders/PrimitiveColliders.h"
#include "Runtime/Physics/Kit/PhysicsKitObjects.h"
#include "Runtime/Physics/Manager/PhysicsManager.h"
#include "Runtime/Physics/Queries/PhysicsQuery.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Owns the objects in m_Objects. An object may be listed only once, because TearDown destroys one
// object per entry.
class PhysicsObjects : public testing::Test
{
protected:
    void TearDown() override
    {
        for (Object* object : m_Objects)
            Object::DestroyAndFree(object);
    }
    // Creates the object and resets it to defaults but does not call PostLoad, so a test that
    // needs the loaded state calls that itself. The reference stays good while m_Objects grows,
    // since the vector holds pointers.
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
        // Some results are adopted before they are checked, so a null has to be skipped here.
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
    PhysicMaterial* own = PhysicMaterial::InstantiateForCollider(nullptr, box);
    ASSERT_NE(own, nullptr);
    Adopt(own);
    EXPECT_STREQ(own->GetName(), "Default (Instance)");
    EXPECT_EQ(own->GetOwnerInstanceID(), box.GetInstanceID());
    // This returns the instance already adopted above. Adopting it again would destroy it twice.
    EXPECT_EQ(PhysicMaterial::InstantiateForCollider(own, box), own);

    // A shared material, or another collider's own: a copy, the original untouched.
    PhysicMaterial& ice = New<PhysicMaterial>();
    ice.SetName("Ice");
    ice.SetDynamicFriction(0.05f);
    PhysicMaterial* copy = PhysicMaterial::InstantiateForCollider(&ice, box);
    ASSERT_NE(copy, nullptr);
    Adopt(copy);
    EXPECT_NE(copy, &ice);
    EXPECT_STREQ(copy->GetName(), "Ice (Instance)");
    EXPECT_EQ(copy->GetDynamicFriction(), 0.05f);
    EXPECT_EQ(copy->GetOwnerInstanceID(), box.GetInstanceID());
    EXPECT_EQ(ice.GetOwnerInstanceID(), 0);
    PhysicMaterial* sphereCopy = PhysicMaterial::InstantiateForCollider(own, sphere);
    Adopt(sphereCopy);
    ASSERT_NE(sphereCopy, own);
    EXPECT_EQ(sphereCopy->GetOwnerInstanceID(), sphere.GetInstanceID());
    // The suffix is added to the source's name as it stands, so copying an instance gives it a
    // second time.
    EXPECT_STREQ(sphereCopy->GetName(), "Default (Instance) (Instance)");
    // A second collider of the shared material gets an instance of its own.
    PhysicMaterial* sphereIce = PhysicMaterial::InstantiateForCollider(&ice, sphere);
    Adopt(sphereIce);
    EXPECT_NE(sphereIce, copy);
    EXPECT_STREQ(sphereIce->GetName(), "Ice (Instance)");
    // Every instance carries a kit material of its values.
    ASSERT_NE(own->GetKitMaterial(), nullptr);
    EXPECT_FLOAT_EQ(own->GetKitMaterial()->getDynamicFriction(), 0.6f);
    ASSERT_NE(copy->GetKitMaterial(), nullptr);
    EXPECT_FLOAT_EQ(copy->GetKitMaterial()->getDynamicFriction(), 0.05f);
}

TEST_F(PhysicsObjects, KitMaterialsGetClampedBouncinessAndTheCombineModes)
{
    PhysicMaterial& material = New<PhysicMaterial>();
    // The modes are set as plain integers; the checks below expect 3 to reach the kit as eMAX and
    // 1 as eMIN.
    material.SetFrictionCombine(3);
    material.SetBounceCombine(1);
    // The kit's restitution is held to 0..1: 1.5 becomes 1, -0.2 becomes 0 and 0.25 passes
    // unchanged. The material itself keeps the number it was given.
    const struct
    {
        float bounciness;
        float restitution;
    } cases[] = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.25f, 0.25f}};
    for (const auto& c : cases)
    {
        material.SetBounciness(c.bounciness);
        material.PostLoad(kPostLoadDefault);
        ASSERT_NE(material.GetKitMaterial(), nullptr);
        EXPECT_FLOAT_EQ(material.GetKitMaterial()->getRestitution(), c.restitution);
        EXPECT_FLOAT_EQ(material.GetBounciness(), c.bounciness) << "stored as given";
    }
    EXPECT_EQ(material.GetKitMaterial()->getFrictionCombineMode(), physx::PxCombineMode::eMAX);
    EXPECT_EQ(material.GetKitMaterial()->getRestitutionCombineMode(), physx::PxCombineMode::eMIN);
    // The object is still in m_Objects, so TearDown destroys it after its kit material is already
    // gone.
    material.OnWillDestroy();
    EXPECT_EQ(material.GetKitMaterial(), nullptr);
}

TEST_F(PhysicsObjects, TheDefaultMaterialUpdatesTheKitsMaterialZero)
{
    PhysicMaterial& rubber = New<PhysicMaterial>();
    rubber.SetDynamicFriction(0.9f);
    rubber.SetBounciness(0.7f);
    PhysicsManager& manager = InstallPhysicsManager();
    manager.SetDefaultMaterialInstanceID(rubber.GetInstanceID());
    manager.PostLoad(kPostLoadDefault);
    physx::PxMaterial* zero = GetKitDefaultMaterial();
    ASSERT_NE(zero, nullptr);
    EXPECT_FLOAT_EQ(zero->getDynamicFriction(), 0.9f);
    EXPECT_FLOAT_EQ(zero->getRestitution(), 0.7f);
    rubber.SetStaticFriction(0.3f);
    rubber.PostLoad(kPostLoadDefault);
    // The pointer fetched earlier is read again, so loading rubber a second time must update the
    // kit's material in place.
    EXPECT_FLOAT_EQ(zero->getStaticFriction(), 0.3f);
    UninstallPhysicsManager(manager);
}

TEST_F(PhysicsObjects, AMaterialTheKitRefusesIsReportedAndKeepsWorking)
{
    physx::PxGetKitTestSwitches().failMaterials = true;
    LogCapture capture;
    PhysicMaterial& material = New<PhysicMaterial>();
    material.PostLoad(kPostLoadDefault);
    // Reset straight after the load, ahead of the ASSERT that could leave the test early with the
    // switch still on.
    physx::PxResetKitTestSwitches();
    EXPECT_EQ(
        capture.Count("Could not create Material. Maybe you have too many materials in your scene. Only "
                      "65535 are allowed."),
        1);
    ASSERT_EQ(capture.Entries().size(), 1u);
    EXPECT_EQ(capture.Entries()[0].instanceID, material.GetInstanceID());
    EXPECT_EQ(material.GetKitMaterial(), nullptr);
    // Setters must still store their value when there is no kit material behind them.
    material.SetDynamicFriction(0.1f);
    EXPECT_FLOAT_EQ(material.GetDynamicFriction(), 0.1f);
}

TEST_F(PhysicsObjects, ShapelessCollidersIgnoreOffsetsSilentlyAndKeepTheirValues)
{
    MeshCollider& mesh = New<MeshCollider>();
    LogCapture capture;
    // The last offset is a valid one, so reading back 0 shows that good values are dropped along
    // with bad ones.
    for (float offset : {0.0f, -0.5f, 0.25f})
        mesh.SetContactOffset(offset);
    EXPECT_EQ(capture.Count("Contact offset must be greater than zero"), 0);
    EXPECT_EQ(mesh.GetContactOffset(), 0.0f) << "no shape: nothing is stored";

    // The ID is kept as given even though GetMaterial finds no object for it.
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
