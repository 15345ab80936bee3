/*
 * Runs the physics manager against a kit whose behaviour is steered by global test switches. The
 * fixture installs a fresh manager for each test; a test plants trigger or contact pairs in the
 * switches, Step runs one simulation, and the messages that reach the bodies are compared as
 * strings such as "t:OnTriggerEnter:l". Other tests cover stored settings, collision filtering,
 * deferred messages, the stage functions and the raycast interface, and one outside the fixture
 * stops and starts physics itself. Switches, message log, installed manager and time source are
 * shared between tests, so whatever a test replaces has to be put back.
 */
#include "Platform/PhysicsKit/PxKitTestSwitches.h"
#include "Platform/PhysicsKit/PxMaterial.h"
#include "Platform/PhysicsKit/PxPhysics.h"
#include "Platform/PhysicsKit/PxScene.h"
#include "Runtime/Core/Logging/LogMessageOnce.h"
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Core/Modules/IRaycast.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Physics/Colliders/PrimitiveColliders.h"
#include "Runtime/Physics/Kit/PhysicsKitObjects.h"
#include "Runtime/Physics/Manager/PhysicsManager.h"
#include "Runtime/Physics/Manager/PhysicsStartup.h"
#include "Runtime/Physics/Manager/PhysicsTimeSource.h"
#include "Runtime/Physics/Queries/PhysicsQuery.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"

#include <gtest/gtest.h>

using namespace physx;

namespace
{
class PhysicsManagerFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        PxResetKitTestSwitches();
        PhysicsMessageLog().clear();
        // Empties the record of messages already logged once, so that a count in one test does not
        // depend on what an earlier test logged.
        ClearLogMessageOnceSet();
        // Bodies are handed out by reference.
        bodies.reserve(8);
        manager = &InstallPhysicsManager();
    }
    void TearDown() override
    {
        // Bodies are destroyed while the manager is still installed. The switches may still point
        // at pairs that were locals of the finished test, so no step may run before they are reset
        // below.
        for (PhysicsTestBody& body : bodies)
            DestroyBody(body);
        UninstallPhysicsManager(*manager);
        PxResetKitTestSwitches();
    }
    // At most eight bodies per test: a ninth would outgrow the reserved space, move the vector's
    // elements and leave earlier references dangling.
    PhysicsTestBody& Body(const char* tag, bool trigger = false)
    {
        bodies.push_back(MakeBody(tag, trigger));
        return bodies.back();
    }
    // One step that the kit reports dynamic bodies for, so that it runs.
    void Step()
    {
        PxGetKitTestSwitches().dynamicBodies = 1;
        manager->Simulate(0.02f);
    }

    PhysicsManager* manager = nullptr;
    std::vector<PhysicsTestBody> bodies;
};

// Builds filter data by hand. The collider's address is split over two words, the low half in
// word1 and the high half in word3: 0x123456789 gives word1 = 0x23456789 and word3 = 0x1. Widening
// to 64 bits first keeps the shift by 32 defined where pointers have 32 bits. A null collider
// leaves both words zero.
PxFilterData Data(uint32_t word0, uint32_t word2 = 1, const Collider* collider = nullptr)
{
    PxFilterData data;
    data.word0 = word0;
    const uint64_t address = reinterpret_cast<uintptr_t>(collider);
    data.word1 = static_cast<uint32_t>(address);
    data.word3 = static_cast<uint32_t>(address >> 32);
    data.word2 = word2;
    return data;
}

// The manager's stored layout of an older version, under older names.
struct OldPhysicsManager
{
    // The type name is that of the real manager, so the type tree generated from this struct
    // describes a stored PhysicsManager.
    DECLARE_SERIALIZE_TYPE("PhysicsManager")
    int version = 2;
    // This and version are not stored as fields; they only choose the version number and the field
    // names that Transfer writes.
    bool useOldNames = true;
    float bounce = 3.5f;
    float offset = 0.0f;
    int32_t iterations = 300;
    int32_t velocityIterations = 0;
    bool hitTriggers = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(bounce, useOldNames ? "m_BounceTreshold" : "m_BounceThreshold");
        transfer.Transfer(offset, "m_DefaultContactOffset");
        transfer.Transfer(iterations, useOldNames ? "m_SolverIterationCount" : "m_DefaultSolverIterations");
        transfer.Transfer(velocityIterations, "m_SolverVelocityIterations");
        // This name depends on the version alone, while the renamed fields above follow
        // useOldNames. A version 1 case therefore uses m_RaycastsHitTriggers whatever the flag
        // says.
        transfer.Transfer(hitTriggers, version == 1 ? "m_RaycastsHitTriggers" : "m_QueriesHitTriggers");
    }
};

// Writes the old layout to a byte buffer, then reads the buffer into the manager with the old
// layout's type tree, so the manager meets the old names and version as it would in stored data.
// PostLoad is left to the caller.
void ReadStored(OldPhysicsManager& old, PhysicsManager& manager)
{
    TypeTree tree(kMemTypeTree);
    GenerateTypeTree(old, tree, 0);
    dynamic_array<uint8_t> bytes(kMemSerialization);
    {
        MemoryCacheWriter cacher(bytes);
        BlockWriteTransfer transfer(0);
        transfer.SetCacheWriter(cacher);
        transfer.Transfer(old, "Base");
        // The writer has to be finished, and its scope closed, before the size of the buffer is
        // taken for reading.
        transfer.CompleteWriting();
    }
    MemoryCacheReader cacher(bytes);
    TypeTreeReadTransfer transfer;
    transfer.Init(tree.Root(), cacher, 0, bytes.size(), 0, kMemDefault);
    TransferObjectData(manager, transfer);
    transfer.EndReading();
}
} // namespace

TEST_F(PhysicsManagerFixture, AFreshManagerHoldsTheDefaults)
{
    EXPECT_EQ(manager->GetGravity(), Vector3f(0.0f, -9.81f, 0.0f));
    EXPECT_FLOAT_EQ(manager->GetBounceThreshold(), 2.0f);
    EXPECT_FLOAT_EQ(manager->GetSleepThreshold(), 0.005f);
    EXPECT_FLOAT_EQ(manager->GetDefaultContactOffset(), 0.01f);
    EXPECT_EQ(manager->GetDefaultSolverIterations(), 6);
    EXPECT_EQ(manager->GetDefaultSolverVelocityIterations(), 1);
    // Each of the 32 rows has all bits set, so by default every layer collides with every other
    // and with itself.
    for (int layer = 0; layer < 32; ++layer)
        EXPECT_EQ(manager->GetLayerCollisionMask(layer), 0xFFFFFFFFu);
    EXPECT_TRUE(manager->GetQueriesHitTriggers());
    EXPECT_FALSE(manager->GetQueriesHitBackfaces());
    EXPECT_FALSE(manager->GetEnableAdaptiveForce());
    EXPECT_TRUE(manager->GetEnablePCM());
    EXPECT_TRUE(manager->GetAutoSimulation());
    // It is the scene's event callback, and without a default material the kit's material 0 is 0.6/0.6/0.
    EXPECT_EQ(GetPhysicsScene()->getSimulationEventCallback(), manager);
    PxMaterial* zero = GetKitDefaultMaterial();
    ASSERT_NE(zero, nullptr);
    EXPECT_FLOAT_EQ(zero->getDynamicFriction(), 0.6f);
    EXPECT_FLOAT_EQ(zero->getStaticFriction(), 0.6f);
    EXPECT_FLOAT_EQ(zero->getRestitution(), 0.0f);
}

TEST_F(PhysicsManagerFixture, StoredSettingsLoadUnderOldNamesClampedAndCheckedLikeNewOnes)
{
    // In the first row 300 iterations are cut to 255, and an offset of 0 is replaced by the
    // default 0.01 with an error. In the second, 0 iterations rise to 1 and the offset 0.05 is
    // kept without one. In the third, 17 iterations pass unchanged and the offset -1 is replaced
    // with an error.
    struct Case
    {
        int version;
        bool oldNames;
        float offset;
        int32_t iterations;
        int32_t expectedIterations;
        float expectedOffset;
        bool offsetError;
    } cases[] = {
        {2, true, 0.0f, 300, 255, 0.01f, true},
        {2, false, 0.05f, 0, 1, 0.05f, false},
        {1, true, -1.0f, 17, 17, 0.01f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        LogCapture log;
        // Takes the place of the fixture's manager for the length of one case.
        PhysicsManager& loaded = InstallPhysicsManager();
        OldPhysicsManager old;
        old.version = c.version;
        old.useOldNames = c.oldNames;
        old.offset = c.offset;
        old.iterations = c.iterations;
        ReadStored(old, loaded);
        EXPECT_FLOAT_EQ(loaded.GetBounceThreshold(), 3.5f);
        EXPECT_EQ(loaded.GetDefaultSolverIterations(), c.expectedIterations);
        // The stored value is 0, so the 1 comes from the lower limit.
        EXPECT_EQ(loaded.GetDefaultSolverVelocityIterations(), 1);
        EXPECT_FLOAT_EQ(loaded.GetDefaultContactOffset(), c.expectedOffset);
        // The default is true and the stored value false, so this fails if the field was not found
        // under the name used for that version.
        EXPECT_FALSE(loaded.GetQueriesHitTriggers());
        // Applied after load, the setting decides what queries that follow it hit.
        GetPhysicsQuery().SetQueriesHitTriggers(true);
        // The query setting was just forced to true, so a false afterwards can only come from this
        // call.
        loaded.PostLoad(kPostLoadDefault);
        EXPECT_FALSE(GetPhysicsQuery().GetQueriesHitTriggers());
        // The query object outlives this manager, so its setting is put back for what runs next.
        GetPhysicsQuery().SetQueriesHitTriggers(true);
        // The capture spans both the read and PostLoad; the error may appear only once over the
        // two.
        EXPECT_EQ(log.Count("The default contact offset must be greater than zero"), c.offsetError ? 1 : 0);
        UninstallPhysicsManager(loaded);
    }
    // Each pass uninstalled its own manager, so the fixture's goes back into the slot before
    // TearDown uninstalls it.
    SetGameManager(kPhysicsManager, manager);
}

TEST_F(PhysicsManagerFixture, SimulateWarnsOfBadStepsAndStepsOnlyWithDynamicBodies)
{
    LogCapture log;
    // Zero is refused with the same warning as a negative time, hence a count of two below.
    manager->Simulate(0.0f);
    manager->Simulate(-1.0f);
    EXPECT_EQ(
        log.Count("Physics.Simulate(...) was called with a negative time. This is not supported therefore "
                  "the simulation was not run."),
        2);
    Body("static");
    // Called directly and not through Step, so the kit reports no dynamic bodies and is not
    // stepped.
    manager->Simulate(0.02f);
    EXPECT_EQ(PxGetKitTestSwitches().simulateCalls, 0u);
    Step();
    EXPECT_EQ(PxGetKitTestSwitches().simulateCalls, 1u);
    EXPECT_FALSE(manager->IsInSimulation());
    // Still only the two warnings: neither the skipped step nor the real one logs anything.
    EXPECT_EQ(log.Entries().size(), 2u);
}

TEST_F(PhysicsManagerFixture, AStepFromInsideAStepsCallbacksIsRefused)
{
    PhysicsTestBody& trigger = Body("t", true);
    PhysicsTestBody& other = Body("o");
    // The status is left at its default, which the manager takes as a touch that begins.
    PxTriggerPair pair;
    pair.triggerShape = trigger.shape;
    pair.otherShape = other.shape;
    PxGetKitTestSwitches().triggerPairs = &pair;
    PxGetKitTestSwitches().triggerPairCount = 1;
    // A local struct cannot use the enclosing function's ordinary variables, but it can use a
    // static one.
    static PhysicsManager* s_Manager = nullptr;
    s_Manager = manager;
    LogCapture log;
    // The recorder's enter handler cannot step, so the manager is asked from the event callback instead.
    struct Reentrant : PxSimulationEventCallback
    {
        void onConstraintBreak(PxConstraintInfo*, PxU32) override {}
        void onWake(PxRigidStatic**, PxU32) override {}
        void onSleep(PxRigidStatic**, PxU32) override {}
        void onContact(const PxContactPairHeader&, const PxContactPair*, PxU32) override {}
        // Runs in the middle of the outer step: notes the manager's flag, asks for a nested step,
        // then passes the pairs on to the manager. The Enter messages expected below show that the
        // refused step leaves the outer one's work intact.
        void onTrigger(PxTriggerPair* pairs, PxU32 count) override
        {
            inSimulation = s_Manager->IsInSimulation();
            s_Manager->Simulate(0.02f);
            s_Manager->onTrigger(pairs, count);
        }
        bool inSimulation = false;
    } reentrant;
    GetPhysicsScene()->setSimulationEventCallback(&reentrant);
    Step();
    // The callback object is a local, so the scene must be given the manager back before the test
    // ends.
    GetPhysicsScene()->setSimulationEventCallback(manager);
    EXPECT_TRUE(reentrant.inSimulation);
    EXPECT_EQ(
        log.Count("Physics.Simulate(...) was called from a physics callback. This is not supported as it can "
                  "cause many side effects therefore the simulation was not run."),
        1);
    // Counts the outer step alone; the nested one never reached the kit.
    EXPECT_EQ(PxGetKitTestSwitches().simulateCalls, 1u);
    EXPECT_EQ(PhysicsMessageLog(), (std::vector<std::string>{"t:OnTriggerEnter:o", "o:OnTriggerEnter:t"}));
}

TEST_F(PhysicsManagerFixture, FilterShaderDecidesByLayersPairsExclusionAndTriggers)
{
    // Clears bit 7 in row 5 only and leaves row 7 as it was. The shader looks up the first
    // object's row and tests the second object's bit, so 5 against 7 is suppressed while 7 against
    // 5 still collides.
    manager->SetLayerCollisionMask(5, ~(1u << 7));
    PhysicsTestBody& a = Body("a");
    PhysicsTestBody& b = Body("b");
    a.collider->SetIgnoreCollision(*b.collider, true);
    // A pairFlags of 0xFFFF means the flags were left untouched, as for suppressed pairs. In the
    // report case the bits of both objects are joined: 0x0800 | 0x1000 is 0x1800, which appears
    // eight bits lower as 0x18 on top of the usual 0x401. The excluded case differs from the
    // default word2 of 1 by the added bit 0x10.
    struct Case
    {
        const char* name;
        PxFilterObjectAttributes attributes0, attributes1;
        PxFilterData data0, data1;
        PxU16 result;
        PxU16 pairFlags;
    } cases[] = {
        {"layers 5, 7", 0, 0, Data(5), Data(7), PxFilterFlag::eSUPPRESS, 0xFFFF},
        {"layers 7, 5: row 7 still has bit 5", 0, 0, Data(7), Data(5), 0, 0x401},
        {"ignored pair", 0, 0, Data(0, 1, a.collider), Data(0, 1, b.collider), PxFilterFlag::eSUPPRESS,
         0xFFFF},
        {"the other way round is not ignored", 0, 0, Data(0, 1, b.collider), Data(0, 1, a.collider), 0,
         0x401},
        {"excluded", 0, 0, Data(0, 0x11), Data(0), PxFilterFlag::eSUPPRESS, 0xFFFF},
        {"trigger", PxFilterObjectFlag::eTRIGGER, 0, Data(0), Data(0), 0, 0x414},
        {"report bits from word0", 0, 0, Data(0x0800), Data(0x1000), 0, 0x401 | 0x18},
        {"continuous", 0, 0, Data(0, 2 | (2 << 2)), Data(0, 2), 0, 0x401 | 0x801},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts with every bit set, so that flags the shader did not write can be told from flags
        // it did.
        PxPairFlags flags(0xFFFF, 0);
        const PxFilterFlags result =
            PhysicsManager::FilterShader(c.attributes0, c.data0, c.attributes1, c.data1, flags, nullptr, 0);
        EXPECT_EQ(static_cast<PxU16>(result), c.result);
        EXPECT_EQ(static_cast<PxU16>(flags), c.pairFlags);
    }
    // With bit 5 now cleared in row 7 as well, the order that passed in the table is suppressed
    // too. Keeping two layers apart in either order takes both rows.
    manager->SetLayerCollisionMask(7, ~(1u << 5));
    PxPairFlags flags;
    EXPECT_EQ(static_cast<PxU16>(PhysicsManager::FilterShader(0, Data(7), 0, Data(5), flags, nullptr, 0)),
              PxFilterFlag::eSUPPRESS);
}

TEST_F(PhysicsManagerFixture, LayersOutsideTheMatrixAreReportedAndCollide)
{
    LogCapture log;
    // An index outside 0..31 on either side is reported once per call and answered with false,
    // which means the layers collide.
    EXPECT_FALSE(manager->GetIgnoreLayerCollision(32, 0));
    EXPECT_FALSE(manager->GetIgnoreLayerCollision(0, -1));
    EXPECT_EQ(log.Count("layer numbers must be between 0 and 31"), 2);
    manager->SetLayerCollisionMask(3, ~(1u << 4));
    // The first argument picks the row and the second the bit. Only row 3 was changed, so the
    // swapped question gives the other answer.
    EXPECT_TRUE(manager->GetIgnoreLayerCollision(3, 4));
    EXPECT_FALSE(manager->GetIgnoreLayerCollision(4, 3));
}

TEST_F(PhysicsManagerFixture, TriggerPairsEnterStayOnlyForListenersAndExit)
{
    PhysicsTestBody& trigger = Body("t", true);
    PhysicsTestBody& listener = Body("l");
    PhysicsTestBody& quiet = Body("q");
    listener.recorder->listensForStay = true;
    // Has to follow the change of the flag, so that the game object's supported messages include
    // Stay.
    listener.gameObject->UpdateSupportedMessages();

    PxTriggerPair enter[2];
    enter[0].triggerShape = trigger.shape;
    enter[0].otherShape = listener.shape;
    enter[1].triggerShape = trigger.shape;
    enter[1].otherShape = quiet.shape;
    PxGetKitTestSwitches().triggerPairs = enter;
    PxGetKitTestSwitches().triggerPairCount = 2;
    Step();
    // Both Enter pairs come before the first Stay, within the same step. One listener is enough
    // for a pair: t gets Stay about l, yet neither side gets it for the pair with q, where nobody
    // listens.
    EXPECT_EQ(PhysicsMessageLog(),
              (std::vector<std::string>{"t:OnTriggerEnter:l", "l:OnTriggerEnter:t", "t:OnTriggerEnter:q",
                                        "q:OnTriggerEnter:t", "t:OnTriggerStay:l", "l:OnTriggerStay:t"}));
    PhysicsMessageLog().clear();
    // No new pairs are planted, so the manager must send Stay for the pair it still holds, without
    // repeating Enter.
    Step();
    EXPECT_EQ(PhysicsMessageLog(), (std::vector<std::string>{"t:OnTriggerStay:l", "l:OnTriggerStay:t"}));

    PhysicsMessageLog().clear();
    // Copies of the entered pairs with the status turned to lost, so they name the same shapes the
    // manager recorded.
    PxTriggerPair exit[2] = {enter[0], enter[1]};
    exit[0].status = PxPairFlag::eNOTIFY_TOUCH_LOST;
    exit[1].status = PxPairFlag::eNOTIFY_TOUCH_LOST;
    PxGetKitTestSwitches().triggerPairs = exit;
    PxGetKitTestSwitches().triggerPairCount = 2;
    Step();
    EXPECT_EQ(PhysicsMessageLog(), (std::vector<std::string>{"t:OnTriggerExit:l", "l:OnTriggerExit:t",
                                                             "t:OnTriggerExit:q", "q:OnTriggerExit:t"}));
    PhysicsMessageLog().clear();
    // Once the exit is delivered the pair is forgotten; a leftover would show up here as another
    // Stay.
    Step();
    EXPECT_TRUE(PhysicsMessageLog().empty());
}

TEST_F(PhysicsManagerFixture, ARemovedColliderGetsNoTriggerExit)
{
    PhysicsTestBody& trigger = Body("t", true);
    PhysicsTestBody& other = Body("o");
    // Listening for Stay makes the check stricter: a pair that was not removed would send Stay
    // messages in the next step.
    other.recorder->listensForStay = true;
    other.gameObject->UpdateSupportedMessages();
    PxTriggerPair pair;
    pair.triggerShape = trigger.shape;
    pair.otherShape = other.shape;
    PxGetKitTestSwitches().triggerPairs = &pair;
    PxGetKitTestSwitches().triggerPairCount = 1;
    Step();
    // Drops the Enter and Stay of the first step, so that an empty log at the end speaks for the
    // second step alone.
    PhysicsMessageLog().clear();

    // The collider's shape goes; the kit's later report of the removed shape finds no live pair.
    manager->RemoveTriggerPairsOf(*other.collider);
    PxTriggerPair removed = pair;
    removed.status = PxPairFlag::eNOTIFY_TOUCH_LOST;
    removed.flags = PxTriggerPairFlag::eREMOVED_SHAPE_OTHER;
    PxGetKitTestSwitches().triggerPairs = &removed;
    PxGetKitTestSwitches().triggerPairCount = 1;
    Step();
    EXPECT_TRUE(PhysicsMessageLog().empty());
}

TEST_F(PhysicsManagerFixture, CollisionsReachBothPartiesEnterExitThenStay)
{
    PhysicsTestBody& a = Body("a");
    PhysicsTestBody& b = Body("b");
    PxContactPairPoint points[2];
    points[0].impulse = PxVec3(1, 0, 0);
    points[1].impulse = PxVec3(0, 2, 0);
    PxContactPair pairs[3];
    for (PxContactPair& pair : pairs)
    {
        pair.shapes[0] = a.shape;
        pair.shapes[1] = b.shape;
        pair.contactPoints = points;
        pair.contactCount = 2;
        pair.flags = PxContactPairFlag::eINTERNAL_HAS_IMPULSES;
    }
    // The first pair carries two events and so yields both Enter and Stay; the second yields Exit.
    // The third reports a touch too, but one of its shapes has been removed, so it must add
    // nothing; otherwise a second Enter would appear.
    pairs[0].events = PxPairFlag::eNOTIFY_TOUCH_FOUND | PxPairFlag::eNOTIFY_TOUCH_PERSISTS;
    pairs[1].events = PxPairFlag::eNOTIFY_TOUCH_LOST;
    pairs[2].flags |= PxContactPairFlag::eREMOVED_SHAPE_1;
    pairs[2].events = PxPairFlag::eNOTIFY_TOUCH_FOUND;
    PxContactPairHeader header;
    PxGetKitTestSwitches().contactHeader = &header;
    PxGetKitTestSwitches().contactPairs = pairs;
    PxGetKitTestSwitches().contactPairCount = 3;
    Step();
    // The party at shape index 1 sees the collision from the other side, which its messages mark
    // with "/second".
    EXPECT_EQ(PhysicsMessageLog(),
              (std::vector<std::string>{"a:OnCollisionEnter:b", "b:OnCollisionEnter:a/second",
                                        "a:OnCollisionStay:b", "b:OnCollisionStay:a/second",
                                        "a:OnCollisionExit:b", "b:OnCollisionExit:a/second"}));

    // A header that reports a removed actor records nothing.
    PhysicsMessageLog().clear();
    // Only the first pair is planted again. It produced messages a moment ago, so the silence now
    // is due to the header's flag.
    header.flags = PxContactPairHeaderFlag::eREMOVED_ACTOR_0;
    PxGetKitTestSwitches().contactHeader = &header;
    PxGetKitTestSwitches().contactPairs = pairs;
    PxGetKitTestSwitches().contactPairCount = 1;
    Step();
    EXPECT_TRUE(PhysicsMessageLog().empty());
}

TEST_F(PhysicsManagerFixture, DeferredMessagesArePrintedOnceWithTheComponentsPath)
{
    PhysicsTestBody& body = Body("Crate");
    LogCapture log;
    // The last argument picks the severity: true is logged as a warning, false as a script error.
    // The repeated text for the same collider is printed once.
    manager->AddDeferredMessage("Shape is too thin.", body.collider, true);
    manager->AddDeferredMessage("Shape is too thin.", body.collider, true);
    manager->AddDeferredMessage("Mesh is broken.", body.collider, false);
    // Messages are flushed by Simulate even though no dynamic body is reported and the kit itself
    // is not stepped.
    manager->Simulate(0.02f);
    EXPECT_EQ(log.Count("Shape is too thin. Crate"), 1);
    EXPECT_TRUE(log.Contains("Mesh is broken. Crate", kLogModeScriptError));
    EXPECT_TRUE(log.Contains("Shape is too thin. Crate", kLogModeWarning));
    log.Clear();
    // The queue was emptied by the first call, so nothing is printed again.
    manager->Simulate(0.02f);
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(PhysicsManagerFixture, TheSceneIsMadeAfreshOnlyWithoutActors)
{
    PhysicsTestBody& body = Body("kept");
    PxScene* before = GetPhysicsScene();
    manager->ResetSceneIfEmpty();
    EXPECT_EQ(GetPhysicsScene(), before);

    // Disabling the collider takes its actor out of the scene. The pointer in the body is then
    // cleared, because DestroyBody still runs on this body in TearDown and must not be handed the
    // old actor.
    body.collider->SetEnabled(false);
    body.actor = nullptr;
    manager->ResetSceneIfEmpty();
    // A new scene can be given the old one's address, so comparing pointers would prove nothing.
    // The checks ask whether the callback and the flags were set up again.
    PxScene* after = GetPhysicsScene();
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->getSimulationEventCallback(), manager);
    EXPECT_TRUE(after->getFlags() & PxSceneFlag::eENABLE_PCM);
    EXPECT_FALSE(after->getFlags() & PxSceneFlag::eADAPTIVE_FORCE);
    EXPECT_TRUE(after->getFlags() & PxSceneFlag::eENABLE_CCD);
}

TEST(PhysicsStartup, AKitThatCannotBeMadeIsReportedAndLeavesPhysicsOff)
{
    // Outside the fixture, because the test takes physics down itself; the failure switches only
    // matter while StartPhysics runs.
    StopPhysics();
    PxResetKitTestSwitches();
    {
        LogCapture log;
        PxGetKitTestSwitches().failPhysics = true;
        StartPhysics();
        EXPECT_EQ(log.Count("Couldn't load physics"), 1);
        EXPECT_FALSE(IsPhysicsStarted());
        EXPECT_EQ(GetPhysicsScene(), nullptr);
        // Called although the start failed, so stopping has to cope with physics that never came
        // up.
        StopPhysics();
        PxResetKitTestSwitches();
        // This failure is milder than the first: it is reported, but physics still counts as
        // started.
        PxGetKitTestSwitches().failExtensions = true;
        StartPhysics();
        EXPECT_EQ(log.Count("PxInitExtensions failed!"), 1);
        EXPECT_TRUE(IsPhysicsStarted());
        StopPhysics();
    }
    PxResetKitTestSwitches();
    // Starts physics without failures and leaves it running for the tests that follow.
    StartPhysics();
    ASSERT_TRUE(IsPhysicsStarted());
    EXPECT_EQ(GetPhysicsScene()->getGravity().y, -9.81f);
    EXPECT_EQ(GetPhysicsSDK()->getTolerancesScale().mass, 1000.0f);
}

TEST_F(PhysicsManagerFixture, TheFixedStageStepsByTheFixedClockWhileTheWorldPlays)
{
    // Static, so that the lambda can read it without a capture and see later changes.
    static bool s_Playing = false;
    PhysicsTimeSource time;
    time.isWorldPlaying = [] { return s_Playing; };
    time.fixedDeltaTime = [] { return 0.0f; };
    time.fixedTime = [] { return 1.5; };
    SetPhysicsTimeSource(time);
    PxGetKitTestSwitches().dynamicBodies = 1;
    PhysicsFixedUpdateStage();
    EXPECT_EQ(PxGetKitTestSwitches().simulateCalls, 0u) << "not playing";
    s_Playing = true;
    {
        // The stage hands on the clock's step, even a bad one.
        LogCapture log;
        // The clock's step is 0 here, so Simulate refuses it and logs its single warning; the
        // kit's count of steps stays at 0.
        PhysicsFixedUpdateStage();
        EXPECT_EQ(log.Entries().size(), 1u);
    }
    time.fixedDeltaTime = [] { return 0.02f; };
    SetPhysicsTimeSource(time);
    PhysicsFixedUpdateStage();
    EXPECT_EQ(PxGetKitTestSwitches().simulateCalls, 1u);
    PhysicsPreSimulationStage();
    PhysicsInterpolationStage();
    // Puts back a default time source, so that later tests do not run on this test's clock.
    SetPhysicsTimeSource(PhysicsTimeSource());
    s_Playing = false;
}

TEST_F(PhysicsManagerFixture, TheRaycastInterfaceFindsCollidersAndTheirGameObjects)
{
    IRaycast* raycast = GetIRaycast();
    ASSERT_NE(raycast, nullptr);
    GameObject* target = NewGameObjectWithComponents("Target", "Transform", "BoxCollider", nullptr);
    static_cast<Transform*>(target->GetTransformComponent())->SetPosition(Vector3f(-500, 0, 10));
    // Position comes first and PostLoad second, so the collider is loaded with the object already
    // in place.
    target->QueryComponent<BoxCollider>()->PostLoad(kPostLoadDefault);
    Ray ray;
    ray.origin = Vector3f(-500, 0, 0);
    ray.direction = Vector3f(0, 0, 1);
    GameObject* behind = NewGameObjectWithComponents("Behind", "Transform", "SphereCollider", nullptr);
    static_cast<Transform*>(behind->GetTransformComponent())->SetPosition(Vector3f(-500, 0, 20));
    behind->QueryComponent<SphereCollider>()->SetIsTrigger(true);
    behind->QueryComponent<SphereCollider>()->PostLoad(kPostLoadDefault);
    IRaycast::Hit hit{};
    ASSERT_TRUE(raycast->RaycastClosest(ray, 100.0f, 0xFFFFFFFFu, 1, hit));
    // The box is centred at z = 10 with half a unit on each side, so a ray from z = 0 meets its
    // near face at 10 - 0.5 = 9.5. The shorter ray of length 5 below ends before it.
    EXPECT_NEAR(hit.distance, 9.5f, 1e-4f);
    EXPECT_EQ(raycast->GetHitGameObject(hit), target);
    EXPECT_FALSE(raycast->RaycastClosest(ray, 5.0f, 0xFFFFFFFFu, 1, hit));
    // A hit without a collider must give no game object instead of failing.
    hit.collider = nullptr;
    EXPECT_EQ(raycast->GetHitGameObject(hit), nullptr);

    // Every hit is appended to what the caller holds; the trigger only when triggers are hit.
    dynamic_array<IRaycast::Hit> hits(kMemTempAlloc);
    // A placeholder that shows the results are appended and not written over it. With mode 1 only
    // the box is added, making 2; with mode 2 the box and the trigger sphere are added, making 4.
    hits.push_back(IRaycast::Hit{});
    raycast->RaycastAll(ray, 100.0f, 0xFFFFFFFFu, 1, hits);
    EXPECT_EQ(hits.size(), 2u);
    raycast->RaycastAll(ray, 100.0f, 0xFFFFFFFFu, 2, hits);
    ASSERT_EQ(hits.size(), 4u);
    // The order of hits within one call is not relied on, so the sphere may be either of the last
    // two.
    EXPECT_TRUE(raycast->GetHitGameObject(hits[2]) == behind || raycast->GetHitGameObject(hits[3]) == behind);
    // These objects are not in the fixture's bodies, so the test destroys them itself.
    DestroyObjectImmediateChecked(behind, true);
    DestroyObjectImmediateChecked(target, true);
}
