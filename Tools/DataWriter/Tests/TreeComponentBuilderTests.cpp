/*
 * Checks tree component descriptions end to end: JSON text is parsed, written to serialized bytes
 * in memory, opened as a serialized file and read into a new engine object.
 * ReadTreeComponentRecord runs that whole path for one object and hands the result to the test,
 * which owns it and must destroy it. The test first reads back one good record per class, then
 * feeds in records with a value of the wrong kind and looks for the member's name in the error
 * text.
 */
#include "Runtime/Cameras/Renderers/BillboardAsset.h"
#include "Runtime/Cameras/Renderers/BillboardRenderer.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Serialization/SerializedFile/LoadedSerializedFile.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"
#include "Runtime/Terrain/Wind/WindAsset.h"
#include "Runtime/Terrain/Wind/WindReceiver.h"
#include "Runtime/Terrain/Wind/WindZone.h"
#include "Tools/DataWriter/DataDescription.h"
#include "Tools/DataWriter/Tests/DataWriterTestTypes.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace
{
// Object 9 of a one-object description, read back as the player reads it (without its after-load step);
// null when the description or the read fails.
template <class Record>
Record* ReadTreeComponentRecord(int classID, const char* className, const char* member, const std::string& record,
                                std::string& error)
{
    // Runs on every call, several times within one test, so registering the same types again has
    // to be harmless.
    RegisterDataWriterTestTypes();
    // The record is pasted in unescaped, so it must be valid JSON itself. For class 182 the text
    // starts {"objects": [{"localIdentifier": 9, "classID": 182, "className": "WindZone",
    // "windZone": and the record follows.
    const std::string json = "{\"objects\": [{\"localIdentifier\": 9, \"classID\": " + std::to_string(classID) +
                             ", \"className\": \"" + className + "\", \"" + member + "\": " + record + "}]}";
    DataDescription description;
    if (!ParseDataDescription(json, description, error))
        return nullptr;
    dynamic_array<uint8_t> bytes(kMemSerialization);
    // This step is not given the error string, so a null result with an empty message points to a
    // step after parsing.
    if (!WriteDataDescription(description, bytes))
        return nullptr;
    LoadedSerializedFile* file = PLIMO_NEW(LoadedSerializedFile, kMemSerialization)(kMemSerialization);
    MemoryCacheReader* cacher = PLIMO_NEW(MemoryCacheReader, kMemSerialization)(bytes);
    Record* data = nullptr;
    if (file->OpenWithCacher(cacher, nullptr, 0, 0, -1) == kSerializedFileOpenSucceeded)
    {
        // The cast holds because the object is created from Record's own type. ReadObject then
        // fills this existing object in place.
        data = static_cast<Record*>(Object::CreateObjectOfType(Record::GetClassTypeRecord(), 0, kMemBaseObject));
        bool found = false;
        // 9 is the localIdentifier in the JSON above. The result and the found flag are both
        // checked, so an absent object counts as a failure too.
        if (!file->ReadObject(9, 0, false, nullptr, &found, *data) || !found)
        {
            Object::DestroyAndFree(data);
            data = nullptr;
        }
    }
    // Reached whether or not the file opened. The bytes are still alive here, and the object that
    // was read is used after the file is gone.
    file->Release();
    return data;
}
} // namespace

// Each described part of a level-of-detail tree reads back with its fields; a value of the wrong kind
// names its field.
TEST(TreeComponentBuilderTest, DescribedBillboardsAndWindsReadBack)
{
    std::string error;
    // A unit square card: four corners, and two triangles (0, 1, 2 and 0, 2, 3) that give the six
    // indices checked below.
    BillboardAsset* asset = ReadTreeComponentRecord<BillboardAsset>(
        226, "BillboardAsset", "billboardAsset",
        R"({"m_Name": "Card", "width": 2, "height": 4, "bottom": -1, "imageTexCoords": [{"x": 0, "y": 0, "z": 0.5,
            "w": 1}, {"x": 0.5, "y": 0, "z": 0.5, "w": 1}], "vertices": [{"x": 0, "y": 0}, {"x": 1, "y": 0},
            {"x": 1, "y": 1}, {"x": 0, "y": 1}], "indices": [0, 1, 2, 0, 2, 3],
            "material": {"fileID": 0, "pathID": 4}})",
        error);
    // An assertion rather than an expectation, since it ends the test before the null pointer
    // would be used below.
    ASSERT_NE(asset, nullptr) << error;
    EXPECT_STREQ(asset->GetName(), "Card");
    const BillboardRenderData& data = asset->GetRenderData();
    EXPECT_EQ(data.width, 2.0f);
    EXPECT_EQ(data.bottom, -1.0f);
    ASSERT_EQ(data.imageTexCoords.size(), 2u);
    EXPECT_EQ(data.imageTexCoords[1].x, 0.5f);
    EXPECT_EQ(data.vertices.size(), 4u);
    EXPECT_EQ(data.indices.size(), 6u);
    // The file holds only object 9, so material 4 is never read. The reference must still turn
    // into some nonzero instance ID, and its exact value is not fixed.
    EXPECT_NE(asset->GetMaterialInstanceID(), 0);
    Object::DestroyAndFree(asset);

    BillboardRenderer* renderer = ReadTreeComponentRecord<BillboardRenderer>(
        227, "BillboardRenderer", "billboardRenderer",
        R"({"m_GameObject": {"fileID": 0, "pathID": 3}, "m_CastShadows": 0, "m_LightProbeUsage": 1,
            "m_Billboard": {"fileID": 0, "pathID": 5}})",
        error);
    ASSERT_NE(renderer, nullptr) << error;
    EXPECT_NE(renderer->GetBillboardInstanceID(), 0);
    EXPECT_EQ(renderer->GetShadowCastingMode(), 0);
    EXPECT_EQ(renderer->GetLightProbeUsage(), 1);
    // m_Enabled is not in the description, so this checks that the default comes through.
    EXPECT_TRUE(renderer->GetEnabled());
    Object::DestroyAndFree(renderer);

    WindAsset* wind = ReadTreeComponentRecord<WindAsset>(
        31610, "WindAsset", "windAsset",
        R"({"m_Name": "Breeze", "m_Words": [0.5, 0.25, 3], "m_Options": [1, 0], "m_GustsEnabled": true})", error);
    ASSERT_NE(wind, nullptr) << error;
    EXPECT_STREQ(wind->GetName(), "Breeze");
    ASSERT_EQ(wind->GetStoredWords().size(), 3u);
    EXPECT_EQ(wind->GetStoredWords()[2], 3.0f);
    EXPECT_EQ(wind->GetStoredOptions().size(), 2u);
    EXPECT_FALSE(wind->IsRegistered()) << "read, not loaded";
    Object::DestroyAndFree(wind);

    WindZone* zone = ReadTreeComponentRecord<WindZone>(
        182, "WindZone", "windZone",
        R"({"m_GameObject": {"fileID": 0, "pathID": 3}, "m_Mode": 1, "m_Radius": 12, "m_WindMain": 0.8,
            "m_WindPulseFrequency": 0.2})",
        error);
    ASSERT_NE(zone, nullptr) << error;
    EXPECT_EQ(zone->GetSource().mode, int32_t(WindSource::kSpherical));
    EXPECT_EQ(zone->GetSource().radius, 12.0f);
    // 0.8 and 0.2 have no exact binary form, so they are compared with a tolerance, while 12 and 1
    // are exact and compared directly.
    EXPECT_FLOAT_EQ(zone->GetSource().mainStrength, 0.8f);
    EXPECT_EQ(zone->GetSource().turbulence, 1.0f) << "left out, kept";
    EXPECT_FLOAT_EQ(zone->GetSource().pulseFrequency, 0.2f);
    Object::DestroyAndFree(zone);

    WindReceiver* receiver = ReadTreeComponentRecord<WindReceiver>(
        31611, "WindReceiver", "windReceiver",
        R"({"m_GameObject": {"fileID": 0, "pathID": 3}, "m_WindAsset": {"fileID": 0, "pathID": 7}})", error);
    ASSERT_NE(receiver, nullptr) << error;
    EXPECT_NE(receiver->GetWindAssetInstanceID(), 0);
    Object::DestroyAndFree(receiver);

    // Each row holds one wrong value: text for a number, an array for a number, a number for an
    // array. The last entry is the member the error must name. The rows form one initializer list,
    // so each needs the same types: an int, then four string literals.
    for (const auto& [classID, className, member, record, field] :
         {std::tuple{226, "BillboardAsset", "billboardAsset", R"({"width": "wide"})", "width"},
          std::tuple{182, "WindZone", "windZone", R"({"m_Radius": [1]})", "m_Radius"},
          std::tuple{31610, "WindAsset", "windAsset", R"({"m_Words": 3})", "m_Words"}})
    {
        // Without this a message left by an earlier row could satisfy the search below.
        error.clear();
        // The template argument must be known at compile time, so the class ID selects the call,
        // and the casts give the branches one common type. Any ID other than 226 and 182 is read
        // as a WindAsset, so a row for a new class needs its own branch.
        Object* wrong = classID == 226 ? static_cast<Object*>(ReadTreeComponentRecord<BillboardAsset>(
                                             classID, className, member, record, error))
                        : classID == 182 ? static_cast<Object*>(ReadTreeComponentRecord<WindZone>(
                                               classID, className, member, record, error))
                                         : static_cast<Object*>(ReadTreeComponentRecord<WindAsset>(
                                               classID, className, member, record, error));
        EXPECT_EQ(wrong, nullptr) << className;
        EXPECT_NE(error.find(field), std::string::npos) << className << ": " << error;
    }
}
