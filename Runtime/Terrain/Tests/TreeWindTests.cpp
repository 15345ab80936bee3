/*
 * Checks tree wind from the noise function up to the shader properties. Wind sources register in a
 * shared list; the registry sums them, flags the models that trees ask for, advances those on each
 * update and hands their phases to per-tree records, from which the property sheets are filled.
 * The order within a frame matters: trees ask for their wind first, then UpdateWinds moves time
 * on, then phases are accumulated and written. Times and response lengths are chosen so that the
 * blends can be followed by hand.
 */
#include "Runtime/Core/Math/NoisePermutation.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Terrain/Wind/Noise2D.h"
#include "Runtime/Terrain/Wind/TreeWindRegistry.h"
#include "Runtime/Terrain/Wind/WindSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

namespace
{
TEST(Noise2D, MatchesTheReferenceNoiseOnThePlane)
{
    // A set drops duplicates, so one repeated entry would bring the size below 256.
    std::set<int> seen(kNoisePermutation, kNoisePermutation + 256);
    EXPECT_EQ(seen.size(), 256u) << "the table must be a permutation of 0..255";

    // Computed once with the published reference implementation at z = 0.
    struct Case
    {
        float x, y;
        double expected;
    };
    // The two rows with opposite signs share a result because the noise works on absolute values.
    // 300.75 falls in cell 300 - 256 = 44. At whole coordinates such as (2, 3) gradient noise is
    // exactly zero.
    const Case cases[] = {
        {0.5f, 0.5f, -0.25},
        {3.625f, 1.25f, 0.4079514742},
        {-3.625f, -1.25f, 0.4079514742}, // taken at (|x|, |y|)
        {12.25f, 300.75f, 0.1393575668}, // the cell wraps at 256
        {0.125f, 0.875f, -0.0140457153},
        {700.5f, 2.25f, -0.1594238281},
        {2.0f, 3.0f, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Noise2D(c.x, c.y), c.expected, 2e-6) << c.x << ", " << c.y;
    // A NaN coordinate has to end as a plain 0, or it would spread through whatever the noise is
    // added to.
    EXPECT_EQ(Noise2D(NAN, 1.0f), 0.0f);
}

WindModel MakeModel()
{
    // Defaults are loaded first because the tests then overwrite single parameters; loading them
    // afterwards would undo those changes.
    WindModel model;
    model.SetDefaults();
    return model;
}

void SetCurve(WindModel& model, int first, std::initializer_list<float> points)
{
    // A curve is a run of neighbouring floats in the parameter array. Nothing checks the length
    // here: callers pass ten points, and a longer list would run on into the parameters that
    // follow.
    int i = 0;
    for (float p : points)
        model.parameters.words[first + i++] = p;
}

TEST(WindModel, CurvesAreSampledByStrengthWithTheEndsHeld)
{
    WindModel model = MakeModel();
    // The points are 10 + index, so a sample reads directly as 10 + s, where s = 9 × strength.
    // Strength 0.5 gives s = 4.5 and 14.5; strength 1.7 gives s = 15.3, past the last point, and
    // is held at 19.
    SetCurve(model, WindParameters::kGlobalCurve, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19});
    struct Case
    {
        float strength;
        float expected;
    };
    const Case cases[] = {
        {-0.2f, 10.0f},                 // s = -1.8: below point 0
        {-0.05f, 9.55f},                // s = -0.45 truncates to 0 and still blends the first two
        {0.5f, 14.5f},                  // half of point 4 and half of point 5
        {0.1f, 10.9f},   {1.0f, 19.0f}, // point 9 alone
        {1.7f, 19.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(model.parameters.SampleCurve(WindParameters::kGlobalCurve, c.strength), c.expected, 1e-4f)
            << c.strength;
}

TEST(WindModel, TargetsAreReachedAlongSmoothBlends)
{
    WindModel model = MakeModel();
    // A blend lasts response × (0.5 + 0.5 × change). The change is the difference in strength, or
    // for a direction the angle as a share of a half turn, so a right angle counts as 0.5.
    model.parameters.words[WindParameters::kStrengthResponse] = 2.0f;
    model.parameters.words[WindParameters::kDirectionResponse] = 2.0f;
    // Constant phase speed 3 on channel 0.
    SetCurve(model, WindParameters::kPhaseSpeedCurves, {3, 3, 3, 3, 3, 3, 3, 3, 3, 3});

    // The first advance just sets the clock. If the time since 0 counted, the phase would jump to
    // 10 × 3 = 30.
    model.Advance(10.0);
    EXPECT_EQ(model.phases[0], 0.0f) << "the first advance has dt 0";
    EXPECT_EQ(model.phaseDeltas[0], 0.0f);

    model.SetTarget(Vector3f(0, 0, 1), 1.0f);
    // Strength: over 2 * (0.5 + 0.5 * 1) = 2 s; direction (a right angle): over 2 * 0.75 = 1.5 s.
    EXPECT_DOUBLE_EQ(model.strengthChangeEnd, 12.0);
    EXPECT_DOUBLE_EQ(model.directionChangeEnd, 11.5);

    // 0.75 s into both blends. For the strength u = 0.75 / 2, so w = 0.140625 × 2.25 = 0.31640625.
    // The direction is at 0.75 / 1.5, halfway between +x and +z.
    model.Advance(10.75);
    // u = 0.375, w = u²(3 - 2u).
    EXPECT_NEAR(model.currentStrength, 0.31640625f, 1e-6f);
    // Halfway in time is s = 0.5: the middle direction.
    EXPECT_NEAR(model.currentDirection.x, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(model.currentDirection.z, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(model.phases[0], 0.75f * 3.0f, 1e-5f);
    EXPECT_TRUE(model.IsChanging());

    // Past both ends, 11.5 and 12, so the targets are held without overshoot. The phase keeps
    // running, to about (13 - 10) × 3 = 9.
    model.Advance(13.0);
    EXPECT_FLOAT_EQ(model.currentStrength, 1.0f);
    EXPECT_NEAR(model.currentDirection.z, 1.0f, 1e-6f);
    EXPECT_FALSE(model.IsChanging());
    const Vector4f vector = model.outputs[WindModel::kWindVector];
    EXPECT_NEAR(vector.z, 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(vector.w, 1.0f);
    EXPECT_FLOAT_EQ(model.outputs[WindModel::kWindGlobal].z, 1.0f / 50.0f);
    EXPECT_FLOAT_EQ(model.outputs[WindModel::kWindGlobal].x, model.phases[0]);
}

TEST(WindModel, AZeroResponseTimeJumpsToTheTarget)
{
    WindModel model = MakeModel();
    // With no response time the blend has no length. The second advance is made at the same time
    // as the first, so the jump must work with dt 0 and without dividing by the blend's length.
    model.parameters.words[WindParameters::kStrengthResponse] = 0.0f;
    model.parameters.words[WindParameters::kDirectionResponse] = 0.0f;
    model.Advance(1.0);
    model.SetTarget(Vector3f(0, 0, -1), 0.8f);
    model.Advance(1.0);
    EXPECT_FLOAT_EQ(model.currentStrength, 0.8f);
    EXPECT_NEAR(model.currentDirection.z, -1.0f, 1e-6f);
}

TEST(WindModel, GustsComeFromOneSharedGenerator)
{
    const auto gusty = []
    {
        WindModel model = MakeModel();
        model.gustsEnabled = 1;
        model.parameters.words[WindParameters::kGustFrequency] = 1000.0f; // starts whenever it may
        return model;
    };
    const auto run = [&](bool aFirst)
    {
        // The generator is shared by all models and outlives a run, so it is reset before each
        // one; otherwise the second run would continue the first run's sequence.
        ResetWindRandom();
        WindModel a = gusty(), b = gusty();
        std::vector<float> gusts;
        for (int frame = 0; frame < 4; ++frame)
        {
            const double now = 0.1 * frame;
            // Just the order of the two advances changes, while the recorded gusts are those of a
            // in both cases. Going second, a draws later numbers from the shared sequence and gets
            // different gusts.
            WindModel& first = aFirst ? a : b;
            WindModel& second = aFirst ? b : a;
            first.Advance(now);
            second.Advance(now);
            gusts.push_back(a.gustStrength);
        }
        return std::make_pair(gusts, a.gustRiseEnd);
    };
    const auto once = run(true);
    EXPECT_EQ(once, run(true)) << "seeded with 0 on first use: the same order gives the same gusts";
    EXPECT_GT(once.first.back(), 0.0f);
    EXPECT_LE(once.first.back(), 1.0f);
    EXPECT_NE(once, run(false));
    ResetWindRandom();
}

// A registry of its own per test, with sources on game objects.
class TreeWindTest : public testing::Test
{
protected:
    // Sources leave the shared list before their owners are destroyed, because each source points
    // at its owner. Some tests have already removed a source themselves, so removing it a second
    // time must do no harm.
    void TearDown() override
    {
        for (auto& source : m_Sources)
            RemoveWindSource(*source);
        for (GameObject* owner : m_Owners)
            DestroyGameObjectHierarchy(*owner);
    }

    WindSource& AddSource(int32_t mode, const Vector3f& position, const Quaternionf& rotation, float main)
    {
        GameObject* owner = static_cast<GameObject*>(
            Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
        owner->ResetDefaults();
        Transform* transform = static_cast<Transform*>(
            Object::CreateObjectOfType(Transform::GetClassTypeRecord(), 0, kMemBaseObject));
        transform->ResetDefaults();
        owner->AddComponentInternal(transform);
        transform->SetPosition(position);
        transform->SetRotation(rotation);
        m_Owners.push_back(owner);
        // Each source is allocated on its own so that its address stays valid while the vector
        // grows: the shared list and the returned reference both depend on it.
        m_Sources.push_back(std::make_unique<WindSource>());
        WindSource& source = *m_Sources.back();
        source.owner = owner;
        source.mode = mode;
        source.mainStrength = main;
        AddWindSource(source);
        return source;
    }

    // Without rotation a directional source blows along +z.
    static Quaternionf Identity() { return Quaternionf(0, 0, 0, 1); }

    TreeWindRegistry m_Registry;
    std::vector<std::unique_ptr<WindSource>> m_Sources;
    std::vector<GameObject*> m_Owners;
};

TEST_F(TreeWindTest, TheGlobalSumIsComputedOncePerUpdate)
{
    // The global wind is direction × strength, here (0, 0, 1) × 2. The position of a directional
    // source does not enter into it.
    WindSource& source = AddSource(WindSource::kDirectional, Vector3f(5, 5, 5), Identity(), 2.0f);
    AddSource(WindSource::kSpherical, Vector3f(0, 0, 0), Identity(), 7.0f); // not part of the global wind
    EXPECT_EQ(m_Registry.GlobalWind(), Vector3f(0, 0, 2));

    source.mainStrength = 3.0f;
    EXPECT_EQ(m_Registry.GlobalWind(), Vector3f(0, 0, 2)) << "cached until the wind time moves";

    // Both models are registered with a flag byte owned by the test. The registry reads the byte
    // to decide whether to advance the model, and clears it afterwards.
    WindModel flagged = MakeModel(), idle = MakeModel();
    flagged.parameters.words[WindParameters::kStrengthResponse] = 0.0f;
    uint8_t flaggedNeeds = 1, idleNeeds = 0;
    m_Registry.AddGlobalWind(&flagged, &flaggedNeeds);
    m_Registry.AddGlobalWind(&idle, &idleNeeds);
    // Still uses the cached sum of 2, although the source is at 3 by now. Moving the time then
    // drops the cache, so the next query sums the sources again and finds 3.
    m_Registry.UpdateWinds(1.0f);
    // Advanced towards the cached sum of this frame.
    EXPECT_EQ(flaggedNeeds, 0);
    EXPECT_FLOAT_EQ(flagged.targetStrength, 2.0f);
    EXPECT_EQ(flagged.targetDirection, Vector3f(0, 0, 1));
    EXPECT_DOUBLE_EQ(flagged.lastUpdateTime, 1.0);
    // Not asked for: only its clock moves, so its next dt spans one frame.
    EXPECT_DOUBLE_EQ(idle.lastUpdateTime, 1.0);
    EXPECT_EQ(idle.targetStrength, 0.0f);

    EXPECT_EQ(m_Registry.GlobalWind(), Vector3f(0, 0, 3));
}

TEST_F(TreeWindTest, LocalBlocksAreMadeKeptAndReleased)
{
    WindModel asset = MakeModel();
    // With no response time a local block reaches its target in a single update, which keeps the
    // test to one step per stage.
    asset.parameters.words[WindParameters::kStrengthResponse] = 0.0f;
    WindSource& sphere = AddSource(WindSource::kSpherical, Vector3f(0, 0, 0), Identity(), 1.0f);
    sphere.radius = 10.0f;

    WindBoundsKey outside;
    outside.center = Vector3f(50, 0, 0);
    LocalWindBlock* outsideSlot = nullptr;
    EXPECT_EQ(m_Registry.GetLocalWind(outside, outsideSlot, asset), nullptr)
        << "no global entry and no local wind: nothing moves the tree";
    EXPECT_EQ(outsideSlot, nullptr);

    WindBoundsKey inside;
    inside.center = Vector3f(3, 0, 0);
    inside.extents = Vector3f(1, 2, 1);
    LocalWindBlock* slot = nullptr;
    // The tree's box lies within the sphere's radius of 10, so the tree gets a block of its own.
    // The slot belongs to the caller, who passes the same one on each request so that the registry
    // can find the block again.
    WindModel* model = m_Registry.GetLocalWind(inside, slot, asset);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(model, &slot->model);
    EXPECT_EQ(m_Registry.GetLocalBlockCount(), 1u);
    EXPECT_EQ(slot->updateThisFrame, 1);
    // Blown from the source towards the tree's upper middle (3, 1, 0).
    EXPECT_NEAR(model->targetDirection.x, 3.0f / std::sqrt(10.0f), 1e-6f);
    EXPECT_NEAR(model->targetDirection.y, 1.0f / std::sqrt(10.0f), 1e-6f);
    EXPECT_FLOAT_EQ(model->targetStrength, 1.0f);

    m_Registry.UpdateWinds(1.0f);
    EXPECT_EQ(slot->updateThisFrame, 0);
    EXPECT_FLOAT_EQ(slot->model.currentStrength, 1.0f);
    // Remembered so that the next request can be shown to reuse the block and not make a second
    // one.
    LocalWindBlock* kept = slot;
    EXPECT_EQ(m_Registry.GetLocalWind(inside, slot, asset), &kept->model);
    EXPECT_EQ(slot, kept);

    // The source goes: the block eases to the global wind (at once here) and is given back.
    RemoveWindSource(sphere);
    m_Registry.UpdateWinds(2.0f);
    // The request itself notices that the block is no longer needed, releases it and clears the
    // slot. From here on kept holds an old address and must not be followed.
    EXPECT_EQ(m_Registry.GetLocalWind(inside, slot, asset), nullptr);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(m_Registry.GetLocalBlockCount(), 0u);
}

TEST_F(TreeWindTest, ACalmGlobalModelIsEasedToRestAndThenTreatedAsAbsent)
{
    WindModel asset = MakeModel();
    asset.parameters.words[WindParameters::kStrengthResponse] = 0.5f;
    asset.targetStrength = 0.6f;
    asset.Advance(0.0); // at rest at 0.6 from time 0
    uint8_t needsUpdate = 0;
    // The registry keeps both addresses: a request for wind sets needsUpdate, and an update
    // advances asset itself.
    m_Registry.AddGlobalWind(&asset, &needsUpdate);
    WindBoundsKey key;
    LocalWindBlock* slot = nullptr;

    float now = 0;
    int frames = 0;
    // The condition does the asking: each call flags the model, and null ends the loop once it has
    // come to rest. Easing from 0.6 to 0 takes 0.5 × (0.5 + 0.5 × 0.6) = 0.4 s, a handful of
    // frames of 0.1 s. The cap of 100 keeps a model that does not settle from looping forever.
    while (m_Registry.GetLocalWind(key, slot, asset) != nullptr)
    {
        ASSERT_EQ(needsUpdate, 1) << "a model trees ask for is flagged while it still moves";
        ASSERT_LT(++frames, 100);
        now += 0.1f;
        m_Registry.UpdateWinds(now);
        EXPECT_EQ(asset.targetStrength, 0.0f) << "no sources: eased towards strength 0";
    }
    EXPECT_GT(frames, 1);
    EXPECT_EQ(needsUpdate, 0);
    EXPECT_EQ(slot, nullptr);

    TreeWindRecord record;
    // A stale phase, there to show that a calm tree's record is cleared and not just left alone.
    record.phases[0] = 4;
    EXPECT_EQ(m_Registry.AccumulateTreePhases(record, slot, key, asset), nullptr);
    EXPECT_EQ(record.phases[0], 0.0f) << "the record is zeroed";
    ShaderPropertySheet sheet(GetWindLayoutSheet(kWindLayoutFull), kMemTerrain);
    WriteWindProperties(sheet, kWindLayoutFull, nullptr, record);
    const int enabled =
        sheet.FindPropertyIndex(FastPropertyName::IDFromString("_WindEnabled"), ShaderPropertySheet::kFloat);
    ASSERT_GE(enabled, 0);
    EXPECT_EQ(sheet.GetFloat(enabled), 0.0f);
    m_Registry.RemoveGlobalWind(&asset);
}

TEST_F(TreeWindTest, TreePhasesRestartAndThenAccumulateOncePerUpdate)
{
    WindModel asset = MakeModel();
    SetCurve(asset, WindParameters::kPhaseSpeedCurves, {2, 2, 2, 2, 2, 2, 2, 2, 2, 2});
    AddSource(WindSource::kDirectional, Vector3f(0, 0, 0), Identity(), 0.5f); // not calm
    uint8_t needsUpdate = 0;
    m_Registry.AddGlobalWind(&asset, &needsUpdate);
    WindBoundsKey key;
    LocalWindBlock* slot = nullptr;
    TreeWindRecord record;

    // The first update only starts the clock. The second covers 0.5 s at speed 2, which leaves the
    // model's phase at 1. The wind is requested before each update because a model nobody asks for
    // does not advance.
    for (float now : {1.0f, 1.5f})
    {
        m_Registry.GetLocalWind(key, slot, asset);
        m_Registry.UpdateWinds(now);
    }
    EXPECT_FLOAT_EQ(asset.phases[0], 1.0f);

    // 99 stands for phases left over from before. With restart set they must be replaced by the
    // model's own; added to, they would give 99 or more.
    record.restart = 1;
    record.phases[0] = 99;
    ASSERT_EQ(m_Registry.AccumulateTreePhases(record, slot, key, asset), &asset);
    EXPECT_FLOAT_EQ(record.phases[0], 1.0f) << "restarted from the model's phases";
    EXPECT_EQ(record.restart, 0);
    EXPECT_FLOAT_EQ(record.time, 1.5f);

    // The accumulate call above is the sole request before this update, so it has to flag the
    // model just as GetLocalWind does. One second at speed 2 then adds 2.
    m_Registry.UpdateWinds(2.5f);
    m_Registry.AccumulateTreePhases(record, slot, key, asset);
    // The record stores the time it was last moved to, so a second call at the same time adds
    // nothing. Without that, trees seen by two cameras would sway twice as fast.
    m_Registry.AccumulateTreePhases(record, slot, key, asset); // a second camera in the same frame
    EXPECT_FLOAT_EQ(record.phases[0], 1.0f + 2.0f) << "one frame's delta, added once";
    m_Registry.RemoveGlobalWind(&asset);
}

float VectorAt(const ShaderPropertySheet& sheet, const char* name, int component)
{
    const int index =
        sheet.FindPropertyIndex(FastPropertyName::IDFromString(name), ShaderPropertySheet::kVector);
    if (index < 0)
        return NAN;
    // Component 0 to 3 picks x, y, z or w, counted in memory from x. Callers must stay within that
    // range.
    const Vector4f v = sheet.GetVector(index);
    return (&v.x)[component];
}

TEST_F(TreeWindTest, WindPropertiesCarryTheRecordsPhasesAndSkipAZeroSheet)
{
    WindModel model = MakeModel();
    // Each value tells where it came from: hundreds give the component and the rest the output, so
    // 314 is w of output 14. The record's phases are negative, which sets them apart: -6 is phase
    // 5.
    for (int i = 0; i < WindModel::kOutputCount; ++i)
        model.outputs[i] = Vector4f(float(i), 100.0f + i, 200.0f + i, 300.0f + i);
    TreeWindRecord record;
    for (int k = 0; k < WindModel::kChannelCount; ++k)
        record.phases[k] = -1.0f - k;

    ShaderPropertySheet full(GetWindLayoutSheet(kWindLayoutFull), kMemTerrain);
    WriteWindProperties(full, kWindLayoutFull, &model, record);
    EXPECT_EQ(full.GetPropertyCount(), 16);
    // The record's phases take the place of the model's own values in certain components, since
    // each tree runs on its own phase. Components without a phase, such as y here, come straight
    // from the outputs.
    EXPECT_EQ(VectorAt(full, "_ST_WindGlobal", 0), -1.0f);
    EXPECT_EQ(VectorAt(full, "_ST_WindGlobal", 1), 101.0f);
    EXPECT_EQ(VectorAt(full, "_ST_WindBranch", 0), -2.0f);
    EXPECT_EQ(VectorAt(full, "_ST_WindBranch", 2), -3.0f);
    EXPECT_EQ(VectorAt(full, "_ST_WindLeaf1Twitch", 2), -6.0f);
    EXPECT_EQ(VectorAt(full, "_ST_WindLeaf2Twitch", 2), -9.0f);
    EXPECT_EQ(VectorAt(full, "_ST_WindFrondRipple", 0), -10.0f);
    EXPECT_EQ(VectorAt(full, "_ST_WindFrondRipple", 3), 314.0f);
    EXPECT_NE(full.GetHash(), GetWindLayoutHash(kWindLayoutFull));

    ShaderPropertySheet billboard(GetWindLayoutSheet(kWindLayoutBillboard), kMemTerrain);
    WriteWindProperties(billboard, kWindLayoutBillboard, &model, record);
    EXPECT_EQ(billboard.GetPropertyCount(), 4);
    // Neither the record's -1 nor the output's own 1 appears: the phase component is set to 0.
    EXPECT_EQ(VectorAt(billboard, "_ST_WindGlobal", 0), 0.0f) << "billboards take no phase";
    EXPECT_EQ(VectorAt(billboard, "_ST_WindBranchAdherences", 2), 206.0f);

    // Back to no wind: zeros, and the zero layout's hash again.
    WriteWindProperties(full, kWindLayoutFull, nullptr, record);
    EXPECT_EQ(VectorAt(full, "_ST_WindFrondRipple", 3), 0.0f);
    EXPECT_EQ(full.GetHash(), GetWindLayoutHash(kWindLayoutFull));

    // A sheet that already has the zero hash is not written at all.
    full.SetVector(FastPropertyName::IDFromString("_ST_WindVector"), Vector4f(5, 5, 5, 5));
    WriteWindProperties(full, kWindLayoutFull, nullptr, record);
    EXPECT_EQ(VectorAt(full, "_ST_WindVector", 0), 5.0f);
}

TEST_F(TreeWindTest, SimpleWindPulsesAndFallsOffInSpheres)
{
    WindSource& directional = AddSource(WindSource::kDirectional, Vector3f(0, 0, 0), Identity(), 2.0f);
    directional.turbulence = 0.5f;
    directional.pulseMagnitude = 0.5f;
    directional.pulseFrequency = 1.0f;
    WindBoundsKey tree;
    tree.center = Vector3f(0, 0, 0);
    tree.extents = Vector3f(1, 2, 1);

    // t = 0 at the origin: all three cosines are 1.
    const float pulse0 = 0.5f * (3.0f * 0.333f) + 1.0f;
    Vector4f w = SumSimpleWind(tree, 0.0f);
    EXPECT_NEAR(w.z, 2.0f * pulse0, 1e-5f);
    EXPECT_NEAR(w.w, 0.5f * pulse0, 1e-5f);
    // One second later the angle is π.
    const float pi = 3.14159265f;
    // The three cosines run at different speeds: -1, about 0.383 and about 0.988. Their sum of
    // 0.370 gives a pulse of about 1.062.
    const float pulse1 =
        0.5f * ((std::cos(pi) + std::cos(0.375f * pi) + std::cos(0.05f * pi)) * 0.333f) + 1.0f;
    EXPECT_NEAR(SumSimpleWind(tree, 1.0f).z, 2.0f * pulse1, 1e-5f);
    // The sum covers all registered sources, so this one has to go before the sphere is measured
    // alone.
    RemoveWindSource(directional);

    // Placed at height 1, level with the tree's upper middle (centre 0 plus half of extent 2), so
    // the wind has no vertical part.
    WindSource& sphere = AddSource(WindSource::kSpherical, Vector3f(0, 1, 0), Identity(), 1.0f);
    sphere.radius = 10.0f;
    sphere.turbulence = 0;
    sphere.pulseMagnitude = 0;
    tree.center = Vector3f(5, 0, 0);
    // Distance to the box (4..6, -2..2, -1..1) is 4: falloff 1 - 16/100; blown towards (5, 1, 0).
    w = SumSimpleWind(tree, 0.0f);
    EXPECT_NEAR(w.x, 0.84f, 1e-5f);
    EXPECT_NEAR(w.y, 0.0f, 1e-6f);
    // The box now starts at x = 11, so the distance is 11 and the falloff formula would give 1 -
    // 121 / 100 = -0.21. It must be cut to 0, or the sphere would pull trees towards itself.
    tree.center = Vector3f(12, 0, 0);
    w = SumSimpleWind(tree, 0.0f);
    EXPECT_EQ(w.x, 0.0f) << "beyond its radius a sphere adds nothing";
}
} // namespace
