/*
 * Turns the shader names of engine-set values into small indices through four separate tables:
 * per-draw matrices, vectors, matrices and textures. A name's position in its constant array is
 * its index; aliases and array names are extra entries that point at those same positions.
 * InitBuiltinShaderParamNames sorts everything into one heap block and publishes it through an
 * atomic pointer. Lookups read that block without a lock, building it first if needed, while
 * index-to-name queries read the constant arrays directly. Cleanup frees the block, so it must not
 * overlap with a lookup.
 */
#include "Runtime/ShaderProperties/BuiltinShaderParamNames.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Mutex.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace
{
// Indices are local to a table: plimo_MatrixV is 2 here but 1 in kMatrixNames, and
// glstate_matrix_projection is 4 here but 0 there.
const char* const kPerDrawMatrixNames[kBuiltinPerDrawMatrixParamCount] = {
    "plimo_ObjectToWorld", "plimo_WorldToObject",       "plimo_MatrixV",
    "plimo_MatrixInvV",    "glstate_matrix_projection", "plimo_MatrixVP",
};

// The order is the index assignment. Inserting or moving a name shifts those after it, and the
// numbers in kVectorAliases and kVectorArrays must follow. The array has a fixed length, so a name
// removed without lowering the count leaves a null pointer at the end, which the sort would pass
// to strcmp.
const char* const kVectorNames[kBuiltinVectorParamCount] = {
    "plimo_LightColor0",
    "plimo_LightColor1",
    "plimo_LightColor2",
    "plimo_LightColor3",
    "plimo_LightColor4",
    "plimo_LightColor5",
    "plimo_LightColor6",
    "plimo_LightColor7",
    "plimo_LightPosition0",
    "plimo_LightPosition1",
    "plimo_LightPosition2",
    "plimo_LightPosition3",
    "plimo_LightPosition4",
    "plimo_LightPosition5",
    "plimo_LightPosition6",
    "plimo_LightPosition7",
    "plimo_SpotDirection0",
    "plimo_SpotDirection1",
    "plimo_SpotDirection2",
    "plimo_SpotDirection3",
    "plimo_SpotDirection4",
    "plimo_SpotDirection5",
    "plimo_SpotDirection6",
    "plimo_SpotDirection7",
    "plimo_LightAtten0",
    "plimo_LightAtten1",
    "plimo_LightAtten2",
    "plimo_LightAtten3",
    "plimo_LightAtten4",
    "plimo_LightAtten5",
    "plimo_LightAtten6",
    "plimo_LightAtten7",
    "plimo_VertexLightParams",
    "glstate_lightmodel_ambient",
    "_WorldSpaceLightPos0",
    "_LightColor0",
    "_WorldSpaceCameraPos",
    "plimo_WorldTransformParams",
    "_ProjectionParams",
    "_ScreenParams",
    "_ZBufferParams",
    "plimo_OrthoParams",
    "_LightPositionRange",
    "plimo_Ambient",
    "plimo_LightmapFade",
    "plimo_OcclusionMaskSelector",
    "plimo_ProbesOcclusion",
    "_ShadowOffsets0",
    "_ShadowOffsets1",
    "_ShadowOffsets2",
    "_ShadowOffsets3",
    "_LightShadowData",
    "plimo_LightShadowBias",
    "_LightSplitsNear",
    "_LightSplitsFar",
    "plimo_ShadowSplitSpheres0",
    "plimo_ShadowSplitSpheres1",
    "plimo_ShadowSplitSpheres2",
    "plimo_ShadowSplitSpheres3",
    "plimo_ShadowSplitSqRadii",
    "plimo_ShadowCascadeScales",
    "plimo_ShadowFadeCenterAndType",
    "plimo_ShadowColor",
    "plimo_LODFade",
    "plimo_LightmapST",
    "plimo_DynamicLightmapST",
    "plimo_SHAr",
    "plimo_SHAg",
    "plimo_SHAb",
    "plimo_SHBr",
    "plimo_SHBg",
    "plimo_SHBb",
    "plimo_SHC",
    "_Time",
    "_SinTime",
    "_CosTime",
    "_PiTime",
    "plimo_DeltaTime",
    "plimo_4LightPosX0",
    "plimo_4LightPosY0",
    "plimo_4LightPosZ0",
    "plimo_4LightAtten0",
    "plimo_FogStart",
    "plimo_FogEnd",
    "plimo_FogDensity",
    "plimo_FogColor",
    "plimo_FogParams",
    "plimo_CameraWorldClipPlanes0",
    "plimo_CameraWorldClipPlanes1",
    "plimo_CameraWorldClipPlanes2",
    "plimo_CameraWorldClipPlanes3",
    "plimo_CameraWorldClipPlanes4",
    "plimo_CameraWorldClipPlanes5",
    "plimo_AmbientSky",
    "plimo_AmbientEquator",
    "plimo_AmbientGround",
    "plimo_IndirectSpecColor",
    "plimo_SpecCube0_HDR",
    "plimo_SpecCube0_BoxMax",
    "plimo_SpecCube0_BoxMin",
    "plimo_SpecCube0_ProbePosition",
    "plimo_SpecCube1_HDR",
    "plimo_SpecCube1_BoxMax",
    "plimo_SpecCube1_BoxMin",
    "plimo_SpecCube1_ProbePosition",
    "plimo_BillboardNormal",
    "plimo_BillboardTangent",
    "plimo_BillboardCameraParams",
    "plimo_ProbeVolumeMin",
    "plimo_ProbeVolumeSizeInv",
    "plimo_ProbeVolumeParams",
    "plimo_StereoEyeIndex",
    "plimo_StereoScaleOffset",
    "plimo_LightIndicesOffsetAndCount",
};

// Position is the index here too; kMatrixAliases and kMatrixArrays refer to these positions by
// number, for example 6 to 9 for the four shadow matrices.
const char* const kMatrixNames[kBuiltinMatrixParamCount] = {
    "glstate_matrix_projection",
    "plimo_MatrixV",
    "plimo_MatrixInvV",
    "plimo_MatrixVP",
    "plimo_WorldToCamera",
    "plimo_CameraToWorld",
    "plimo_WorldToShadow0",
    "plimo_WorldToShadow1",
    "plimo_WorldToShadow2",
    "plimo_WorldToShadow3",
    "plimo_LightmapMatrix",
    "plimo_Projector",
    "plimo_ProjectorDistance",
    "plimo_ProjectorClip",
    "plimo_GUIClipTextureMatrix",
    "plimo_WorldToLight",
    "plimo_CameraProjection",
    "plimo_CameraInvProjection",
    "plimo_ProbeVolumeWorldToObject",
};

// This table has no aliases, so the two spellings gray and grey are entries of their own, with
// indices 3 and 4.
const char* const kTexNames[kBuiltinTexParamCount] = {
    "white",
    "black",
    "red",
    "gray",
    "grey",
    "grayscaleRamp",
    "greyscaleRamp",
    "bump",
    "blackCube",
    "lightmap",
    "plimo_Lightmap",
    "plimo_LightmapInd",
    "plimo_ShadowMask",
    "plimo_DynamicLightmap",
    "plimo_DynamicDirectionality",
    "plimo_DynamicNormal",
    "_DitherMaskLOD",
    "_DitherMaskLOD2D",
    "plimo_RandomRotation16",
    "plimo_NHxRoughness",
    "plimo_SpecCube0",
    "plimo_SpecCube1",
    "plimo_ProbeVolumeSH",
};

struct NameIndex
{
    const char* name;
    int32_t index;
};

// A name for a run of consecutive base entries: count elements starting at firstIndex, which must
// all lie inside the base table.
struct ArrayName
{
    const char* name;
    int16_t count;
    int32_t firstIndex;
};

const NameIndex kPerDrawMatrixAliases[] = {{"_Object2World", 0}, {"_World2Object", 1}};

// Second names for existing entries, each carrying the index of its base name. The glstate lights
// cover the first four of the eight light slots: glstate_light1_position gives 9, the same as
// plimo_LightPosition1.
const NameIndex kVectorAliases[] = {
    {"glstate_light0_diffuse", 0},        {"glstate_light1_diffuse", 1},
    {"glstate_light2_diffuse", 2},        {"glstate_light3_diffuse", 3},
    {"glstate_light0_position", 8},       {"glstate_light1_position", 9},
    {"glstate_light2_position", 10},      {"glstate_light3_position", 11},
    {"glstate_light0_attenuation", 24},   {"glstate_light1_attenuation", 25},
    {"glstate_light2_attenuation", 26},   {"glstate_light3_attenuation", 27},
    {"glstate_light0_spotDirection", 16}, {"glstate_light1_spotDirection", 17},
    {"glstate_light2_spotDirection", 18}, {"glstate_light3_spotDirection", 19},
};

// The fields are name, element count and first index. plimo_CameraWorldClipPlanes has 6 elements
// from 87, so it covers plimo_CameraWorldClipPlanes0 at 87 to plimo_CameraWorldClipPlanes5 at 92.
const ArrayName kVectorArrays[] = {
    {"plimo_LightColor", 8, 0},          {"plimo_LightPosition", 8, 8},       {"plimo_SpotDirection", 8, 16},
    {"plimo_LightAtten", 8, 24},         {"_ShadowOffsets", 4, 47},           {"plimo_ShadowSplitSpheres", 4, 55},
    {"plimo_CameraWorldClipPlanes", 6, 87},
};

const NameIndex kMatrixAliases[] = {
    {"_World2Shadow", 6},       {"_World2Shadow0", 6},       {"_World2Shadow1", 7},
    {"_World2Shadow2", 8},      {"_World2Shadow3", 9},       {"plimo_World2Shadow", 6},
    {"plimo_World2Shadow0", 6}, {"plimo_World2Shadow1", 7},  {"plimo_World2Shadow2", 8},
    {"plimo_World2Shadow3", 9}, {"_WorldToCamera", 4},       {"_CameraToWorld", 5},
    {"_GUIClipTextureMatrix", 14}, {"_LightMatrix0", 15},    {"_Projector", 11},
    {"_ProjectorDistance", 12}, {"_ProjectorClip", 13},
};

const ArrayName kMatrixArrays[] = {{"plimo_WorldToShadow", 4, 6}};

// Takes the length from the array type at compile time, so that it can be part of a SortedNames
// capacity and adding an alias enlarges its table without further edits.
template <size_t N>
constexpr size_t CountOf(const NameIndex (&)[N])
{
    return N;
}
template <size_t N>
constexpr size_t CountOf(const ArrayName (&)[N])
{
    return N;
}

// One sorted table: base names, then aliases, then array names, searched by strcmp.
template <size_t Capacity>
struct SortedNames
{
    NameIndex entries[Capacity];
    int count = 0;

    // Has no bounds check: Capacity must be the exact or a larger sum of what BuildTable adds.
    // Only the pointer is stored, so the name has to outlive the table, as the string literals
    // here do.
    void Add(const char* name, int32_t index) { entries[count++] = {name, index}; }
    // Find depends on this order, so Sort must run after the last Add and both must compare with
    // strcmp. Names must be unique within a table: std::sort does not keep equal names in the
    // order they were added, so which index a duplicate would give is not defined.
    void Sort()
    {
        std::sort(entries, entries + count,
                  [](const NameIndex& a, const NameIndex& b) { return std::strcmp(a.name, b.name) < 0; });
    }
    // A miss or a null name returns false and leaves outIndex untouched.
    bool Find(const char* name, int* outIndex) const
    {
        if (name == nullptr)
            return false;
        const NameIndex* end = entries + count;
        const NameIndex* found = std::lower_bound(
            entries, end, name, [](const NameIndex& e, const char* key) { return std::strcmp(e.name, key) < 0; });
        // lower_bound gives the first name that is not smaller than the key, which need not be
        // equal: looking up plimo_Ambien lands on plimo_Ambient and has to be rejected here.
        if (found == end || std::strcmp(found->name, name) != 0)
            return false;
        if (outIndex != nullptr)
            *outIndex = found->index;
        return true;
    }
};

// Each capacity adds up exactly the lists that InitBuiltinShaderParamNames passes for that table;
// a further list needs its CountOf added here as well.
struct BuiltinTables
{
    SortedNames<kBuiltinPerDrawMatrixParamCount + CountOf(kPerDrawMatrixAliases)> perDrawMatrices;
    SortedNames<kBuiltinVectorParamCount + CountOf(kVectorAliases) + CountOf(kVectorArrays)> vectors;
    SortedNames<kBuiltinMatrixParamCount + CountOf(kMatrixAliases) + CountOf(kMatrixArrays)> matrices;
    SortedNames<kBuiltinTexParamCount> textures;
    int16_t vectorArraySizes[kBuiltinVectorParamCount];
    int16_t matrixArraySizes[kBuiltinMatrixParamCount];
};

// Base names with index = position, then aliases, then array names (which also set the element count
// at their first index), then sorted.
template <size_t Capacity>
void BuildTable(SortedNames<Capacity>& table, const char* const* names, int baseCount, const NameIndex* aliases,
                size_t aliasCount, const ArrayName* arrays, size_t arrayCount, int16_t* arraySizes)
{
    for (int i = 0; i < baseCount; ++i)
    {
        table.Add(names[i], i);
        if (arraySizes != nullptr)
            arraySizes[i] = 1;
    }
    for (size_t i = 0; i < aliasCount; ++i)
        table.Add(aliases[i].name, aliases[i].index);
    for (size_t i = 0; i < arrayCount; ++i)
    {
        table.Add(arrays[i].name, arrays[i].firstIndex);
        // Must come after the base loop, which sets each size to 1. For _ShadowOffsets this writes
        // 4 at index 47, while 48 to 50 keep 1. The size belongs to the index and not to the name,
        // so _ShadowOffsets0, also index 47, reports 4 as well.
        arraySizes[arrays[i].firstIndex] = arrays[i].count;
    }
    table.Sort();
}

// Null until the tables are complete. The release store that publishes them pairs with the acquire
// load in Tables, so a thread that sees the pointer also sees the finished contents.
std::atomic<BuiltinTables*> g_Tables{nullptr};

// A function-local static, so the mutex exists even when the first lookup comes from a static
// initializer elsewhere.
Mutex& BuildMutex()
{
    static Mutex mutex;
    return mutex;
}

// Costs one atomic load once the tables exist. Several threads may find null at the same time;
// InitBuiltinShaderParamNames lets one of them build and the others wait. The reference is valid
// until CleanupBuiltinShaderParamNames runs.
const BuiltinTables& Tables()
{
    BuiltinTables* tables = g_Tables.load(std::memory_order_acquire);
    if (tables == nullptr)
    {
        InitBuiltinShaderParamNames();
        tables = g_Tables.load(std::memory_order_acquire);
    }
    return *tables;
}

const char* NameOf(const char* const* names, int count, int index)
{
    return index >= 0 && index < count ? names[index] : "<noninit>";
}
} // namespace

void InitBuiltinShaderParamNames()
{
    Mutex::AutoLock lock(BuildMutex());
    // Checked again under the lock, because another thread may have built the tables while this
    // one waited. A relaxed load is enough, as the mutex already orders it after that thread's
    // store.
    if (g_Tables.load(std::memory_order_relaxed) != nullptr)
        return;
    BuiltinTables* tables = PLIMO_NEW(BuiltinTables, kMemShader)();
    BuildTable(tables->perDrawMatrices, kPerDrawMatrixNames, kBuiltinPerDrawMatrixParamCount, kPerDrawMatrixAliases,
               CountOf(kPerDrawMatrixAliases), nullptr, 0, nullptr);
    BuildTable(tables->vectors, kVectorNames, kBuiltinVectorParamCount, kVectorAliases, CountOf(kVectorAliases),
               kVectorArrays, CountOf(kVectorArrays), tables->vectorArraySizes);
    BuildTable(tables->matrices, kMatrixNames, kBuiltinMatrixParamCount, kMatrixAliases, CountOf(kMatrixAliases),
               kMatrixArrays, CountOf(kMatrixArrays), tables->matrixArraySizes);
    BuildTable(tables->textures, kTexNames, kBuiltinTexParamCount, nullptr, 0, nullptr, 0, nullptr);
    // Published last: an earlier store would let lock-free readers search a table that is not yet
    // sorted.
    g_Tables.store(tables, std::memory_order_release);
}

// Clears the pointer in the same step that takes it, so a later lookup builds new tables instead
// of using the freed ones.
void CleanupBuiltinShaderParamNames()
{
    Mutex::AutoLock lock(BuildMutex());
    PLIMO_DELETE(g_Tables.exchange(nullptr, std::memory_order_acq_rel), kMemShader);
}

bool FindBuiltinPerDrawMatrixParam(const char* name, int* outIndex)
{
    return Tables().perDrawMatrices.Find(name, outIndex);
}

bool FindBuiltinVectorParam(const char* name, int* outIndex)
{
    return Tables().vectors.Find(name, outIndex);
}

bool FindBuiltinMatrixParam(const char* name, int* outIndex)
{
    return Tables().matrices.Find(name, outIndex);
}

bool FindBuiltinTexParam(const char* name, int* outIndex)
{
    return Tables().textures.Find(name, outIndex);
}

int GetBuiltinVectorArraySize(int index)
{
    // The range is tested before Tables is called, so an index outside it gives 0 without building
    // anything.
    return index >= 0 && index < kBuiltinVectorParamCount ? Tables().vectorArraySizes[index] : 0;
}

int GetBuiltinMatrixArraySize(int index)
{
    return index >= 0 && index < kBuiltinMatrixParamCount ? Tables().matrixArraySizes[index] : 0;
}

// Reads the constant array and not the sorted table, so it works before initialization and after
// cleanup, and the pointer it returns stays valid.
const char* GetBuiltinVectorParamName(int index)
{
    return NameOf(kVectorNames, kBuiltinVectorParamCount, index);
}

const char* GetBuiltinMatrixParamName(int index)
{
    return NameOf(kMatrixNames, kBuiltinMatrixParamCount, index);
}

const char* GetBuiltinTexParamName(int index)
{
    return NameOf(kTexNames, kBuiltinTexParamCount, index);
}
