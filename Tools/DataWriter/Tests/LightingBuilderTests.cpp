/*
 * Sends short JSON descriptions of lighting and level-of-detail objects through the whole round
 * trip: parsed, written to bytes in memory, opened as a serialized file and read into a live
 * engine object. A single template does that trip, and the tests differ in the class, the member
 * key and the record they hand it. The tests then compare the object's fields with the
 * description, including fields that were left out or out of range. An object that comes back
 * belongs to the test, which destroys it; a null one is either a failure or, for a value of the
 * wrong kind, the expected result.
 */
#include "Runtime/Cameras/LOD/LODGroup.h"
#include "Runtime/Lighting/Probes/LightProbeInterpolation.h"
#include "Runtime/Lighting/Probes/LightProbeVolume.h"
#include "Runtime/Lighting/Probes/LightProbes.h"
#include "Runtime/Lighting/Settings/LightmapSettings.h"
#include "Runtime/Serialization/SerializedFile/LoadedSerializedFile.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"
#include "Tools/DataWriter/DataDescription.h"
#include "Tools/DataWriter/Tests/DataWriterTestTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
// Object 9 of a one-object description, read back as the player reads it; null when the file does not
// open or lacks it.
template <class Record>
Record* ReadLightingRecord(int classID, const char* className, const char* member, const std::string& record,
                           std::string& error)
{
    RegisterDataWriterTestTypes();
    // For class 258 this gives an object with "classID": 258, "className": "LightProbes" and the
    // record under "lightProbes". The record is pasted in as it is, so it has to be valid JSON by
    // itself.
    const std::string json = "{\"objects\": [{\"localIdentifier\": 9, \"classID\": " + std::to_string(classID) +
                             ", \"className\": \"" + className + "\", \"" + member + "\": " + record + "}]}";
    DataDescription description;
    // Only parsing is handed the error string; a null from a later step comes back without a new
    // message in it.
    if (!ParseDataDescription(json, description, error))
        return nullptr;
    dynamic_array<uint8_t> bytes(kMemSerialization);
    if (!WriteDataDescription(description, bytes))
        return nullptr;
    LoadedSerializedFile* file = PLIMO_NEW(LoadedSerializedFile, kMemSerialization)(kMemSerialization);
    MemoryCacheReader* cacher = PLIMO_NEW(MemoryCacheReader, kMemSerialization)(bytes);
    Record* data = nullptr;
    if (file->OpenWithCacher(cacher, nullptr, 0, 0, -1) == kSerializedFileOpenSucceeded)
    {
        // The cast holds because the object is created from Record's own type record.
        data = static_cast<Record*>(Object::CreateObjectOfType(Record::GetClassTypeRecord(), 0, kMemBaseObject));
        bool found = false;
        // Both the return value and the found flag must agree. Otherwise the object may be only
        // partly filled, so it is destroyed here and the caller sees null instead.
        if (!file->ReadObject(9, 0, false, nullptr, &found, *data) || !found)
        {
            Object::DestroyAndFree(data);
            data = nullptr;
        }
    }
    // Reached whether or not the file opened. The object is not tied to the file's lifetime: the
    // tests go on using it after this release and free it with Object::DestroyAndFree.
    file->Release();
    return data;
}
} // namespace

// A described probe cell is walked by the engine once read; occlusion and coefficients arrive per probe.
TEST(LightingBuilderTest, DescribedLightProbesAreReadAndWalked)
{
    std::string error;
    LightProbes* probes = ReadLightingRecord<LightProbes>(
        258, "LightProbes", "lightProbes",
        "{\"m_Name\": \"Four\", \"m_Data\": {\"m_Tetrahedralization\": {\"m_Tetrahedra\": [{\"indices[0]\": 0, "
        "\"indices[1]\": 1, \"indices[2]\": 2, \"indices[3]\": 3, \"matrix\": {\"e00\": 1, \"e11\": 1, \"e22\": "
        "1}}]}, \"m_Positions\": [{\"x\": 1, \"y\": 0, \"z\": 0}, {\"x\": 0, \"y\": 1, \"z\": 0}, {\"x\": 0, "
        "\"y\": 0, \"z\": 1}, {\"x\": 0, \"y\": 0, \"z\": 0}]}, \"m_BakedCoefficients\": [{\"sh[ 0]\": 1}, {}, "
        "{}, {\"sh[26]\": 2}], \"m_BakedLightOcclusion\": [{\"m_ProbeOcclusionLightIndex\": [4, -1, -1, -1], "
        "\"m_Occlusion\": [0.5, 1, 1, 1], \"m_OcclusionMaskChannel\": [1, -1, -1, -1]}]}",
        error);
    ASSERT_NE(probes, nullptr) << error;
    EXPECT_STREQ(probes->GetName(), "Four");
    const LightProbeData& data = probes->GetRenderData();
    ASSERT_EQ(data.tetrahedra.size(), 1u);
    // The two empty entries among the coefficients still count as probes, which keeps the fourth
    // probe at index 3.
    ASSERT_EQ(data.GetBakedProbeCount(), 4u);
    EXPECT_EQ(data.bakedCoefficients[0], 1.0f);
    // The coefficients lie in one flat array, 27 to a probe, so "sh[26]" of the fourth probe is
    // element 3 * 27 + 26 = 107.
    EXPECT_EQ(data.bakedCoefficients[3 * 27 + 26], 2.0f);
    // Occlusion is described for the first probe alone, and the array keeps that length instead of
    // growing to four.
    ASSERT_EQ(data.occlusion.size(), 1u);
    EXPECT_EQ(data.occlusion[0].lightIndices[0], 4);
    EXPECT_EQ(data.occlusion[0].occlusion[0], 0.5f);
    EXPECT_EQ(data.occlusion[0].channels[0], 1);
    // The only cell is 0, so starting from 7 shows that the search replaces a cell index that does
    // not exist.
    int32_t cell = 7;
    float weights[4];
    float t = 0;
    FindTetrahedron(data, Vector3f(0.1f, 0.2f, 0.3f), cell, weights, t);
    EXPECT_EQ(cell, 0);
    // The corners are the unit points on x, y and z and then the origin, with an identity matrix.
    // The point's coordinates are therefore the first three weights, 0.1, 0.2 and 0.3, and the
    // last corner gets the rest, 1 - 0.6 = 0.4.
    EXPECT_FLOAT_EQ(weights[1], 0.2f);
    EXPECT_FLOAT_EQ(weights[3], 0.4f);
    Object::DestroyAndFree(probes);
}

// Lightmaps name their textures by file and path; mode and settings are stored as described.
TEST(LightingBuilderTest, DescribedLightmapSettingsKeepTheirReferencesAndModes)
{
    std::string error;
    LightmapSettings* settings = ReadLightingRecord<LightmapSettings>(
        157, "LightmapSettings", "lightmapSettings",
        "{\"m_Lightmaps\": [{\"m_Lightmap\": {\"fileID\": 1, \"pathID\": 630}}, {\"m_ShadowMask\": {\"fileID\": "
        "1, \"pathID\": 631}}], \"m_LightProbes\": {\"fileID\": 1, \"pathID\": 632}, \"m_LightmapsMode\": 0, "
        "\"m_GISettings\": {\"m_EnableRealtimeLightmaps\": false}, \"m_UseShadowmask\": false}",
        error);
    ASSERT_NE(settings, nullptr) << error;
    ASSERT_EQ(settings->m_Lightmaps.size(), 2u);
    // Each lightmap entry describes one of its textures. The described reference resolves to a
    // non-zero instance ID, and the one left out stays 0.
    EXPECT_NE(settings->m_Lightmaps[0].m_Lightmap.GetInstanceID(), 0);
    EXPECT_EQ(settings->m_Lightmaps[0].m_ShadowMask.GetInstanceID(), 0);
    EXPECT_NE(settings->m_Lightmaps[1].m_ShadowMask.GetInstanceID(), 0);
    EXPECT_NE(settings->m_LightProbes.GetInstanceID(), 0);
    EXPECT_EQ(settings->GetLightmapsMode(), 0);
    EXPECT_FALSE(settings->m_GISettings.m_EnableRealtimeLightmaps);
    // Not in the description: setting one member of m_GISettings leaves its neighbour at its
    // default.
    EXPECT_TRUE(settings->m_GISettings.m_EnableBakedLightmaps);
    EXPECT_FALSE(settings->m_UseShadowmask);
    Object::DestroyAndFree(settings);

    // A string where the mode's number belongs has to stop the read, and the message has to name
    // the field.
    LightmapSettings* wrong =
        ReadLightingRecord<LightmapSettings>(157, "LightmapSettings", "lightmapSettings", "{\"m_LightmapsMode\": \"one\"}", error);
    EXPECT_EQ(wrong, nullptr);
    EXPECT_NE(error.find("m_LightmapsMode"), std::string::npos) << error;
}

// A described probe volume reads back with its box, grid and refresh settings; left-out fields keep their
// defaults, a mode the engine does not know is the automatic local box, and a value of the wrong kind names
// its field.
TEST(LightingBuilderTest, DescribedProbeVolumesKeepTheirBoxAndGrid)
{
    std::string error;
    LightProbeVolume* volume = ReadLightingRecord<LightProbeVolume>(
        262, "LightProbeVolume", "lightProbeVolume",
        R"({"m_GameObject": {"fileID": 0, "pathID": 3}, "m_BoundingMode": 2, "m_ResolutionMode": 1,
            "m_RefreshMode": 1, "m_CustomResolutionX": 8, "m_CustomResolutionY": 64, "m_CustomResolutionZ": 0,
            "m_CustomSize": {"x": 2, "y": 3, "z": 4}, "m_CustomOrigin": {"x": 0, "y": 1.5, "z": 0},
            "m_SamplesOnCorners": true})",
        error);
    ASSERT_NE(volume, nullptr) << error;
    const ProbeVolume& v = volume->GetVolume();
    // The description says nothing about being enabled, so this is the default.
    EXPECT_TRUE(volume->GetEnabled());
    EXPECT_EQ(v.boundingMode, int32_t(ProbeVolume::kBoundingCustom));
    EXPECT_EQ(v.resolutionMode, 1);
    EXPECT_EQ(v.refreshMode, 1);
    // The three axes cover the limits of 1 to 32: 8 is kept, 64 comes down to 32 and 0 goes up to
    // 1.
    EXPECT_EQ(v.customResolution[0], 8);
    EXPECT_EQ(v.customResolution[1], 32) << "at most 32 cells";
    EXPECT_EQ(v.customResolution[2], 1) << "at least one cell";
    EXPECT_EQ(v.density, 1.0f) << "left out, kept";
    EXPECT_EQ(v.customSize, Vector3f(2, 3, 4));
    EXPECT_EQ(v.customOrigin, Vector3f(0, 1.5f, 0));
    EXPECT_TRUE(v.cellCorner);
    Object::DestroyAndFree(volume);

    // The variable is used again only after the first volume was destroyed, so neither object
    // leaks.
    volume = ReadLightingRecord<LightProbeVolume>(262, "LightProbeVolume", "lightProbeVolume",
                                                   R"({"m_BoundingMode": 7})", error);
    ASSERT_NE(volume, nullptr) << error;
    EXPECT_EQ(volume->GetVolume().boundingMode, int32_t(ProbeVolume::kBoundingAutomaticLocal));
    EXPECT_TRUE(std::isinf(volume->GetVolume().customSize.x)) << "not set until the first refresh";
    Object::DestroyAndFree(volume);

    // Emptied so that the field name found below can only come from this read.
    error.clear();
    LightProbeVolume* wrong = ReadLightingRecord<LightProbeVolume>(262, "LightProbeVolume", "lightProbeVolume",
                                                                   R"({"m_Density": "dense"})", error);
    EXPECT_EQ(wrong, nullptr);
    EXPECT_NE(error.find("m_Density"), std::string::npos) << error;
}

// A described level-of-detail group reads back with its settings, its levels and their renderer
// references; a value of the wrong kind names its field.
TEST(LODGroupBuilderTest, DescribedGroupsKeepTheirLevelsAndRenderers)
{
    std::string error;
    LODGroup* group = ReadLightingRecord<LODGroup>(
        205, "LODGroup", "lodGroup",
        "{\"m_GameObject\": {\"fileID\": 0, \"pathID\": 3}, \"m_LocalReferencePoint\": {\"x\": 0, \"y\": 0.5, "
        "\"z\": 0}, \"m_Size\": 2, \"m_FadeMode\": 1, \"m_AnimateCrossFading\": true, \"m_LODs\": "
        "[{\"m_ScreenRelativeHeight\": 0.6, \"m_Renderers\": [{\"fileID\": 1, \"pathID\": 640}]}, "
        "{\"m_ScreenRelativeHeight\": 0.1, \"m_FadeTransitionWidth\": 0.25, \"m_Renderers\": [{\"fileID\": 1, "
        "\"pathID\": 641}, {\"fileID\": 0, \"pathID\": 0}]}]}",
        error);
    ASSERT_NE(group, nullptr) << error;
    EXPECT_EQ(group->GetLocalReferencePoint(), Vector3f(0, 0.5f, 0));
    EXPECT_EQ(group->GetSize(), 2.0f);
    EXPECT_EQ(group->GetFadeMode(), 1);
    EXPECT_TRUE(group->GetAnimateCrossFading());
    ASSERT_EQ(group->GetLODs().size(), 2u);
    EXPECT_FLOAT_EQ(group->GetLODs()[0].m_ScreenRelativeHeight, 0.6f);
    // The first level leaves its transition width out and gets 0; the second gives 0.25.
    EXPECT_EQ(group->GetLODs()[0].m_FadeTransitionWidth, 0.0f);
    ASSERT_EQ(group->GetLODs()[0].m_Renderers.size(), 1u);
    EXPECT_NE(group->GetLODs()[0].m_Renderers[0], 0);
    EXPECT_FLOAT_EQ(group->GetLODs()[1].m_FadeTransitionWidth, 0.25f);
    ASSERT_EQ(group->GetLODs()[1].m_Renderers.size(), 2u);
    // Path IDs 640 and 641 in the same file must not end up as the same object.
    EXPECT_NE(group->GetLODs()[1].m_Renderers[0], group->GetLODs()[0].m_Renderers[0]);
    // A null reference keeps its place in the list as 0, so the level still has two renderers.
    EXPECT_EQ(group->GetLODs()[1].m_Renderers[1], 0);
    EXPECT_EQ(group->GetLODGroupIndex(), 0u) << "read, not activated";
    Object::DestroyAndFree(group);

    LODGroup* wrong = ReadLightingRecord<LODGroup>(205, "LODGroup", "lodGroup", "{\"m_Size\": \"big\"}", error);
    EXPECT_EQ(wrong, nullptr);
    EXPECT_NE(error.find("m_Size"), std::string::npos) << error;
}
