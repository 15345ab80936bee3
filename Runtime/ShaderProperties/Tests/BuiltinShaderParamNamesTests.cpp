/*
 * Checks the look-ups between built-in shader parameter names and their table indices, in both
 * directions. Names go through four find functions, one for per-draw matrices and one each for
 * vectors, matrices and textures, and the same name can have a different index in two of them. The
 * tests then check array sizes, the way back from index to name, and the answers after a clean-up.
 * The expected indices are written out as numbers, so moving a table entry breaks them.
 */
#include "Runtime/ShaderProperties/BuiltinShaderParamNames.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

namespace
{
typedef bool (*FindFunction)(const char*, int*);
typedef const char* (*NameFunction)(int);

// One expected hit: looking up name with find must succeed and report index.
struct Lookup
{
    const char* name;
    FindFunction find;
    int index;
};

TEST(BuiltinShaderParamNames, NamesAliasesAndArrayNamesResolveToTheirIndex)
{
    // Array elements sit in a row from the array's first index, and the older spellings follow the
    // same rule: glstate_light2_spotDirection is 16 + 2 = 18 and plimo_World2Shadow3 is 6 + 3 = 9.
    // The bare array name gives the first element.
    const Lookup cases[] = {
        {"plimo_ObjectToWorld", FindBuiltinPerDrawMatrixParam, 0},
        {"_Object2World", FindBuiltinPerDrawMatrixParam, 0},
        {"_World2Object", FindBuiltinPerDrawMatrixParam, 1},
        {"plimo_MatrixVP", FindBuiltinPerDrawMatrixParam, 5},
        {"glstate_matrix_projection", FindBuiltinPerDrawMatrixParam, 4},
        {"plimo_LightColor", FindBuiltinVectorParam, 0},
        {"plimo_LightColor0", FindBuiltinVectorParam, 0},
        {"plimo_LightPosition", FindBuiltinVectorParam, 8},
        {"plimo_SpotDirection", FindBuiltinVectorParam, 16},
        {"plimo_LightAtten", FindBuiltinVectorParam, 24},
        {"_ShadowOffsets", FindBuiltinVectorParam, 47},
        {"plimo_ShadowSplitSpheres", FindBuiltinVectorParam, 55},
        {"plimo_CameraWorldClipPlanes", FindBuiltinVectorParam, 87},
        {"glstate_light2_spotDirection", FindBuiltinVectorParam, 18},
        {"glstate_light3_diffuse", FindBuiltinVectorParam, 3},
        {"glstate_light1_position", FindBuiltinVectorParam, 9},
        {"glstate_light3_attenuation", FindBuiltinVectorParam, 27},
        {"plimo_LightIndicesOffsetAndCount", FindBuiltinVectorParam, 113},
        {"plimo_WorldToShadow", FindBuiltinMatrixParam, 6},
        {"_World2Shadow", FindBuiltinMatrixParam, 6},
        {"_World2Shadow0", FindBuiltinMatrixParam, 6},
        {"plimo_World2Shadow", FindBuiltinMatrixParam, 6},
        {"plimo_World2Shadow3", FindBuiltinMatrixParam, 9},
        {"_World2Shadow2", FindBuiltinMatrixParam, 8},
        {"_WorldToCamera", FindBuiltinMatrixParam, 4},
        {"_CameraToWorld", FindBuiltinMatrixParam, 5},
        {"_GUIClipTextureMatrix", FindBuiltinMatrixParam, 14},
        {"_LightMatrix0", FindBuiltinMatrixParam, 15},
        {"_Projector", FindBuiltinMatrixParam, 11},
        {"_ProjectorDistance", FindBuiltinMatrixParam, 12},
        {"_ProjectorClip", FindBuiltinMatrixParam, 13},
        {"plimo_ProbeVolumeWorldToObject", FindBuiltinMatrixParam, 18},
        {"white", FindBuiltinTexParam, 0},
        {"greyscaleRamp", FindBuiltinTexParam, 6},
        {"plimo_ProbeVolumeSH", FindBuiltinTexParam, 22},
    };
    for (const Lookup& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts at -1, which no table uses, so a find that returns true without writing the index
        // fails the comparison.
        int index = -1;
        EXPECT_TRUE(c.find(c.name, &index));
        EXPECT_EQ(index, c.index);
        // The index pointer is optional: a caller may ask only whether the name exists.
        EXPECT_TRUE(c.find(c.name, nullptr));
    }
}

TEST(BuiltinShaderParamNames, MissesAreCaseSensitiveAndByteExact)
{
    // Near misses: a wrong letter case, element 8 of an array that ends at 7, a trailing space and
    // the empty text. The last one is a real name, but only in the per-draw table, which the loop
    // leaves out.
    const char* misses[] = {"_object2World", "PLIMO_LIGHTCOLOR0", "plimo_LightColor8", "White", "_Time ", "",
                            "plimo_ObjectToWorld"};
    int index = 77;
    for (const char* name : misses)
    {
        SCOPED_TRACE(name);
        EXPECT_FALSE(FindBuiltinVectorParam(name, &index));
        EXPECT_FALSE(FindBuiltinMatrixParam(name, &index));
        EXPECT_FALSE(FindBuiltinTexParam(name, &index));
    }
    // A miss leaves the caller's index alone, so 77 survives all the failed look-ups above.
    EXPECT_EQ(index, 77);
    EXPECT_FALSE(FindBuiltinPerDrawMatrixParam("_Time", &index));
    EXPECT_FALSE(FindBuiltinVectorParam(nullptr, &index));
}

TEST(BuiltinShaderParamNames, ArraySizesSitAtTheFirstIndexOnly)
{
    // The first index of an array carries its whole length, an inner element or a plain vector
    // counts as 1, and an index outside the table gives 0. The light colours fill 0 to 7, hence
    // {0, 8} but {7, 1}.
    const struct
    {
        int index;
        int size;
    } vectors[] = {{0, 8}, {1, 1}, {7, 1}, {8, 8}, {16, 8}, {24, 8}, {32, 1}, {47, 4}, {48, 1}, {55, 4}, {87, 6},
                   {88, 1}, {113, 1}, {114, 0}, {-1, 0}};
    for (const auto& c : vectors)
        EXPECT_EQ(GetBuiltinVectorArraySize(c.index), c.size) << c.index;
    const struct
    {
        int index;
        int size;
    } matrices[] = {{0, 1}, {5, 1}, {6, 4}, {7, 1}, {18, 1}, {19, 0}};
    for (const auto& c : matrices)
        EXPECT_EQ(GetBuiltinMatrixArraySize(c.index), c.size) << c.index;
}

// Every primary name resolves to its own index, and the reverse look-up gives it back; past the end of
// each table the name is "<noninit>".
TEST(BuiltinShaderParamNames, EveryIndexRoundTripsThroughItsName)
{
    const struct
    {
        FindFunction find;
        NameFunction name;
        int count;
    } tables[] = {{FindBuiltinVectorParam, GetBuiltinVectorParamName, kBuiltinVectorParamCount},
                  {FindBuiltinMatrixParam, GetBuiltinMatrixParamName, kBuiltinMatrixParamCount},
                  {FindBuiltinTexParam, GetBuiltinTexParamName, kBuiltinTexParamCount}};
    for (const auto& table : tables)
    {
        // Holds copies of the names, so two indices sharing one text are caught even if the
        // pointers differ.
        std::set<std::string> seen;
        for (int i = 0; i < table.count; ++i)
        {
            const char* name = table.name(i);
            int index = -1;
            EXPECT_TRUE(table.find(name, &index)) << name;
            EXPECT_EQ(index, i) << name;
            EXPECT_TRUE(seen.insert(name).second) << name;
        }
        EXPECT_STREQ(table.name(table.count), "<noninit>");
        EXPECT_STREQ(table.name(-1), "<noninit>");
    }
    // The loop compares the tables only with themselves; these fixed pairs also catch a shift that
    // moves names and indices together.
    EXPECT_STREQ(GetBuiltinTexParamName(23), "<noninit>");
    EXPECT_STREQ(GetBuiltinVectorParamName(113), "plimo_LightIndicesOffsetAndCount");
    EXPECT_STREQ(GetBuiltinVectorParamName(38), "_ProjectionParams");
    EXPECT_STREQ(GetBuiltinMatrixParamName(3), "plimo_MatrixVP");
}

TEST(BuiltinShaderParamNames, CleanupAndRebuildGiveTheSameAnswers)
{
    // Initialising twice must do no harm, and the look-ups below must still answer after the
    // clean-up with no further call to initialise.
    InitBuiltinShaderParamNames();
    InitBuiltinShaderParamNames();
    CleanupBuiltinShaderParamNames();
    int index = -1;
    EXPECT_TRUE(FindBuiltinVectorParam("_Time", &index));
    EXPECT_EQ(index, 73);
    EXPECT_EQ(GetBuiltinVectorArraySize(0), 8);
}
} // namespace
