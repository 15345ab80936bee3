/*
 * Draws queued nodes and command sheets through the instancing code on a recording device, then
 * checks the events, property sheets and draws that were recorded. MakeLayout builds the layout,
 * Nodes fills the queue and the batch items, and DrawInstancedNodes calls PrepareForTest to get
 * the buffers of a mesh. The results are read back through BaseInstance and Array, which look
 * values up in the recorded sheets. PrepareForTest is passed as a plain function, so its call
 * count and failing mesh are statics that SetUp resets before a test runs.
 */
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/Instancing/InstancingLayout.h"
#include "Runtime/GfxDevice/Instancing/InstancingPropertyNames.h"
#include "Runtime/Meshes/Rendering/MeshRenderingData.h"
#include "Runtime/RenderLoops/Instancing/InstancedNodes.h"
#include "Runtime/RenderLoops/Tests/RenderLoopsTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
int32_t NameId(const char* name)
{
    return FastPropertyName::IDFromString(name);
}

int32_t Builtin(int bit)
{
    // Built-in arrays are found by the same kind of name index as material properties, so the
    // result can be passed to Array or SetArray just like a NameId.
    return GetInstancingPropertyNames().builtins[bit].index;
}

// A layout by hand: the given per-instance arrays, the built-in bits and max instances.
InstancingLayout MakeLayout(uint32_t maxInstances, uint32_t mask,
                            std::vector<InstancingLayout::Property> arrays)
{
    InstancingLayout layout;
    layout.maxInstances = maxInstances;
    layout.builtinMask = mask;
    // The properties go in by ascending name id, whatever order the caller lists them in. Ids come
    // from IDFromString, so the order in a test's braces says nothing about the order in the
    // layout.
    std::sort(arrays.begin(), arrays.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    for (const auto& a : arrays)
    {
        layout.properties.push_back(a);
        layout.arrayCount++;
        layout.bytesPerInstance += GetInstancingElementSize(a.kind);
    }
    // Entry i is the size in bytes for built-in bit i, so this table has to follow the numbering
    // of the bits. A mask with bits 0 and 3 set adds 4 + 64 = 68 bytes per instance and two
    // arrays.
    const uint32_t sizes[5] = {4, 16, 16, 64, 64};
    for (int bit = 0; bit < 5; ++bit)
    {
        if ((mask & (1u << bit)) != 0)
        {
            // Built-ins count towards the arrays and the bytes but get no entry in properties; the
            // mask alone tells that they are present.
            layout.arrayCount++;
            layout.bytesPerInstance += sizes[bit];
        }
    }
    return layout;
}

// Prepares every node's draw with a range naming its mesh; fails for the mesh given.
int s_Prepares = 0;
// -1 matches no mesh id used in these tests, so preparing succeeds unless a test names a mesh
// here.
int s_FailingMesh = -1;
// Runs when a draw needs its mesh, so the counter shows how often the drawing code starts a new
// run. The outputs are filled even when the result is false, and the caller has to go by the
// result.
bool PrepareForTest(GfxDevice&, const RenderNode& node, uint32_t, int subMesh, MeshDrawBuffers& record,
                    DrawBuffersRange& range)
{
    ++s_Prepares;
    record = MeshDrawBuffers();
    // The mesh id is stored as the pointer value, so mesh 2 gives an index buffer of address 2. It
    // is a tag to compare and must not be dereferenced.
    record.indexBuffer = reinterpret_cast<GfxBuffer*>(uintptr_t(node.meshId));
    range = DrawBuffersRange();
    range.indexCount = 3 + uint32_t(subMesh);
    return node.meshId != s_FailingMesh;
}

class InstancedNodes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Statics outlive the fixture object, so without this reset a count or a failing mesh
        // would leak from one test into the next.
        s_Prepares = 0;
        s_FailingMesh = -1;
    }
    // Nodes of the given mesh ids, at x = their index.
    void Nodes(const std::vector<int>& meshIds)
    {
        // Appends to whatever the queue already holds. A test that wants numbering to start at
        // zero again has to empty the queue first.
        for (int id : meshIds)
        {
            RenderNode node;
            // The size is read before the push, so it equals the index this node will get. The x
            // translation then identifies the node in the recorded matrices.
            node.worldMatrix.SetTranslate(Vector3f(float(m_Queue.nodes.size()), 0.0f, 0.0f));
            node.meshId = id;
            m_Queue.nodes.push_back(node);
        }
        // The items are rebuilt for the whole queue, so they stay one per node and in node order
        // after repeated calls.
        m_Items.clear();
        for (size_t i = 0; i < m_Queue.nodes.size(); ++i)
            m_Items.push_back(BatchItem{int32_t(i), 0});
    }
    // The argument counts recorded copies, not draws. The two match for DrawInstancedNodes in
    // these tests, where one copy precedes a draw, but DrawInstancedFromSheet below records one
    // copy for two draws.
    float BaseInstance(size_t copied)
    {
        const ShaderPropertySheet& sheet = m_Device.copiedSheets[copied];
        return sheet.GetFloat(sheet.FindPropertyIndex(GetInstancingPropertyNames().baseInstanceID.index,
                                                      ShaderPropertySheet::kFloat));
    }
    // T has to be the element type of the kind, since the value is read at a raw offset. Failures
    // are EXPECTs because gtest's ASSERT macros need a function returning void, so callers check
    // for null before they read.
    template <class T>
    static const T* Array(const ShaderPropertySheet& sheet, int32_t name,
                          ShaderPropertySheet::PropertyKind kind, int expectedSize)
    {
        const int index = sheet.FindPropertyIndex(name, kind);
        EXPECT_GE(index, 0) << FastPropertyName::GetName(name);
        if (index < 0)
            return nullptr;
        EXPECT_EQ(expectedSize, sheet.GetArraySize(index)) << FastPropertyName::GetName(name);
        return sheet.GetValueAt<T>(sheet.GetValueOffset(index));
    }

    DrawRecordingDevice m_Device;
    RenderNodeQueue m_Queue;
    std::vector<BatchItem> m_Items;
};

TEST(InstancingValues, LODFadeIsQuantisedToSixteenths)
{
    const struct
    {
        // The sign is dropped and the value is cut down to a sixteenth, with 15/16 as the top:
        // 0.99 x 16 = 15.84 gives 15/16 = 0.9375, 1.0 is held at the same value, and 0.07 x 16 =
        // 1.12 gives 1/16 = 0.0625. Sixteenths are exact in binary, so plain equality works.
        float fade, expected;
    } cases[] = {{0.99f, 0.9375f}, {1.0f, 0.9375f}, {0.5f, 0.5f},
                 {-0.25f, 0.25f},  {0.0f, 0.0f},    {0.07f, 0.0625f}};
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, QuantizeLODFade(c.fade)) << c.fade;
}

TEST_F(InstancedNodes, BatchesOfMaxInstancesEachGetTheirOwnSheet)
{
    // 1200 nodes at 500 per batch make batches of 500, 500 and 200, so both full batches and a
    // partial last one are covered.
    Nodes(std::vector<int>(1200, 1));
    const InstancingLayout layout = MakeLayout(500, 1u << kInstancingObjectToWorld, {});
    DrawInstancedNodes(m_Device, layout, m_Queue, m_Items.data(), m_Items.size(), 0x3, PrepareForTest);

    // Winding is set once before the first batch. After that a batch uploads its arrays, then its
    // base instance, and only then draws.
    EXPECT_EQ((std::vector<std::string>{"winding:0", "shared", "copied", "draw", "shared", "copied", "draw",
                                        "shared", "copied", "draw"}),
              m_Device.events);
    const uint32_t counts[3] = {500, 500, 200};
    for (int b = 0; b < 3; ++b)
    {
        SCOPED_TRACE(b);
        EXPECT_EQ(counts[b], m_Device.draws[size_t(b)].ranges[0].instanceCount);
        // The base instance is the index of the draw's first instance within its own batch, plus
        // one half. The arrays restart with a batch, so it is 0.5 in all three.
        EXPECT_EQ(0.5f, BaseInstance(size_t(b)));
        const Matrix4x4f* worlds =
            Array<Matrix4x4f>(m_Device.sharedSheets[size_t(b)], Builtin(kInstancingObjectToWorld),
                              ShaderPropertySheet::kMatrix, int(counts[b]));
        ASSERT_NE(nullptr, worlds);
        // The first and last translations pin the slice of the queue: batch 1 holds nodes 500 to
        // 999 and batch 2 holds 1000 to 1199.
        EXPECT_EQ(float(500 * b), worlds[0].Get(0, 3));
        EXPECT_EQ(float(500 * b + int(counts[b]) - 1), worlds[counts[b] - 1].Get(0, 3));
    }
    // The mesh stays the same across the batch borders, so the prepared buffers are reused.
    EXPECT_EQ(1, s_Prepares);
}

TEST_F(InstancedNodes, MeshChangesSplitDrawsButNotTheBatch)
{
    // Runs are formed from neighbours only: 1, 1 | 2 | 1. The last node does not join the first
    // run although the mesh is the same, and mesh 1 is prepared a second time.
    Nodes({1, 1, 2, 1});
    const InstancingLayout layout = MakeLayout(500, 1u << kInstancingLODFade, {});
    DrawInstancedNodes(m_Device, layout, m_Queue, m_Items.data(), m_Items.size(), 0x3, PrepareForTest);
    EXPECT_EQ(1u, m_Device.sharedSheets.size());
    ASSERT_EQ(3u, m_Device.draws.size());
    const uint32_t instances[3] = {2, 1, 1};
    // The draws share one set of arrays, so the base tells where a run starts: instances 0, 2 and
    // 3, plus one half.
    const float bases[3] = {0.5f, 2.5f, 3.5f};
    for (int d = 0; d < 3; ++d)
    {
        EXPECT_EQ(instances[d], m_Device.draws[size_t(d)].ranges[0].instanceCount);
        EXPECT_EQ(bases[d], BaseInstance(size_t(d)));
    }
    EXPECT_EQ(3, s_Prepares);

    // A mesh whose draw cannot be prepared is skipped until a mesh that can.
    RenderNodeQueue().nodes.swap(m_Queue.nodes);
    // The recorder keeps adding to its list, so the three earlier draws are dropped before
    // counting again.
    m_Device.draws.clear();
    s_FailingMesh = 1;
    // Both runs of mesh 1 fail to prepare, and the single node of mesh 2 between them is still
    // drawn.
    Nodes({1, 1, 2, 1, 1});
    DrawInstancedNodes(m_Device, layout, m_Queue, m_Items.data(), m_Items.size(), 0x3, PrepareForTest);
    ASSERT_EQ(1u, m_Device.draws.size());
    EXPECT_EQ(reinterpret_cast<GfxBuffer*>(2), m_Device.draws[0].indexBuffer);
}

TEST_F(InstancedNodes, ArraysAreFilledFromNodesRendererSheetsAndTheFallback)
{
    Nodes({1, 1, 1});
    // Nodes 0 and 1 have sheets of one layout; node 2 has none.
    ShaderPropertySheet sheets[2];
    for (int i = 0; i < 2; ++i)
    {
        const float color[4] = {float(i), 0.5f, 0.25f, 1.0f};
        sheets[i].SetVector(NameId("_Color"), color);
        // Hashed after the last value is set and before the layout hash is read below, so that the
        // node carries the hash of the finished sheet.
        sheets[i].ComputeHash();
        m_Queue.nodes[size_t(i)].customProperties = &sheets[i];
        m_Queue.nodes[size_t(i)].sheetValueSize = uint32_t(sheets[i].GetValueSize());
        m_Queue.nodes[size_t(i)].sheetLayoutHash = sheets[i].GetLayoutHash();
    }
    m_Queue.nodes[0].sprite = SpriteNodeData{{0.1f, 0.2f, 0.3f, 0.4f}, 1, 0};
    m_Queue.nodes[0].lodFade = 0.99f;
    // Three different scales make the inverse checkable per axis: the y scale of 4 has to come
    // back as 0.25.
    m_Queue.nodes[1].worldMatrix.SetScale(Vector3f(2.0f, 4.0f, 8.0f));
    ShaderPropertySheet fallback;
    const float fallbackColor[4] = {9, 9, 9, 9};
    fallback.SetVector(NameId("_Color"), fallbackColor);
    fallback.SetFloat(NameId("_Gloss"), 0.75f);

    // Sets the bits from 0 up to kInstancingBuiltinCount - 1, so the built-in arrays are requested
    // together.
    const uint32_t mask = (1u << kInstancingBuiltinCount) - 1;
    InstancingLayout layout = MakeLayout(500, mask,
                                         {{NameId("_Color"), InstancingLayout::kVectorArray},
                                          {NameId("_Gloss"), InstancingLayout::kFloatArray},
                                          {NameId("_Bend"), InstancingLayout::kMatrixArray}});
    // The layout holds only the address of the fallback, which therefore has to live until the
    // draw is done.
    layout.fallbackSheet = &fallback;
    DrawInstancedNodes(m_Device, layout, m_Queue, m_Items.data(), m_Items.size(), 0x3, PrepareForTest);
    ASSERT_EQ(1u, m_Device.sharedSheets.size());
    const ShaderPropertySheet& s = m_Device.sharedSheets[0];

    const Vector4f* colors = Array<Vector4f>(s, NameId("_Color"), ShaderPropertySheet::kVector, 3);
    const float* gloss = Array<float>(s, NameId("_Gloss"), ShaderPropertySheet::kFloat, 3);
    const Matrix4x4f* bend = Array<Matrix4x4f>(s, NameId("_Bend"), ShaderPropertySheet::kMatrix, 3);
    const float* fades = Array<float>(s, Builtin(kInstancingLODFade), ShaderPropertySheet::kFloat, 3);
    const Vector4f* flips =
        Array<Vector4f>(s, Builtin(kInstancingSpriteFlip), ShaderPropertySheet::kVector, 3);
    const Vector4f* spriteColors =
        Array<Vector4f>(s, Builtin(kInstancingSpriteColor), ShaderPropertySheet::kVector, 3);
    const Matrix4x4f* inverses =
        Array<Matrix4x4f>(s, Builtin(kInstancingWorldToObject), ShaderPropertySheet::kMatrix, 3);
    // Array reports a missing property without ending the test, so this stops before a null
    // pointer is read.
    ASSERT_TRUE(colors && gloss && bend && fades && flips && spriteColors && inverses);
    // Nodes 0 and 1 take the colour from their own sheets, and node 2, which has none, takes the
    // fallback's 9.
    EXPECT_EQ(0.0f, colors[0].x);
    EXPECT_EQ(1.0f, colors[1].x);
    EXPECT_EQ(9.0f, colors[2].x);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(0.75f, gloss[i]);
    // Nobody supplies _Bend: zero matrices, not identity.
    const Matrix4x4f zero = {};
    // Looks at node 1, which does have a sheet: having one does not help when neither it nor the
    // fallback holds the property.
    EXPECT_EQ(0, std::memcmp(&zero, &bend[1], sizeof(zero)));
    EXPECT_EQ(0.9375f, fades[0]);
    // The sprite of node 0 flips x only, which gives -1 for x and 1 for y. Node 1 has no sprite
    // data set and keeps the factor 1.
    EXPECT_EQ(-1.0f, flips[0].x);
    EXPECT_EQ(1.0f, flips[0].y);
    EXPECT_EQ(0.0f, flips[0].z);
    EXPECT_EQ(1.0f, flips[1].x);
    EXPECT_EQ(0.4f, spriteColors[0].w);
    EXPECT_FLOAT_EQ(0.25f, inverses[1].Get(1, 1));
    // Node 2 stands at x = 2, so its inverse moves by -2.
    EXPECT_FLOAT_EQ(-2.0f, inverses[2].Get(0, 3));
    // The sheets live on this stack, not in references the queue may drop.
    for (int i = 0; i < 2; ++i)
        m_Queue.nodes[size_t(i)].customProperties = nullptr;
}

TEST_F(InstancedNodes, CommandSheetsAreBoundDirectlyWhenTheyCoverTheBatch)
{
    ShaderPropertySheet fallback;
    const float fallbackColor[4] = {7, 7, 7, 7};
    fallback.SetVector(NameId("_Color"), fallbackColor);
    InstancingLayout layout = MakeLayout(500, 1u << kInstancingObjectToWorld,
                                         {{NameId("_Color"), InstancingLayout::kVectorArray},
                                          {NameId("_Gloss"), InstancingLayout::kFloatArray}});
    layout.fallbackSheet = &fallback;

    ShaderPropertySheet command;
    // The matrices decide the number of instances: 700 make draws of 500 and 200. There are only
    // 600 colours, so they cover the first draw but run out within the second.
    std::vector<Matrix4x4f> matrices(700);
    for (size_t i = 0; i < matrices.size(); ++i)
        matrices[i].SetTranslate(Vector3f(float(i), 0, 0));
    std::vector<Vector4f> colors(600);
    for (size_t i = 0; i < colors.size(); ++i)
        colors[i] = Vector4f(float(i), 0, 0, 1);
    command.SetArray(Builtin(kInstancingObjectToWorld), ShaderPropertySheet::kMatrix, matrices.data(), 700);
    command.SetArray(NameId("_Color"), ShaderPropertySheet::kVector, colors.data(), 600);

    const MeshDrawBuffers record;
    const DrawBuffersRange range;
    DrawInstancedFromSheet(m_Device, layout, command, record, range, 0x3);
    // Base instance, the missing _Gloss for up to 500 instances, the sheet itself, then a copy for the rest.
    EXPECT_EQ((std::vector<std::string>{"copied", "shared", "shared", "draw", "shared", "draw"}),
              m_Device.events);
    // Sheet draws start at exactly 0, without the half that node draws add.
    EXPECT_EQ(0.5f - 0.5f, BaseInstance(0));
    const float* gloss =
        Array<float>(m_Device.sharedSheets[0], NameId("_Gloss"), ShaderPropertySheet::kFloat, 500);
    ASSERT_NE(nullptr, gloss);
    // Neither the command sheet nor the fallback holds _Gloss, so the array is filled with zeros
    // up to its last element.
    EXPECT_EQ(0.0f, gloss[499]);
    const ShaderPropertySheet& bound = m_Device.sharedSheets[1];
    // The length of 700 shows that the command's own array was bound, since an array cut for the
    // draw would have 500.
    EXPECT_EQ(700, bound.GetArraySize(bound.FindPropertyIndex(Builtin(kInstancingObjectToWorld),
                                                              ShaderPropertySheet::kMatrix)));
    ASSERT_EQ(2u, m_Device.draws.size());
    EXPECT_EQ(500u, m_Device.draws[0].ranges[0].instanceCount);
    EXPECT_EQ(200u, m_Device.draws[1].ranges[0].instanceCount);
    const ShaderPropertySheet& second = m_Device.sharedSheets[2];
    const Vector4f* copiedColors =
        Array<Vector4f>(second, NameId("_Color"), ShaderPropertySheet::kVector, 200);
    const Matrix4x4f* worlds =
        Array<Matrix4x4f>(second, Builtin(kInstancingObjectToWorld), ShaderPropertySheet::kMatrix, 200);
    ASSERT_TRUE(copiedColors && worlds);
    // The copy starts at source element 500. Colours 500 to 599 fill its first 100 entries, and
    // the other 100 take the fallback's 7.
    EXPECT_EQ(500.0f, copiedColors[0].x);
    EXPECT_EQ(599.0f, copiedColors[99].x);
    EXPECT_EQ(7.0f, copiedColors[100].x);
    EXPECT_EQ(7.0f, copiedColors[199].x);
    EXPECT_EQ(500.0f, worlds[0].Get(0, 3));
    EXPECT_EQ(699.0f, worlds[199].Get(0, 3));
}

TEST_F(InstancedNodes, SheetDrawsNeedObjectToWorldMatricesAndTakeAtMost1023)
{
    const MeshDrawBuffers record;
    const DrawBuffersRange range;
    InstancingLayout layout =
        MakeLayout(1023, (1u << kInstancingObjectToWorld) | (1u << kInstancingWorldToObject), {});
    ShaderPropertySheet none;
    DrawInstancedFromSheet(m_Device, layout, none, record, range, 0x3);
    // A sheet without object-to-world matrices gives no instance count, so nothing is drawn.
    EXPECT_TRUE(m_Device.draws.empty());

    ShaderPropertySheet full;
    // The most a sheet's array holds.
    std::vector<Matrix4x4f> matrices(1023);
    for (size_t i = 0; i < matrices.size(); ++i)
        matrices[i].SetScale(Vector3f(2.0f, 2.0f, 2.0f));
    full.SetArray(Builtin(kInstancingObjectToWorld), ShaderPropertySheet::kMatrix, matrices.data(), 1023);
    DrawInstancedFromSheet(m_Device, layout, full, record, range, 0x3);
    ASSERT_EQ(1u, m_Device.draws.size());
    EXPECT_EQ(1023u, m_Device.draws[0].ranges[0].instanceCount);
    // The sheet is bound as it is, and the inverses come in a sheet of their own.
    ASSERT_EQ(2u, m_Device.sharedSheets.size());
    const Matrix4x4f* inverses = Array<Matrix4x4f>(
        m_Device.sharedSheets[1], Builtin(kInstancingWorldToObject), ShaderPropertySheet::kMatrix, 1023);
    ASSERT_NE(nullptr, inverses);
    // Checks the last of the 1023 elements, so an inverse array filled only in part would show up;
    // a scale of 2 inverts to 0.5.
    EXPECT_FLOAT_EQ(0.5f, inverses[1022].Get(2, 2));
}
} // namespace
