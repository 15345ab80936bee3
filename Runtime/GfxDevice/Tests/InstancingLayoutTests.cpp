/*
 * Builds instancing layouts from hand-made stage parameters and checks what they decide: how many
 * instances fit, which values vary per instance and which property sheets are compatible.
 * StageProgram fills a GpuProgramParameters, a table of six stage pointers hands it to Build, and
 * the finished layout then answers FindProperty and IsSheetCompatible or gives
 * CreateInstancingSheet its arrays. Build has to come first, since the others read its result. The
 * last test stands apart: it checks the cached support flag, the renderer pools and the built-in
 * names, and restores the shared graphics caps.
 */
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Memory/MemoryPool.h"
#include "Runtime/GfxDevice/GpuPrograms/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Instancing/InstancingLayout.h"
#include "Runtime/GfxDevice/Instancing/InstancingPropertyNames.h"
#include "Runtime/GfxDevice/Instancing/InstancingSupport.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
int32_t NameId(const char* name)
{
    return FastPropertyName::IDFromString(name);
}

// A stage program with one instancing buffer of the given arrays, and ordinary values.
struct StageProgram
{
    struct Array
    {
        const char* name;
        int arraySize;
        // 1 float, 4 vector, 16 matrix.
        int components;
    };
    // The buffer index passed with a parameter decides where it lives: 0 is the instancing buffer,
    // 1 the ordinary one and -1 neither. Globals and ordinary buffer values get array size 0, so
    // they count as single values.
    StageProgram(const std::vector<Array>& arrays, const std::vector<const char*>& globals,
                 const std::vector<const char*>& ordinaryBuffer = {})
    {
        auto& buffers = params.GetConstantBuffers();
        buffers.resize_initialized(2);
        buffers[0].name = NameId("PlimoInstancing_Props");
        buffers[0].kind = ConstantBuffer::kInstancing;
        buffers[1].name = NameId("PerMaterial");
        int offset = 0;
        for (const Array& a : arrays)
        {
            if (a.components == 16)
                params.AddMatrixParam(a.name, offset, a.arraySize, 0, 4, 4, 0, ValueParameter::kMatrix,
                                      nullptr);
            else
                params.AddValueParam(a.name, offset, a.arraySize, 0, a.components, 0, nullptr);
            // A fixed step, the size of one 4x4 float matrix, whatever the array length; the tests
            // check kinds and sizes, not these offsets.
            offset += 64;
        }
        for (const char* name : globals)
            params.AddValueParam(name, 0, 0, 0, 4, -1, nullptr);
        for (const char* name : ordinaryBuffer)
            params.AddValueParam(name, 0, 0, 0, 1, 1, nullptr);
    }
    // Tests pass its address to Build, so the StageProgram has to outlive that call.
    GpuProgramParameters params;
};

TEST(InstancingLayout, BuildsFromTheInstancingBuffersOfEveryStage)
{
    StageProgram vertex({{"_Color", 500, 4}, {"plimo_ObjectToWorldArray", 500, 16}, {"_Gloss", 500, 1}},
                        {"_MainTex_ST", "_Gloss"});
    // The fragment stage reads _Color again, a shorter array, a built-in and an ordinary value that the
    // vertex stage reads as an array.
    StageProgram fragment({{"_Color", 250, 4}, {"plimo_LODFadeArray", 250, 1}, {"_Extra", 0, 4}}, {"_Tint"},
                          {"_Color"});
    // Indexed by stage, with the vertex stage at 1 and the fragment stage at 2; a null entry means
    // the pass has no such program.
    const GpuProgramParameters* stages[6] = {nullptr, &vertex.params, &fragment.params,
                                             nullptr, nullptr,        nullptr};
    InstancingLayout layout;
    layout.Build(stages);

    // The shortest sized array sets the limit: 250 in the fragment stage, not 500. _Extra has size
    // 0 and does not pull it down to 0.
    EXPECT_EQ(250u, layout.maxInstances);
    EXPECT_EQ((1u << kInstancingObjectToWorld) | (1u << kInstancingLODFade), layout.builtinMask);
    // _Color (vector) and _Gloss (float), plus two built-ins.
    EXPECT_EQ(4u, layout.arrayCount);
    // _Color takes 16, _Gloss 4, the object-to-world matrix 64 and the fade 4, which is 88 bytes
    // in all; _Color is counted once although both stages read it.
    EXPECT_EQ(16u + 4u + 64u + 4u, layout.bytesPerInstance);

    // _Color and _Gloss are each read both as an array and as an ordinary value, and the array
    // wins.
    struct Expected
    {
        const char* name;
        int kind;
    } expected[] = {{"_Color", InstancingLayout::kVectorArray},
                    {"_Gloss", InstancingLayout::kFloatArray},
                    {"_MainTex_ST", InstancingLayout::kValue},
                    {"_Tint", InstancingLayout::kValue}};
    ASSERT_EQ(4u, layout.properties.size());
    // Strictly rising ids also prove that no name is listed twice.
    for (size_t i = 1; i < layout.properties.size(); ++i)
        EXPECT_LT(layout.properties[i - 1].name, layout.properties[i].name);
    for (const Expected& e : expected)
    {
        SCOPED_TRACE(e.name);
        const InstancingLayout::Property* property = layout.FindProperty(NameId(e.name));
        ASSERT_NE(nullptr, property);
        EXPECT_EQ(e.kind, property->kind);
    }
    EXPECT_EQ(nullptr, layout.FindProperty(NameId("_Extra")));

    // Any non-null address will do: it is only there for Clear to reset and is not read as a
    // sheet.
    layout.fallbackSheet = reinterpret_cast<const ShaderPropertySheet*>(&layout);
    layout.Clear();
    EXPECT_EQ(0u, layout.maxInstances);
    EXPECT_EQ(0u, layout.builtinMask);
    EXPECT_EQ(nullptr, layout.fallbackSheet);
    EXPECT_TRUE(layout.properties.empty());
    EXPECT_EQ(0u, layout.bytesPerInstance);
}

// An instancing buffer alone is not enough. With array size 0 there is no limit to take, so the
// layout stays empty and even the ordinary value _Tint is not kept.
TEST(InstancingLayout, APassWithoutSizedArraysDoesNotInstance)
{
    StageProgram vertex({{"_Color", 0, 4}}, {"_Tint"});
    const GpuProgramParameters* stages[6] = {nullptr, &vertex.params, nullptr, nullptr, nullptr, nullptr};
    InstancingLayout layout;
    layout.Build(stages);
    EXPECT_EQ(0u, layout.maxInstances);
    EXPECT_TRUE(layout.properties.empty());
    EXPECT_EQ(0u, layout.arrayCount);
}

// A sheet passes when it is empty, when its values match the kinds of the instancing arrays, or
// when it sets a single value the shader does not read. Arrays, textures and buffers are refused
// even under names the layout does not hold: _Unread passes as a float but not as an array of 4.
TEST(InstancingLayout, OnlySheetsOfSingleValuesOfTheArrayKindsAreCompatible)
{
    StageProgram vertex({{"_Color", 100, 4}, {"_Gloss", 100, 1}, {"_Bend", 100, 16}}, {"_Tint"});
    const GpuProgramParameters* stages[6] = {nullptr, &vertex.params, nullptr, nullptr, nullptr, nullptr};
    InstancingLayout layout;
    layout.Build(stages);

    const float vector[4] = {1, 2, 3, 4};
    Matrix4x4f matrix;
    matrix.SetIdentity();
    const struct
    {
        const char* name;
        void (*fill)(ShaderPropertySheet&, const float*, const Matrix4x4f&);
        bool compatible;
    } cases[] = {
        {"empty", [](ShaderPropertySheet&, const float*, const Matrix4x4f&) {}, true},
        {"arrays' kinds",
         [](ShaderPropertySheet& s, const float* v, const Matrix4x4f& m)
         {
             s.SetVector(NameId("_Color"), v);
             s.SetFloat(NameId("_Gloss"), 0.5f);
             s.SetMatrix(NameId("_Bend"), m);
         },
         true},
        {"a name the shader does not read",
         [](ShaderPropertySheet& s, const float*, const Matrix4x4f&) { s.SetFloat(NameId("_Unread"), 1.0f); },
         true},
        {"a vector where the shader has a float array",
         [](ShaderPropertySheet& s, const float* v, const Matrix4x4f&) { s.SetVector(NameId("_Gloss"), v); },
         false},
        {"a value the shader reads as an ordinary value",
         [](ShaderPropertySheet& s, const float* v, const Matrix4x4f&) { s.SetVector(NameId("_Tint"), v); },
         false},
        {"a 4-element array",
         [](ShaderPropertySheet& s, const float*, const Matrix4x4f&)
         { s.SetArray(NameId("_Unread"), ShaderPropertySheet::kVector, nullptr, 4); },
         false},
        {"a texture",
         [](ShaderPropertySheet& s, const float*, const Matrix4x4f&)
         { s.SetTextureByID(NameId("_MainTex"), 5, 2, 0); },
         false},
        {"a buffer",
         [](ShaderPropertySheet& s, const float*, const Matrix4x4f&) { s.SetBuffer(NameId("_Data"), 3); },
         false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts empty for each case, so the result depends on that case's fill alone.
        ShaderPropertySheet sheet;
        c.fill(sheet, vector, matrix);
        EXPECT_EQ(c.compatible, layout.IsSheetCompatible(sheet));
    }
}

TEST(InstancingLayout, InstancingSheetsHoldOneArrayPerInstanceValue)
{
    StageProgram vertex({{"_Gloss", 100, 1},
                         {"_Color", 100, 4},
                         {"plimo_WorldToObjectArray", 100, 16},
                         {"plimo_ObjectToWorldArray", 100, 16},
                         {"plimo_SpriteFlipArray", 100, 4}},
                        {"_Tint"});
    const GpuProgramParameters* stages[6] = {nullptr, &vertex.params, nullptr, nullptr, nullptr, nullptr};
    InstancingLayout layout;
    layout.Build(stages);
    // Arrays are sized for the 7 instances asked for, not for the 100 the shader could take.
    ShaderPropertySheet* sheet = CreateInstancingSheet(layout, 7);
    EXPECT_EQ(1, sheet->GetRefCount());
    EXPECT_EQ(kMemTempJobAlloc, sheet->GetMemoryLabel());
    // _Gloss, _Color and three built-ins; _Tint is shared by the instances and gets no array.
    EXPECT_EQ(5, sheet->GetPropertyCount());
    // One instance takes 4 + 16 + 16 + 64 + 64 = 164 bytes, so 7 take 1,148.
    EXPECT_EQ(size_t(7) * layout.bytesPerInstance, sheet->GetValueSize());
    const struct
    {
        const char* name;
        ShaderPropertySheet::PropertyKind kind;
    } arrays[] = {{"_Gloss", ShaderPropertySheet::kFloat},
                  {"_Color", ShaderPropertySheet::kVector},
                  {"plimo_SpriteFlipArray", ShaderPropertySheet::kVector},
                  {"plimo_ObjectToWorldArray", ShaderPropertySheet::kMatrix},
                  {"plimo_WorldToObjectArray", ShaderPropertySheet::kMatrix}};
    for (const auto& a : arrays)
    {
        SCOPED_TRACE(a.name);
        const int index = sheet->FindPropertyIndex(NameId(a.name), a.kind);
        ASSERT_GE(index, 0);
        EXPECT_EQ(7, sheet->GetArraySize(index));
    }
    // The world-to-object array directly follows the object-to-world one, so both fill in one pass.
    const int o2w =
        sheet->FindPropertyIndex(NameId("plimo_ObjectToWorldArray"), ShaderPropertySheet::kMatrix);
    // The stage lists the world-to-object array first, so this order comes from the sheet's
    // creation and not from the shader. The loop above has already shown that the object-to-world
    // array exists, so o2w is a valid index.
    EXPECT_EQ(NameId("plimo_WorldToObjectArray"), sheet->GetName(o2w + 1));
    EXPECT_EQ(-1, sheet->FindPropertyIndex(NameId("_Tint"), ShaderPropertySheet::kVector));
    // The sheet was created with a single reference, which the caller owns and gives up here.
    sheet->Release();
}

TEST(InstancingSupport, TheFlagFollowsTheCapabilitiesAndThePoolsExist)
{
    const GraphicsCaps saved = GetGraphicsCaps();
    for (const bool supported : {true, false})
    {
        GetGraphicsCaps().shaderCapsFlags =
            supported ? kShaderCapsBase | kShaderCapsInstancing : kShaderCapsBase;
        // The flag is worked out here from the caps and then kept, so the caps have to be set
        // before this call.
        CacheInstancingSupport();
        EXPECT_EQ(supported, IsInstancingSupported());
    }
    GetGraphicsCaps() = saved;

    for (MemoryPool* pool :
         {GetInstancedMeshIntermediateRendererPool(), GetIndirectMeshIntermediateRendererPool()})
    {
        ASSERT_NE(nullptr, pool);
        EXPECT_EQ(360, pool->GetBubbleSize());
        EXPECT_EQ(0, pool->GetBlockSize() % 4096);
        // Room for 64 renderers: 64 times 360 is 23,040. As the size must also be a multiple of
        // 4096, a block has at least 24,576 bytes.
        EXPECT_GE(pool->GetBlockSize(), 23040);
        void* renderer = pool->Allocate();
        EXPECT_NE(nullptr, renderer);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(renderer) % 16);
        pool->Deallocate(renderer);
    }
    const InstancingPropertyNames& names = GetInstancingPropertyNames();
    EXPECT_EQ(NameId("plimo_BaseInstanceID"), names.baseInstanceID.index);
    // Without this check the line above would also pass if both ids were -1.
    EXPECT_NE(-1, names.baseInstanceID.index);
    EXPECT_EQ(kInstancingSpriteColor, FindInstancingBuiltin(NameId("plimo_SpriteRendererColorArray")));
    EXPECT_EQ(-1, FindInstancingBuiltin(NameId("_Color")));
}
} // namespace
