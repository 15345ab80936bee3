// Which opaque objects the motion-vector loop draws again, with which material and values, and how it
// shares its items among drawing jobs.
#include "Runtime/Cameras/Renderers/BaseRenderer.h"
#include "Runtime/Cameras/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/RenderLoops/Loops/MotionVectorRenderLoop.h"
#include "Runtime/RenderLoops/Loops/RenderObjectLists.h"
#include "Runtime/RenderLoops/Tests/ForwardLoopTestScene.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"

#include <map>

namespace
{
using namespace shaderlabtest;

// Builds small scenes of render nodes and checks which of them the motion-vector loop turns into
// items, what values each item is drawn with and how items are split into jobs. SetUp makes the
// materials and a template item, AddMoving appends nodes, and Collect builds the object lists and
// then the items. The template has to be complete before Collect, because items take their values
// from it. Draws leave strings in the shared log and property sheets on the recording device,
// which are compared by position, so the order in which nodes are added matters.
class MotionVectorLoop : public ForwardLoopTestScene
{
protected:
    void SetUp() override
    {
        ForwardLoopTestScene::SetUp();
        // The motion pass is first here but second in the own-pass shader, so an item's passIndex
        // of 0 or 1 tells which of the two shaders it draws with.
        motionShader = MakeShader({MakeSubShader({LightModePass("MotionVectors"), MakePass(), MakePass()})});
        motionMaterial = MakeMaterial(motionShader);
        plainMaterial = MakeMaterial(MakeShader({MakeSubShader({LightModePass("ForwardBase")})}));
        m_OwnPassShader =
            MakeShader({MakeSubShader({LightModePass("ForwardBase"), LightModePass("MotionVectors")})});
        ownPassMaterial = MakeMaterial(m_OwnPassShader);
        // Works out light mode and flags of the hand-built motion passes before any case collects
        // items.
        for (ShaderLab::Pass* pass : {PassOf(motionShader, 0), PassOf(ownPass(), 0), PassOf(ownPass(), 1)})
            pass->ComputeLightModeAndFlags();
        // An object without a motion pass of its own keeps these three values in its item; one
        // that has such a pass gets its own material, shader and pass instead.
        templateItem.material = motionMaterial;
        templateItem.shader = motionShader;
        templateItem.pass = PassOf(motionShader, 0);
    }

    Shader* ownPass() const { return m_OwnPassShader; }
    static ShaderLab::Pass* PassOf(Shader* shader, int index)
    {
        return shader->GetShaderLabShader()->GetSubShader(0).GetPass(index);
    }

    // A node of the material in the given motion mode, moved along x since the last frame or not.
    RenderNode& AddMoving(SharedMaterialData* material, int mode, bool moved, bool skinned = false)
    {
        RenderNode& node = AddNode({material});
        node.worldMatrix.SetIdentity();
        node.previousWorldMatrix.SetIdentity();
        if (moved)
            node.previousWorldMatrix.Get(0, 3) = 0.5f;
        // Assigned, not ORed in, so the motion mode is the only renderer flag these nodes carry.
        node.rendererFlags = uint32_t(mode) << BaseRenderer::kMotionVectorsShift;
        if (skinned)
        {
            // A node set up this way gets an item even when its two matrices are equal.
            node.flags |= kRenderNodeSkinnedMotionVectors;
            node.motionVectorDrawCallback = &DrawLastPositions;
            // Only marks that last frame's vertices exist; the recording draw never reads them.
            static SkinnedVertexBuffer s_LastFrame = {};
            node.skinnedBuffers[1] = &s_LastFrame;
        }
        return node;
    }

    // The prefix tells this draw from the ordinary one, which appears in the log as "one:" and the
    // node index.
    static void DrawLastPositions(const RenderNodeQueue&, int nodeIndex, uint32_t, int)
    {
        Log().push_back("last:" + std::to_string(nodeIndex));
    }

    // The loop over the state's opaque list with its items collected.
    MotionVectorRenderLoop* Collect()
    {
        // Has to come first, since the loop takes its objects from the list this fills.
        BuildRenderObjectLists(state, cullResults);
        // The caller owns the returned loop and gives it back with ReleaseAsyncCommandArg.
        MotionVectorRenderLoop* loop = PLIMO_NEW(MotionVectorRenderLoop, kMemTempJobAlloc)();
        loop->context = &state;
        loop->objects = state.opaqueObjects;
        CollectMotionVectorItems(*loop, templateItem);
        return loop;
    }

    Shader* motionShader = nullptr;
    SharedMaterialData* motionMaterial = nullptr;
    SharedMaterialData* plainMaterial = nullptr;
    SharedMaterialData* ownPassMaterial = nullptr;
    MotionVectorItem templateItem;

private:
    Shader* m_OwnPassShader = nullptr;
};

// A missing property reads as -1, which equals none of the expected values (0, 1 and -0.001), so
// its absence fails the comparison instead of passing as zero.
float SheetFloat(const ShaderPropertySheet& sheet, const char* name)
{
    const int offset = sheet.FindFloatValueOffset(FastPropertyName::IDFromString(name));
    return offset < 0 ? -1.0f : *sheet.GetValueAt<float>(offset);
}
} // namespace

TEST_F(MotionVectorLoop, OnlyObjectsThatMoveOrAskForTheirOwnMotionGetAnItem)
{
    struct Case
    {
        const char* what;
        int mode;
        bool moved;
        bool skinned;
        bool ownPass;
        bool expected;
    };
    // Nodes are added in this order, so a row's position is also its node index. The modes are 0
    // for camera motion only, 1 for per-object and 2 for forced no motion; mode 0 rules out an
    // item even for a node that moved or has its own pass.
    const Case cases[] = {
        {"camera motion only, moved", 0, true, false, false, false},
        {"camera motion only, own pass", 0, false, false, true, false},
        {"per-object, still", 1, false, false, false, false},
        {"per-object, moved", 1, true, false, false, true},
        {"force no motion, still", 2, false, false, false, true},
        {"skinned with last positions, still", 1, false, true, false, true},
        {"own motion pass, still", 1, false, false, true, true},
    };
    for (const Case& c : cases)
        AddMoving(c.ownPass ? ownPassMaterial : plainMaterial, c.mode, c.moved, c.skinned);
    // Within the tolerance a matrix counts as unchanged.
    AddMoving(plainMaterial, 1, false).previousWorldMatrix.Get(1, 3) = 0.000005f;

    MotionVectorRenderLoop* loop = Collect();
    // An item names a place in the loop's object list, not a node, so the lookup goes through that
    // object to its node index. The pointers lead into loop->items and are good only until the
    // loop is released.
    std::map<uint32_t, const MotionVectorItem*> byNode;
    for (const MotionVectorItem& item : loop->items)
        byNode[loop->objects[item.objectIndex].nodeIndex] = &item;
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(byNode.count(uint32_t(i)) != 0, cases[i].expected) << cases[i].what;
    EXPECT_EQ(byNode.count(uint32_t(std::size(cases))), 0u) << "moved by less than 0.00001";

    // Rows 3 and 6 of the table: the node that moved and the still one with its own motion pass.
    const MotionVectorItem& moved = *byNode.at(3);
    EXPECT_EQ(moved.material, motionMaterial);
    EXPECT_EQ(moved.shader, motionShader);
    EXPECT_EQ(moved.passIndex, 0);
    EXPECT_FLOAT_EQ(moved.previousWorld.Get(0, 3), 0.5f) << "the node's previous world matrix";
    const MotionVectorItem& own = *byNode.at(6);
    EXPECT_EQ(own.material, ownPassMaterial) << "the object's own material";
    EXPECT_EQ(own.shader, ownPass());
    EXPECT_EQ(own.pass, PassOf(ownPass(), 1));
    EXPECT_EQ(own.passIndex, 1);
    CurrentGfxDevice().ReleaseAsyncCommandArg(loop);
}

// Each item is drawn alone with its node's values; skinned nodes through their last-positions draw.
TEST_F(MotionVectorLoop, ItemsDrawWithTheirMotionValues)
{
    AddMoving(plainMaterial, 1, true);
    AddMoving(plainMaterial, 2, false);
    AddMoving(plainMaterial, 1, false, true);
    // A skinned node in its first frame: drawn the same way, with nothing of last frame to read.
    AddMoving(plainMaterial, 1, false, true).skinnedBuffers[1] = nullptr;
    // Set before Collect so that the items carry it; the 0.25 is looked for again in each copied
    // sheet.
    templateItem.previousViewProjection.SetIdentity();
    templateItem.previousViewProjection.Get(0, 3) = 0.25f;
    MotionVectorRenderLoop* loop = Collect();
    ASSERT_EQ(loop->items.size(), 4u);
    DrawRecordingDevice& device = static_cast<DrawRecordingDevice&>(CurrentGfxDevice());
    // Drops sheets copied earlier, so that sheet i belongs to draw i.
    device.copiedSheets.clear();
    RunMotionVectorJobs(*loop, JobDoneFence());
    CurrentGfxDevice().ReleaseAsyncCommandArg(loop);

    // Four items are far below the 128 minimum of a job, so one job draws them all and the log
    // keeps the node order.
    EXPECT_EQ(Log(), (std::vector<std::string>{"one:0", "one:1", "last:2", "last:3"}));
    ASSERT_EQ(device.copiedSheets.size(), 4u);
    const float forced[] = {0, 1, 0, 0};
    // Only node 2 has last frame's buffer; node 3 is skinned too but had its buffer cleared, so it
    // must report 0.
    const float lastPositions[] = {0, 0, 1, 0};
    for (size_t i = 0; i < 4; ++i)
    {
        const ShaderPropertySheet& sheet = device.copiedSheets[i];
        EXPECT_EQ(SheetFloat(sheet, "_ForceNoMotion"), forced[i]) << i;
        EXPECT_EQ(SheetFloat(sheet, "_HasLastPositionData"), lastPositions[i]) << i;
        EXPECT_FLOAT_EQ(SheetFloat(sheet, "_MotionVectorDepthBias"), -0.001f) << i;
        const int previousVP = sheet.FindMatrixValueOffset(FastPropertyName::IDFromString("_PreviousVP"));
        ASSERT_GE(previousVP, 0) << i;
        EXPECT_FLOAT_EQ(sheet.GetValueAt<Matrix4x4f>(previousVP)->Get(0, 3), 0.25f) << i;
    }
    // The one reference left is the scene's own.
    EXPECT_EQ(state.refCount.load(), 1) << "every job gave its reference back";
}

// The expected sizes fit the larger of 128 and items / workers + 1, with zero workers counted as
// one: 1000 over 3 gives 333 + 1 = 334. The job count is the items divided by that size, rounded
// up, and at least 1.
TEST(MotionVectorJobs, ItemsAreSharedByTheWorkersInJobsOfAtLeast128)
{
    struct Case
    {
        uint32_t items;
        uint32_t workers;
        uint32_t itemsPerJob;
        uint32_t jobs;
    };
    const Case cases[] = {
        {300, 3, 128, 3},   // 128, 128 and 44
        {0, 3, 128, 1},     // nothing to draw still runs one job
        {0, 0, 128, 1},     // as without workers
        {1000, 3, 334, 3},  // 334, 334 and 332
        {1000, 0, 1001, 1}, // without workers all in one
        {129, 1, 130, 1},   // one worker, just past the minimum
    };
    for (const Case& c : cases)
    {
        const MotionVectorJobSplit split = SplitMotionVectorItems(c.items, c.workers);
        EXPECT_EQ(split.itemsPerJob, c.itemsPerJob) << c.items << " over " << c.workers;
        EXPECT_EQ(split.jobCount, c.jobs) << c.items << " over " << c.workers;
    }
}
