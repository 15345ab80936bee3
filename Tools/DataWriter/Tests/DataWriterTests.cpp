/*
 * Covers the data writer from JSON text to objects read back by the engine's own reader. Most
 * tests follow one path: parse a description, write it to bytes, open those as a serialized file,
 * create an object of the class and read it by its local identifier. Many also check the type's
 * conversion state, which shows that the written layout equals the running class's. Others compare
 * raw bytes, expect an exact reason for a faulty description, or play the written clips and
 * avatars through the animation code.
 */
#include "Runtime/Animation/Avatar/Avatar.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Kinevra/Clip/ClipEvaluation.h"
#include "Runtime/Animation/Kinevra/Clip/HumanBindingNames.h"
#include "Runtime/Animation/Kinevra/Avatar/AvatarHumanPass.h"
#include "Runtime/Animation/Kinevra/Clip/ClipMotionOps.h"
#include "Runtime/Animation/Kinevra/Human/HumanTables.h"
#include "Runtime/Animation/Kinevra/Skeleton/JointAxes.h"
#include "Runtime/Animation/Kinevra/Skeleton/SkeletonOps.h"
#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"
#include "Runtime/SceneGraph/Tests/TransferTestSupport.h"
#include "Runtime/SceneGraph/Types/BuiltinValueTypes.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"
#include "Runtime/ShaderProperties/ShaderKeywords.h"
#include "Runtime/Serialization/SerializedFile/LoadedSerializedFile.h"
#include "Runtime/Shaders/Serialized/ProgramBlob.h"
#include "Runtime/Shaders/Serialized/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Procedural/ProceduralMaterial.h"
#include "Runtime/Textures/Procedural/ProceduralTexture.h"
#include "Runtime/Textures/Procedural/SubstancePackage.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"
#include "Tools/DataWriter/FontBuilder.h"
#include "Runtime/Transfer/TypeTree/TypeTree.h"
#include "Tools/DataWriter/DataDescription.h"
#include "Tools/DataWriter/DescribedObject.h"
#include "Tools/DataWriter/Tests/DataWriterTestTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// What the description below describes, as a class of the engine would write it.
class DescribedAsset : public EditorExtension
{
    // The class needs a registered type so that the reader can create it and compare its layout
    // with the written one.
    PLIMO_DECLARE_OBJECT_CLASS(DescribedAsset, EditorExtension)
public:
    DescribedAsset(MemLabelIdentifier label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
    PLIMO_DECLARE_OBJECT_SERIALIZE();

    // The order here is the order of the fields in the description below. Moving, adding or
    // retyping a field on one side only makes the layouts differ, and the conversion state check
    // then fails.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Has to equal the "version" of the described objects, as the version is part of what the
        // description states about the type.
        transfer.SetVersion(2);
        TRANSFER(m_Enabled);
        // Pads after the one-byte bool so that the following int starts on a four-byte boundary.
        // The description says the same with "align": true on m_Enabled.
        transfer.Align();
        TRANSFER(m_Value);
        TRANSFER(m_Scale);
        TRANSFER(m_Name);
        TRANSFER(m_Other);
        TRANSFER(m_Position);
        TRANSFER(m_List);
        TRANSFER(m_Names);
        TRANSFER(m_Big);
    }

    // The starting values of all fields differ from those described for object 7, so a field the
    // reader skipped would be noticed.
    bool m_Enabled = false;
    int32_t m_Value = 0;
    float m_Scale = 0;
    core::string m_Name;
    PPtr<Object> m_Other;
    Vector3f m_Position{0, 0, 0};
    dynamic_array<int32_t> m_List;
    dynamic_array<core::string> m_Names;
    uint64_t m_Big = 0;
};

// The number is the classID in the description. The file stores the class by it, so both have to
// change together.
PLIMO_REGISTER_CLASS(DescribedAsset, 31101);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(DescribedAsset)

const char* const kDescription = R"({
  "externals": [ {"path": "sharedassets0.assets", "guid": [1, 2, 3, 4], "type": 3} ],
  "objects": [
    {"localIdentifier": 7, "classID": 31101, "className": "DescribedAsset", "version": 2, "fields": [
      {"name": "m_Enabled", "type": "bool", "value": true, "align": true},
      {"name": "m_Value", "type": "int", "value": -42},
      {"name": "m_Scale", "type": "float", "value": 1.25},
      {"name": "m_Name", "type": "string", "value": "described"},
      {"name": "m_Other", "type": "PPtr<Object>", "value": {"fileID": 1, "pathID": 9}},
      {"name": "m_Position", "type": "Vector3f", "flags": 2097152, "fields": [
        {"name": "x", "type": "float"}, {"name": "y", "type": "float"}, {"name": "z", "type": "float", "value": 3}],
       "value": {"x": 1, "y": 2}},
      {"name": "m_List", "type": "vector", "element": {"type": "int"}, "value": [5, 6, 7]},
      {"name": "m_Names", "type": "vector", "element": {"type": "string"}, "value": ["a", "bc"]},
      {"name": "m_Big", "type": "UInt64", "value": 18446744073709551615}
    ]},
    {"localIdentifier": 3, "classID": 31101, "className": "DescribedAsset", "version": 2, "fields": [
      {"name": "m_Enabled", "type": "bool", "value": false, "align": true},
      {"name": "m_Value", "type": "int", "value": 1},
      {"name": "m_Scale", "type": "float"},
      {"name": "m_Name", "type": "string", "value": ""},
      {"name": "m_Other", "type": "PPtr<Object>", "value": {"fileID": 0, "pathID": 7}},
      {"name": "m_Position", "type": "Vector3f", "flags": 2097152, "fields": [
        {"name": "x", "type": "float"}, {"name": "y", "type": "float"}, {"name": "z", "type": "float"}]},
      {"name": "m_List", "type": "vector", "element": {"type": "int"}, "value": []},
      {"name": "m_Names", "type": "vector", "element": {"type": "string"}, "value": []},
      {"name": "m_Big", "type": "UInt64", "value": 0}
    ]}
  ]
})";

// Registers the types once for the suite and gives each test a log capture of its own.
class DataWriterTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterDataWriterTestTypes(); }

    // A test that expects a clean read checks this for entries at its end, which catches messages
    // from any step of the test, not just from the read.
    LogCapture m_Log;
};

// Takes two objects of one class through the whole path, one with all fields filled and one mostly
// empty, and checks file tables and field values.
TEST_F(DataWriterTest, DescribedObjectsAreLaidOutLikeTheClassAndReadByTheStreamedReader)
{
    DataDescription description;
    std::string error;
    ASSERT_TRUE(ParseDataDescription(kDescription, description, error)) << error;
    dynamic_array<uint8_t> bytes(kMemSerialization);
    // The two-argument form reports only success or failure. Tests that check the reason of a
    // failed write pass an error text as the third argument.
    ASSERT_TRUE(WriteDataDescription(description, bytes));

    LoadedSerializedFile* file = PLIMO_NEW(LoadedSerializedFile, kMemSerialization)(kMemSerialization);
    MemoryCacheReader* cacher = PLIMO_NEW(MemoryCacheReader, kMemSerialization)(bytes);
    ASSERT_EQ(file->OpenWithCacher(cacher, nullptr, 0, 0, -1), kSerializedFileOpenSucceeded);
    // Both objects have the same class and layout, so they share one type entry.
    ASSERT_EQ(file->GetTypes().size(), 1u);
    ASSERT_EQ(file->GetObjects().size(), 2u);
    // Object 7 is described first, but the object table is in ascending order of local
    // identifiers.
    EXPECT_EQ(file->GetObjects()[0].localIdentifier, 3);
    ASSERT_EQ(file->GetExternals().size(), 1u);
    EXPECT_EQ(file->GetExternals()[0].guid.data[2], 3u);
    EXPECT_EQ(file->GetExternals()[0].type, 3);

    DescribedAsset* asset = static_cast<DescribedAsset*>(
        Object::CreateObjectOfType(DescribedAsset::GetClassTypeRecord(), 0, kMemBaseObject));
    bool found = false;
    EXPECT_TRUE(file->ReadObject(7, 0, false, nullptr, &found, *asset));
    // The described layout is the class's own: the fast reader was chosen.
    EXPECT_EQ(file->GetTypes()[0].conversionState, kTypeEqualsRunningLayout);
    EXPECT_TRUE(asset->m_Enabled);
    EXPECT_EQ(asset->m_Value, -42);
    EXPECT_FLOAT_EQ(asset->m_Scale, 1.25f);
    EXPECT_STREQ(asset->m_Name.c_str(), "described");
    // The described reference is path 9 in external file 1. What arrives here is the path ID
    // alone, the identity mapping used when no persistent manager exists.
    EXPECT_EQ(asset->m_Other.GetInstanceID(), 9);
    EXPECT_FLOAT_EQ(asset->m_Position.y, 2.0f);
    // The value object of m_Position gives only x and y. The 3 comes from the "value" on the z
    // field itself, which serves where the outer value leaves a member out.
    EXPECT_FLOAT_EQ(asset->m_Position.z, 3.0f);
    ASSERT_EQ(asset->m_List.size(), 3u);
    EXPECT_EQ(asset->m_List[2], 7);
    ASSERT_EQ(asset->m_Names.size(), 2u);
    EXPECT_STREQ(asset->m_Names[1].c_str(), "bc");
    // The largest 64-bit value fits neither a signed integer nor, exactly, a double, so it shows
    // that the number is carried as an unsigned integer all the way.
    EXPECT_EQ(asset->m_Big, UINT64_MAX);
    // Read into the same object on purpose: the list still holds three elements from object 7 and
    // has to come out empty.
    EXPECT_TRUE(file->ReadObject(3, 0, false, nullptr, &found, *asset));
    EXPECT_EQ(asset->m_List.size(), 0u);
    EXPECT_TRUE(m_Log.Entries().empty());
    Object::DestroyAndFree(asset);
    file->Release();
}

// Each faulty description breaks one rule. Errors inside an object begin with its identifier, and
// nested shader fields are named by their full path, as in
// "m_SubShaders.m_Passes.m_State.zTest.val".
TEST_F(DataWriterTest, FaultyDescriptionsNameWhatIsWrong)
{
    // The second text is the start of the message, not a part from its middle. The JSON error, for
    // one, may go on after the offset.
    const std::pair<const char*, const char*> cases[] = {
        {"{", "JSON error at offset 1"},
        {"[]", "the description must be an object"},
        {"{}", "the description has no objects list"},
        {R"({"objects": [{"classID": 1}]})", "an object needs localIdentifier, classID and className"},
        {R"({"objects": [{"localIdentifier": 1, "classID": 1, "className": "A", "fields": [{"name": "f"}]}]})",
         "object 1: field 'f' has no type"},
        {R"({"objects": [{"localIdentifier": 1, "classID": 1, "className": "A", "fields": [{"name": "f", "type": "Odd"}]}]})",
         "object 1: field 'f' has type 'Odd', which is neither basic nor described"},
        {R"({"objects": [{"localIdentifier": 1, "classID": 1, "className": "A", "fields": [{"name": "f", "type": "int", "value": "x"}]}]})",
         "object 1: field 'f' needs a number"},
        {R"({"externals": [{}], "objects": []})", "an external needs a path"},
        {R"({"objects": [{"localIdentifier": 1, "classID": 1, "className": "A", "fields": [{"name": "f", "type": "TypelessData", "value": "abc"}]}]})",
         "object 1: field 'f' needs an even number of hex digits"},
        {R"({"objects": [{"localIdentifier": 1, "classID": 1, "className": "A", "fields": [{"name": "f", "type": "TypelessData", "value": "zz"}]}]})",
         "object 1: field 'f' has a non-hex digit"},
        {R"({"objects": [{"localIdentifier": 1, "classID": 1, "className": "A", "fields": [{"name": "f", "type": "TypelessData", "value": {"hex": "00", "repeat": -1}}]}]})",
         "object 1: field 'f' needs a repeat count up to 2^28"},
        {R"({"objects": [{"localIdentifier": 1, "classID": 1, "className": "A", "fields": [{"name": "f", "type": "TypelessData", "value": {"rows": ["#"]}}]}]})",
         "object 1: field 'f': a picture needs a palette"},
        {R"({"objects": [{"localIdentifier": 1, "classID": 1, "className": "A", "fields": [{"name": "f", "type": "TypelessData", "value": {"palette": {"#": "fff"}, "rows": ["#"]}}]}]})",
         "object 1: field 'f': a picture's palette maps one character to eight hex digits"},
        {R"({"objects": [{"localIdentifier": 1, "classID": 1, "className": "A", "fields": [{"name": "f", "type": "TypelessData", "value": {"palette": {"##": "ffffffff"}, "rows": ["#"]}}]}]})",
         "object 1: field 'f': a picture's palette maps one character to eight hex digits"},
        {R"({"objects": [{"localIdentifier": 1, "classID": 1, "className": "A", "fields": [{"name": "f", "type": "TypelessData", "value": {"palette": {"#": "ffffffzz"}, "rows": ["#"]}}]}]})",
         "object 1: field 'f': a picture's palette maps one character to eight hex digits"},
        {R"({"objects": [{"localIdentifier": 1, "classID": 1, "className": "A", "fields": [{"name": "f", "type": "TypelessData", "value": {"palette": {"#": "ffffffff"}, "rows": []}}]}]})",
         "object 1: field 'f': a picture needs a list of rows"},
        {R"({"objects": [{"localIdentifier": 1, "classID": 1, "className": "A", "fields": [{"name": "f", "type": "TypelessData", "value": {"palette": {"#": "ffffffff"}, "rows": ["##", "#"]}}]}]})",
         "object 1: field 'f': a picture's rows are text of one length"},
        {R"({"objects": [{"localIdentifier": 1, "classID": 1, "className": "A", "fields": [{"name": "f", "type": "TypelessData", "value": {"palette": {"#": "ffffffff"}, "rows": [""]}}]}]})",
         "object 1: field 'f': a picture's rows are text of one length"},
        {R"({"objects": [{"localIdentifier": 1, "classID": 1, "className": "A", "fields": [{"name": "f", "type": "TypelessData", "value": {"palette": {"#": "ffffffff"}, "rows": ["#."]}}]}]})",
         "object 1: field 'f': a picture uses '.', which its palette lacks"},
        {R"({"objects": [{"localIdentifier": 1, "classID": 48, "className": "Shader", "shader": {}}]})",
         "object 1: a shader needs its parsedForm object"},
        {R"({"objects": [{"localIdentifier": 1, "classID": 48, "className": "Shader", "shader": {"parsedForm": {"m_Name": 3}}}]})",
         "object 1: shader: field 'm_Name' must be text"},
        {R"({"objects": [{"localIdentifier": 1, "classID": 48, "className": "Shader", "shader": {"parsedForm": {"m_SubShaders": [{"m_Passes": [{"m_State": {"zTest": {"val": "x"}}}]}]}}}]})",
         "object 1: shader: field 'm_SubShaders.m_Passes.m_State.zTest.val' must be a number"},
        {R"({"objects": [{"localIdentifier": 1, "classID": 48, "className": "Shader", "shader": {"parsedForm": {"m_SubShaders": {}}}}]})",
         "object 1: shader: field 'm_SubShaders' must be an array"},
        {R"({"objects": [{"localIdentifier": 1, "classID": 48, "className": "Shader", "shader": {"parsedForm": {"m_SubShaders": [{"m_Passes": [{"glsl": 7}]}]}}}]})",
         "object 1: the glsl of sub-shader 0 pass 0 must be text or a list of lines"},
        {R"({"objects": [{"localIdentifier": 1, "classID": 48, "className": "Shader", "shader": {"parsedForm": {"m_SubShaders": [{"m_Passes": [{"glsl": "x", "variants": [3]}]}]}}}]})",
         "object 1: the variants of sub-shader 0 pass 0 must be a list of keyword texts"},
        {R"({"objects": [{"localIdentifier": 1, "classID": 114, "className": "MonoBehaviour", "guiSkin": []}]})",
         "object 1: a GUI skin is described by an object"},
        {R"({"objects": [{"localIdentifier": 1, "classID": 114, "className": "MonoBehaviour", "guiSkin": {"styles": []}}]})",
         "object 1: the skin's styles are described by an object"},
        {R"({"objects": [{"localIdentifier": 1, "classID": 114, "className": "MonoBehaviour", "guiSkin": {"styles": {"Box": {}}}}]})",
         "object 1: the skin describes a style it does not have"},
        {R"({"objects": [{"localIdentifier": 1, "classID": 114, "className": "MonoBehaviour", "guiSkin": {"styles": {"box": {"m_Padding": {"m_Left": "x"}}}}}]})",
         "object 1: field 'm_Left' needs a number"},
        {R"({"objects": [{"localIdentifier": 1, "classID": 161, "className": "ProceduralMaterial", "proceduralMaterial": []}]})",
         "object 1: a ProceduralMaterial is described by an object"},
        {R"({"objects": [{"localIdentifier": 1, "classID": 162, "className": "ProceduralTexture", "proceduralTexture": {"m_BakedData": "x"}}]})",
         "object 1: ProceduralTexture: field 'm_BakedData' must be an array"},
        {R"({"objects": [{"localIdentifier": 1, "classID": 161, "className": "ProceduralMaterial", "proceduralMaterial": {"m_Inputs": [{"alteredTexturesUID": [true]}]}}]})",
         "object 1: ProceduralMaterial: field 'm_Inputs.alteredTexturesUID' must be a number"},
    };
    for (const auto& [json, message] : cases)
    {
        SCOPED_TRACE(json);
        DataDescription description;
        std::string error;
        EXPECT_FALSE(ParseDataDescription(json, description, error));
        // Compares only as many characters as the expected text has, which makes it a prefix
        // check.
        EXPECT_EQ(error.compare(0, std::strlen(message), message), 0) << error;
    }
    DataDescription twice;
    std::string error;
    // Two objects with one identifier pass the parser, as each is fine by itself. The clash is
    // found when the file is put together.
    ASSERT_TRUE(ParseDataDescription(
        R"({"objects": [{"localIdentifier": 1, "classID": 1, "className": "A"}, {"localIdentifier": 1, "classID": 1, "className": "A"}]})",
        twice, error));
    dynamic_array<uint8_t> bytes(kMemSerialization);
    EXPECT_FALSE(WriteDataDescription(twice, bytes, error));
    EXPECT_EQ(error, "the objects cannot be written (a local identifier twice, or more than 4 GB)");

    // A reference typed with the placeholder of an unregistered class matches no reader's type: the write
    // fails rather than leave the field unread.
    const std::pair<const char*, const char*> unregistered[] = {
        {R"({"objects": [{"localIdentifier": 6, "classID": 21, "className": "Material", "fields": [{"name": "m_Shader", "type": "PPtr<[UNREGISTERED]>"}]}]})",
         "object 6: field 'm_Shader' has type 'PPtr<[UNREGISTERED]>', which names no registered class"},
        {R"({"objects": [{"localIdentifier": 5, "classID": 48, "className": "Shader", "fields": [{"name": "m_Dependencies", "type": "vector", "element": {"type": "PPtr<[UNREGISTERED]>"}}]}]})",
         "object 5: field 'data' has type 'PPtr<[UNREGISTERED]>', which names no registered class"},
        // Read after the component that names it, the script would leave the component without its class.
        {R"({"objects": [{"localIdentifier": 4, "classID": 114, "className": "MonoBehaviour", "fields": [{"name": "m_Script", "type": "PPtr<MonoScript>", "value": {"fileID": 0, "pathID": 9}}]},
                         {"localIdentifier": 9, "classID": 115, "className": "MonoScript", "fields": [{"name": "m_ClassName", "type": "string", "value": "Late"}]}]})",
         "object 4: its script 9 is stored after it, so the player would read the component before its script and "
         "find the script missing; give the script a lower local identifier"},
    };
    for (const auto& [json, message] : unregistered)
    {
        SCOPED_TRACE(json);
        DataDescription description;
        ASSERT_TRUE(ParseDataDescription(json, description, error)) << error;
        dynamic_array<uint8_t> written(kMemSerialization);
        EXPECT_FALSE(WriteDataDescription(description, written, error));
        EXPECT_EQ(error, message);
        // A refused description leaves the output untouched, so a caller cannot mistake a partial
        // file for a finished one.
        EXPECT_TRUE(written.empty());
    }
}

// A script stored before its component, or in another file, is read first: both are written.
// A shared file's objects stand in for the entry that includes them, in its place; a name that is no input
// file, an entry with more in it, or a file that is no description stops the writer.
TEST_F(DataWriterTest, IncludedObjectsAreReadInPlaceOfTheirEntry)
{
    // Placed in the test's temporary directory. They are removed at the end, after their names
    // have been forgotten.
    const std::string shared = testing::TempDir() + "/datawriter-included.json";
    const std::string broken = testing::TempDir() + "/datawriter-included-broken.json";
    // The stream is a temporary that ends with this statement, which flushes and closes the file
    // before the parser opens it.
    std::ofstream(shared) << R"({"objects": [{"localIdentifier": 70, "classID": 1, "className": "A"},
                                             {"localIdentifier": 71, "classID": 1, "className": "A"}]})";
    std::ofstream(broken) << R"({"objects": {}})";
    // Descriptions refer to included files by a registered name and not by a path, so both files
    // have to be registered before the first parse.
    SetDataWriterInputFile("DataWriterIncluded", shared);
    SetDataWriterInputFile("DataWriterIncludedBroken", broken);
    DataDescription description;
    std::string error;
    ASSERT_TRUE(ParseDataDescription(R"({"objects": [{"localIdentifier": 1, "classID": 1, "className": "A"},
        {"includeObjects": "DataWriterIncluded"}, {"localIdentifier": 2, "classID": 1, "className": "A"}]})",
                                     description, error))
        << error;
    std::vector<int64_t> identifiers;
    for (const DescribedObject& object : description.objects)
        identifiers.push_back(object.localIdentifier);
    // The two included objects stand between 1 and 2, where their entry was. Appending them at the
    // end would give 1, 2, 70, 71.
    EXPECT_EQ(identifiers, (std::vector<int64_t>{1, 70, 71, 2}));
    // In turn: a name that was not registered, an entry with a second member, a name that is not
    // text, and a registered file whose "objects" is not a list. The last message names the
    // included file, as the fault lies there and not in the including text.
    const std::pair<const char*, const char*> faults[] = {
        {R"({"objects": [{"includeObjects": "DataWriterNoSuchInput"}]})", "names an input file and holds nothing else"},
        {R"({"objects": [{"includeObjects": "DataWriterIncluded", "localIdentifier": 3}]})",
         "names an input file and holds nothing else"},
        {R"({"objects": [{"includeObjects": 5}]})", "names an input file and holds nothing else"},
        {R"({"objects": [{"includeObjects": "DataWriterIncludedBroken"}]})",
         "the included file 'DataWriterIncludedBroken'"},
    };
    for (const auto& [json, message] : faults)
    {
        DataDescription faulty;
        std::string why;
        EXPECT_FALSE(ParseDataDescription(json, faulty, why)) << json;
        EXPECT_NE(why.find(message), std::string::npos) << why;
    }
    // The names are held outside this test, so they are taken back to keep the registrations from
    // reaching later tests in the same process.
    ForgetDataWriterInputFile("DataWriterIncluded");
    ForgetDataWriterInputFile("DataWriterIncludedBroken");
    std::remove(shared.c_str());
    std::remove(broken.c_str());
}

// The counterpart of the refused late script above. In the first description the script has
// identifier 2 and the component 4, so it is stored before it. In the second the reference has
// file ID 1, which is the external file, and the rule about order within this file does not apply.
TEST_F(DataWriterTest, ScriptComponentsMayNameEarlierOrOutsideScripts)
{
    for (const char* json : {
             R"({"objects": [{"localIdentifier": 2, "classID": 115, "className": "MonoScript", "fields": [{"name": "m_ClassName", "type": "string", "value": "Early"}]},
                             {"localIdentifier": 4, "classID": 114, "className": "MonoBehaviour", "fields": [{"name": "m_Script", "type": "PPtr<MonoScript>", "value": {"fileID": 0, "pathID": 2}}]}]})",
             R"({"externals": [{"path": "other.assets"}], "objects": [
                             {"localIdentifier": 4, "classID": 114, "className": "MonoBehaviour", "fields": [{"name": "m_Script", "type": "PPtr<MonoScript>", "value": {"fileID": 1, "pathID": 9}}]}]})"})
    {
        SCOPED_TRACE(json);
        DataDescription description;
        std::string error;
        ASSERT_TRUE(ParseDataDescription(json, description, error)) << error;
        dynamic_array<uint8_t> written(kMemSerialization);
        EXPECT_TRUE(WriteDataDescription(description, written, error)) << error;
    }
}

// Covers the typeless field on the level of bytes and of the type tree, without going through a
// serialized file.
TEST_F(DataWriterTest, TypelessBytesAreAHexRunRepeatedAndStoredAsOneAlignedBlock)
{
    DataDescription description;
    std::string error;
    ASSERT_TRUE(ParseDataDescription(
        R"({"objects": [{"localIdentifier": 1, "classID": 1, "className": "A", "fields": [
            {"name": "image data", "type": "TypelessData", "value": {"hex": "0aff", "repeat": 3}},
            {"name": "after", "type": "UInt8", "value": 9}]}]})",
        description, error))
        << error;
    const std::vector<uint8_t> bytes = WriteDescribedObject(description.objects[0]);
    // A four-byte little-endian length of 6, the two bytes 0a ff three times, then two zero bytes
    // that bring the offset from 10 to 12, and last the UInt8 field with 9. The length counts the
    // data without the padding.
    const std::vector<uint8_t> expected{6, 0, 0, 0, 0x0a, 0xff, 0x0a, 0xff, 0x0a, 0xff, 0, 0, 9};
    EXPECT_EQ(expected, bytes);
    // The same description also has to give the matching layout: the blob is the first child of
    // the root and its node is marked as an array, which tells a reader that a length comes first.
    TypeTree tree(kMemTypeTree);
    BuildDescribedTypeTree(description.objects[0], tree);
    const TypeTreeIterator blob = tree.Root().Children();
    EXPECT_STREQ("TypelessData", blob.Type());
    EXPECT_STREQ("image data", blob.Name());
    EXPECT_EQ(1, blob.GetNode().m_IsArray);
}

// Pictures are listed top row first and stored bottom row first, as texture rows are.
TEST_F(DataWriterTest, PixelPicturesBecomeRGBABytesBottomRowFirst)
{
    DataDescription description;
    std::string error;
    ASSERT_TRUE(ParseDataDescription(
        R"({"objects": [{"localIdentifier": 1, "classID": 1, "className": "A", "fields": [
            {"name": "image data", "type": "TypelessData",
             "value": {"palette": {".": "00000000", "#": "ff8000ff"}, "rows": ["#.", ".."]}}]}]})",
        description, error))
        << error;
    const std::vector<uint8_t> bytes = WriteDescribedObject(description.objects[0]);
    // The length is 2 x 2 pixels x 4 bytes = 16. The bottom row ".." gives eight zero bytes, then
    // the top row "#." gives ff 80 00 ff and four zeros. No padding is needed, since 20 bytes end
    // on a four-byte boundary.
    const std::vector<uint8_t> expected{16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0x80, 0, 0xff, 0, 0, 0, 0};
    EXPECT_EQ(expected, bytes);
}

// Goes through real files: the input is read from a path and the output is opened by path as well,
// where the other tests keep the bytes in memory.
TEST_F(DataWriterTest, DescriptionFilesBecomeSerializedFilesOnDisk)
{
    // An array and not a pointer to a literal, because mkdtemp replaces the six X characters in
    // place.
    char folder[] = "/tmp/plimo-datawriter-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string input = std::string(folder) + "/level.json";
    const std::string output = std::string(folder) + "/level0";
    std::ofstream(input) << kDescription;
    std::string error;
    ASSERT_TRUE(WriteSerializedFileFromDescription(input, output, error)) << error;
    LoadedSerializedFile* file = PLIMO_NEW(LoadedSerializedFile, kMemSerialization)(kMemSerialization);
    EXPECT_EQ(file->OpenForReading(core::string(output.c_str()), nullptr, 7168, 0, 0, 0, -1),
              kSerializedFileOpenSucceeded);
    EXPECT_EQ(file->GetObjects().size(), 2u);
    file->Release();
    // The missing input is tried after a good run and with the same output path. The error names
    // the input that could not be read.
    EXPECT_FALSE(WriteSerializedFileFromDescription(std::string(folder) + "/missing.json", output, error));
    EXPECT_EQ(error, "cannot read " + std::string(folder) + "/missing.json");
    // rmdir removes only an empty directory, so both files have to go first.
    unlink(input.c_str());
    unlink(output.c_str());
    rmdir(folder);
}

// The first pass gives its source as a list of lines, the second as one text and the third not at
// all. They cover the accepted forms and a pass without programs.
const char* const kShaderDescription = R"({
  "objects": [
    {"localIdentifier": 5, "classID": 48, "className": "Shader", "shader": {"parsedForm": {
      "m_Name": "Test/Described",
      "m_PropInfo": {"m_Props": [{"m_Name": "_MainTex", "m_Type": 4,
                                  "m_DefTexture": {"m_DefaultName": "white", "m_TexDim": 2}}]},
      "m_SubShaders": [{
        "m_Tags": {"tags": {"RenderType": "Opaque"}},
        "m_Passes": [
          {"m_State": {"m_Name": "FIRST", "zTest": {"val": 4}, "m_Tags": {"tags": {"LIGHTMODE": "Always"}}},
           "glsl": ["#version 300 es", "#ifdef VERTEX", "void main() {}", "#endif"]},
          {"m_State": {"m_Name": "SECOND"}, "glsl": "#version 300 es\n"},
          {"m_State": {"m_Name": "NO CODE"}}
        ]}],
      "m_FallbackName": "Test/Fallback"
    }}}
  ]
})";

// Reads a built shader back and follows each pass from its program slots through the blob index to
// the stored source text.
TEST_F(DataWriterTest, ShadersAreBuiltFromTheirDescriptionWithOneProgramBlob)
{
    DataDescription description;
    std::string error;
    ASSERT_TRUE(ParseDataDescription(kShaderDescription, description, error)) << error;
    dynamic_array<uint8_t> bytes(kMemSerialization);
    ASSERT_TRUE(WriteDataDescription(description, bytes));
    LoadedSerializedFile* file = PLIMO_NEW(LoadedSerializedFile, kMemSerialization)(kMemSerialization);
    MemoryCacheReader* cacher = PLIMO_NEW(MemoryCacheReader, kMemSerialization)(bytes);
    ASSERT_EQ(file->OpenWithCacher(cacher, nullptr, 0, 0, -1), kSerializedFileOpenSucceeded);
    ASSERT_EQ(file->GetObjects().size(), 1u);
    EXPECT_EQ(file->GetTypes()[0].GetClassID(), 48);

    Shader* shader =
        static_cast<Shader*>(Object::CreateObjectOfType(Shader::GetClassTypeRecord(), 0, kMemShader));
    bool found = false;
    // One object is described, and its program blob is a part of it. No second object holds the
    // compiled data.
    EXPECT_TRUE(file->ReadObject(5, 0, false, nullptr, &found, *shader));
    // The layout is the engine's own, so the streamed reader read it.
    EXPECT_EQ(file->GetTypes()[0].conversionState, kTypeEqualsRunningLayout);
    EXPECT_EQ(shader->GetNameString(), "Test/Described");
    const SerializedShader& parsed = shader->GetParsedForm();
    EXPECT_EQ(parsed.m_FallbackName, "Test/Fallback");
    ASSERT_EQ(parsed.m_PropInfo.m_Props.size(), 1u);
    EXPECT_EQ(parsed.m_PropInfo.m_Props[0].m_DefTexture.m_DefaultName, "white");
    ASSERT_EQ(parsed.m_SubShaders.size(), 1u);
    // The expected counts and values come straight from the description. What it leaves out is
    // filled by the builder, or the layout check above would fail.
    EXPECT_EQ(parsed.m_SubShaders[0].m_Tags.tags.size(), 1u);
    const dynamic_array<SerializedPass>& passes = parsed.m_SubShaders[0].m_Passes;
    ASSERT_EQ(passes.size(), 3u);
    EXPECT_EQ(passes[0].m_State.zTest.val, 4.0f);
    EXPECT_EQ(passes[0].m_State.m_Name, "FIRST");

    // Each described text is the vertex slot's variant and an empty fragment one; both are entries of
    // the one platform blob, read decompressed by a reader without a device.
    const char* const texts[] = {"#version 300 es\n#ifdef VERTEX\nvoid main() {}\n#endif\n", "",
                                 "#version 300 es\n", ""};
    const dynamic_array<uint8_t>& blob = shader->GetProgramBlob();
    for (int p = 0; p < 3; ++p)
    {
        SCOPED_TRACE(p);
        // The mask has one bit for each used slot: slots 1 and 2 give 2 + 4 = 6. The third pass
        // has no source and so no bit set.
        EXPECT_EQ(passes[p].m_ProgramMask, p < 2 ? 6u : 0u);
        // Slot 1 carries the described text and slot 2 an empty one, as the list of texts above
        // shows.
        for (int slot : {1, 2})
        {
            const dynamic_array<SerializedSubProgram>& variants = passes[p].programs[slot].m_SubPrograms;
            if (p == 2)
            {
                EXPECT_TRUE(variants.empty());
                continue;
            }
            ASSERT_EQ(variants.size(), 1u);
            const uint32_t index = variants[0].m_BlobIndex;
            // Entries are numbered pass by pass and slot by slot: pass 0 has 0 and 1, pass 1 has 2
            // and 3. The index also picks the expected text below.
            EXPECT_EQ(index, static_cast<uint32_t>(p * 2 + slot - 1));
            EXPECT_EQ(variants[0].m_GpuProgramType, 4);
            EXPECT_EQ(variants[0].m_ShaderHardwareTier, 3);
            const uint8_t* start = nullptr;
            const uint8_t* end = nullptr;
            // Sets start and end to the bounds of the entry inside the blob. They are passed on
            // only after the entry was found, since otherwise both are still null.
            ASSERT_EQ(ProgramBlob::FindEntry(blob.data(), blob.size(), index, &start, &end),
                      ProgramBlob::kEntryFound);
            SerializedSubProgram* entry = ProgramBlob::ReadProgramBlobEntry(start, end);
            ASSERT_NE(entry, nullptr);
            // Lines given as a list are joined with a newline after each, the last included. A
            // source given as one text already ends in its own newline and gets no second one.
            EXPECT_EQ(std::string(entry->m_Code.begin(), entry->m_Code.end()), texts[index]);
            EXPECT_EQ(entry->m_GpuProgramType, 4);
            // The entry is a new object made by the reader and belongs to the test, so each round
            // of the loop frees its own.
            PLIMO_DELETE(entry, kMemShader);
        }
    }
    EXPECT_TRUE(m_Log.Entries().empty());
    Object::DestroyAndFree(shader);
    file->Release();
}

// A pass's keyword variants: after the plain one, one program per listed keyword text, with its keywords
// defined after the version line and stored with the program, so the player picks it by the keywords set.
TEST_F(DataWriterTest, PassVariantsDefineAndCarryTheirKeywords)
{
    // The keyword table is shared by the whole process. The test creates it only if it is missing
    // and remembers that, so at the end it removes just what it made and leaves an existing table
    // to its owner.
    const bool ownsKeywords = !ShaderKeywords::GetTable().Exists();
    if (ownsKeywords)
        ShaderKeywords::Initialize();
    DataDescription description;
    std::string error;
    // The second keyword text has two spaces between its names. They separate the keywords and
    // must not produce an empty one.
    ASSERT_TRUE(ParseDataDescription(R"({"objects": [{"localIdentifier": 5, "classID": 48, "className": "Shader",
      "shader": {"parsedForm": {"m_Name": "Test/Variants", "m_SubShaders": [{"m_Passes": [
        {"glsl": ["#version 300 es", "void main() {}"], "variants": ["SHADOWS_DEPTH", "SHADOWS_SCREEN  SHADOWS_SOFT"]}
      ]}]}}}]})",
                                     description, error))
        << error;
    dynamic_array<uint8_t> bytes(kMemSerialization);
    ASSERT_TRUE(WriteDataDescription(description, bytes));
    LoadedSerializedFile* file = PLIMO_NEW(LoadedSerializedFile, kMemSerialization)(kMemSerialization);
    MemoryCacheReader* cacher = PLIMO_NEW(MemoryCacheReader, kMemSerialization)(bytes);
    ASSERT_EQ(file->OpenWithCacher(cacher, nullptr, 0, 0, -1), kSerializedFileOpenSucceeded);
    Shader* shader =
        static_cast<Shader*>(Object::CreateObjectOfType(Shader::GetClassTypeRecord(), 0, kMemShader));
    bool found = false;
    EXPECT_TRUE(file->ReadObject(5, 0, false, nullptr, &found, *shader));
    const SerializedPass& pass = shader->GetParsedForm().m_SubShaders[0].m_Passes[0];
    // One record for each variant in stored order, the plain one first. The text is what the
    // vertex slot holds; the keywords are what either slot's entry has to carry.
    struct Expected
    {
        const char* text;
        std::vector<const char*> keywords;
    };
    const Expected expected[] = {
        {"#version 300 es\nvoid main() {}\n", {}},
        {"#version 300 es\n#define SHADOWS_DEPTH 1\nvoid main() {}\n", {"SHADOWS_DEPTH"}},
        {"#version 300 es\n#define SHADOWS_SCREEN 1\n#define SHADOWS_SOFT 1\nvoid main() {}\n",
         {"SHADOWS_SCREEN", "SHADOWS_SOFT"}},
    };
    const dynamic_array<uint8_t>& blob = shader->GetProgramBlob();
    for (int slot : {1, 2})
    {
        const dynamic_array<SerializedSubProgram>& variants = pass.programs[slot].m_SubPrograms;
        // One plain program and one for each of the two keyword texts. The fragment slot has as
        // many as the vertex slot, though its sources are empty.
        ASSERT_EQ(variants.size(), 3u);
        for (size_t v = 0; v < 3; ++v)
        {
            SCOPED_TRACE(testing::Message() << "slot " << slot << " variant " << v);
            const uint8_t* start = nullptr;
            const uint8_t* end = nullptr;
            ASSERT_EQ(ProgramBlob::FindEntry(blob.data(), blob.size(), variants[v].m_BlobIndex, &start, &end),
                      ProgramBlob::kEntryFound);
            SerializedSubProgram* entry = ProgramBlob::ReadProgramBlobEntry(start, end);
            ASSERT_NE(entry, nullptr);
            // The defines come after the version line because GLSL wants #version ahead of other
            // directives. The fragment slot has no text to put them in and stays empty.
            EXPECT_EQ(std::string(entry->m_Code.begin(), entry->m_Code.end()), slot == 1 ? expected[v].text : "");
            ShaderKeywordSet keywords;
            // The expected set is built through the same global table the reader uses, so equal
            // names give equal bits whatever numbers they were given.
            for (const char* name : expected[v].keywords)
                keywords.Enable(ShaderKeywords::GetOrCreate(name));
            EXPECT_EQ(entry->m_KeywordSet, keywords);
            PLIMO_DELETE(entry, kMemShader);
        }
    }
    // Shader and file are let go before the keyword table, which their programs' keyword sets were
    // made with.
    Object::DestroyAndFree(shader);
    file->Release();
    if (ownsKeywords)
        ShaderKeywords::Cleanup();
}

// The procedural example: a package, a material and its two outputs, each in its class's own layout, so
// the streamed reader takes them as they are.
TEST_F(DataWriterTest, ProceduralObjectsAreWrittenInTheirClassesLayouts)
{
    // Found relative to the sample descriptions, whose path the build supplies. If the file cannot
    // be opened the text is empty and the parse below stops the test.
    std::ifstream input(std::string(PLIMO_SAMPLE_DESCRIPTIONS) + "/../Tools/DataWriter/Examples/procedural.json");
    std::stringstream text;
    text << input.rdbuf();
    DataDescription description;
    std::string error;
    ASSERT_TRUE(ParseDataDescription(text.str(), description, error)) << error;
    dynamic_array<uint8_t> bytes(kMemSerialization);
    ASSERT_TRUE(WriteDataDescription(description, bytes));
    LoadedSerializedFile* file = PLIMO_NEW(LoadedSerializedFile, kMemSerialization)(kMemSerialization);
    MemoryCacheReader* cacher = PLIMO_NEW(MemoryCacheReader, kMemSerialization)(bytes);
    ASSERT_EQ(file->OpenWithCacher(cacher, nullptr, 0, 0, -1), kSerializedFileOpenSucceeded);
    // Four objects are read below, 900 to 903, but the two outputs are of one class and share a
    // type entry.
    ASSERT_EQ(file->GetTypes().size(), 3u);
    bool found = false;

    auto* archive = static_cast<SubstanceArchive*>(
        Object::CreateObjectOfType(SubstanceArchive::GetClassTypeRecord(), 0, kMemBaseObject));
    EXPECT_TRUE(file->ReadObject(900, 0, false, nullptr, &found, *archive));
    EXPECT_STREQ(archive->GetName(), "rock");
    EXPECT_EQ(archive->GetPackageData()->assembly.size(), 12u);

    auto* material = static_cast<ProceduralMaterial*>(
        Object::CreateObjectOfType(ProceduralMaterial::GetClassTypeRecord(), 0, kMemBaseObject));
    EXPECT_TRUE(file->ReadObject(901, 0, false, nullptr, &found, *material));
    EXPECT_STREQ(material->GetName(), "Rock");
    EXPECT_EQ(material->GetWidth(), 2);
    EXPECT_FALSE(material->GetGenerateMipmaps());
    EXPECT_EQ(material->GetLoadingBehavior(), kProceduralGenerateAtLoad);
    // The package, the material and its outputs refer to each other by local identifier: the
    // material points to 900 and to its textures, and each texture read below can be checked
    // against 901.
    EXPECT_EQ(material->GetSubstancePackageID(), 900);
    ASSERT_EQ(material->GetTextures().size(), 2u);
    EXPECT_EQ(material->GetTextures()[1].GetInstanceID(), 903);
    const dynamic_array<SubstanceInput>& inputs = material->GetData().inputs;
    ASSERT_EQ(inputs.size(), 3u);
    EXPECT_EQ(inputs[0].label, "Colour");
    EXPECT_FLOAT_EQ(inputs[0].value.scalar[1], 0.5f);
    // Both flags have to be present and no others, since the whole field is compared and not a
    // single bit.
    EXPECT_EQ(inputs[0].flags, uint32_t{kSubstanceInputClamp | kSubstanceInputDirty});
    EXPECT_EQ(inputs[1].alteredTexturesUID, (SubstanceIdentifierSet{20, 21}));
    ASSERT_EQ(inputs[1].enumValues.size(), 2u);
    EXPECT_EQ(inputs[1].enumValues[1].text, "cobbles");
    EXPECT_EQ(inputs[2].internalIdentifier, 12u);
    EXPECT_EQ(material->GetData().prototypeName, "rock");

    auto* texture = static_cast<ProceduralTexture*>(
        Object::CreateObjectOfType(ProceduralTexture::GetClassTypeRecord(), 0, kMemBaseObject));
    EXPECT_TRUE(file->ReadObject(902, 0, false, nullptr, &found, *texture));
    EXPECT_EQ(texture->GetSubstanceMaterialID(), 901);
    // Two 32-bit numbers in one 64-bit ID. Here both halves are 20, which gives 20 * 4294967296 +
    // 20 = 85899345940. The cast to 64 bits comes before the shift, as shifting an int that far is
    // undefined.
    EXPECT_EQ(texture->GetOutputInfo().textureUID, (uint64_t{20} << 32) | 20);
    // A baked picture of 2 x 2 pixels in RGBA32 takes 2 * 2 * 4 = 16 bytes, in line with the
    // parameters checked next.
    EXPECT_EQ(texture->GetBakedData().size(), 16u);
    EXPECT_EQ(texture->GetBakedParameters(), (TextureParameters{2, 2, 1, kTexFormatRGBA32}));
    // Uses the object that still holds the first output. The second has no baked data, so the 16
    // bytes from before have to be gone afterwards.
    EXPECT_TRUE(file->ReadObject(903, 0, false, nullptr, &found, *texture));
    EXPECT_EQ(texture->GetOutputInfo().format, kProceduralOutputCompressedNoAlpha);
    EXPECT_TRUE(texture->GetBakedData().empty());

    // Checked after all four reads, so each of the three types has been used by then.
    for (const SerializedTypeEntry& type : file->GetTypes())
        EXPECT_EQ(type.conversionState, kTypeEqualsRunningLayout) << type.GetClassID();
    EXPECT_TRUE(m_Log.Entries().empty());
    // The three pointers are cast to the common base so that one list can hold them. Only one
    // texture object exists, although two were read.
    for (Object* object : {static_cast<Object*>(archive), static_cast<Object*>(material), static_cast<Object*>(texture)})
        Object::DestroyAndFree(object);
    file->Release();
}

// Pins the local identifiers of the built-in shaders, because the engine refers to them by number.
// It reads the description alone and writes no file.
TEST_F(DataWriterTest, SampleBuiltinShadersSitAtTheirBuiltinIdentifiers)
{
    // The built-in font takes its bytes from the file the build names.
    SetDataWriterInputFile("DejaVuSans", PLIMO_DEJAVU_SANS_FONT);
    std::ifstream in(std::string(PLIMO_SAMPLE_DESCRIPTIONS) + "/plimo default resources.json");
    std::stringstream text;
    text << in.rdbuf();
    DataDescription description;
    std::string error;
    ASSERT_TRUE(ParseDataDescription(text.str(), description, error)) << error;
    // A map keeps the comparison independent of the order in the file and prints the full
    // difference when it fails.
    std::map<int64_t, std::string> shaders;
    for (const DescribedObject& object : description.objects)
    {
        // 48 is the class ID of shaders. Objects of other classes in the file are skipped, so
        // adding a font or a mesh does not affect this test.
        if (object.classID == 48)
            shaders[object.localIdentifier] = object.className;
    }
    // 71, the GUI's text shader, is reached through the always-included shaders, and 72-74, the terrain's
    // splat shaders, 75-76, the blit copies, 77-79, the tree billboard, tree picture and tree shaders, and
    // 80-82, the terrain's detail shaders, through the script mapper, and 83-84, the screen-space shadow
    // collection and the depth-normals texture, and 12300-12301, the light halo and the lens flare, through
    // the graphics settings, 13100-13101, the GUI's texture clip and blit shaders, through the script
    // mapper, 13102, the motion vectors, through the graphics settings, and 14200-14201, the deferred
    // shading and stencil-write shaders, 14600, the pre-pass lighting shader, 14800-14802, the cube blend,
    // copy and blur shaders, and 14900, the deferred reflections, through the graphics settings and the
    // script mapper, and 15100-15103, the Standard shader of the default GI material and the GI debug
    // view's three shaders, and 15300, the deferred loops' depth-normals combine, through the script
    // mapper, not by built-in name.
    const std::map<int64_t, std::string> expected = {
        {17, "Shader"}, {68, "Shader"}, {69, "Shader"}, {70, "Shader"}, {71, "Shader"}, {72, "Shader"},
        {73, "Shader"}, {74, "Shader"}, {75, "Shader"}, {76, "Shader"}, {77, "Shader"}, {78, "Shader"},
        {79, "Shader"}, {80, "Shader"}, {81, "Shader"}, {82, "Shader"}, {83, "Shader"},
        {84, "Shader"}, {12300, "Shader"}, {12301, "Shader"}, {13100, "Shader"}, {13101, "Shader"},
        {13102, "Shader"}, {14200, "Shader"}, {14201, "Shader"}, {14600, "Shader"}, {14800, "Shader"},
        {14801, "Shader"}, {14802, "Shader"}, {14900, "Shader"}, {15100, "Shader"}, {15101, "Shader"},
        {15102, "Shader"}, {15103, "Shader"}, {15300, "Shader"}};
    // The maps have to be equal, so a new built-in shader fails the test as well as a missing one
    // and has to be entered in the list above.
    EXPECT_EQ(shaders, expected);
}
} // namespace

namespace
{
// The values one camera is expected to have. The tests fill it by position, so the order of the
// members matters: most of them are numbers, and swapping two would still compile in many cases.
struct DescribedCamera
{
    int64_t localIdentifier;
    bool orthographic;
    uint32_t clearFlags;
    float nearClip, fieldOfView, depth, red;
    int32_t renderingPath;
    // The file resolves references; with no persistent manager the mapping is the identity, under which
    // (file, path) reads as the path ID.
    int32_t targetReference;
    bool hdr;
};

// Every described camera of the file is read by the fast reader (its layout is the class's own) into a
// camera with the described values.
void ExpectDescribedCameras(const std::string& json, const std::vector<DescribedCamera>& cameras)
{
    // The file is written once and all wanted cameras are read from it, each into a new object so
    // that no value can be left over from the one before.
    DataDescription description;
    std::string error;
    ASSERT_TRUE(ParseDataDescription(json, description, error)) << error;
    dynamic_array<uint8_t> bytes(kMemSerialization);
    ASSERT_TRUE(WriteDataDescription(description, bytes));
    LoadedSerializedFile* file = PLIMO_NEW(LoadedSerializedFile, kMemSerialization)(kMemSerialization);
    MemoryCacheReader* cacher = PLIMO_NEW(MemoryCacheReader, kMemSerialization)(bytes);
    ASSERT_EQ(file->OpenWithCacher(cacher, nullptr, 0, 0, -1), kSerializedFileOpenSucceeded);
    for (const DescribedCamera& want : cameras)
    {
        SCOPED_TRACE(want.localIdentifier);
        Camera* camera =
            static_cast<Camera*>(Object::CreateObjectOfType(Camera::GetClassTypeRecord(), 0, kMemBaseObject));
        bool found = false;
        // Read with only this camera in hand, without the objects it refers to. The checks
        // therefore compare references by ID and do not follow them.
        EXPECT_TRUE(file->ReadObject(want.localIdentifier, 0, false, nullptr, &found, *camera));
        EXPECT_TRUE(found);
        // The file's table gives the type index for the identifier, and that leads to the state of
        // the type. It is looked up after the read, as in the other tests that check which reader
        // served.
        for (const SerializedObjectEntry& entry : file->GetObjects())
            if (entry.localIdentifier == want.localIdentifier)
                EXPECT_EQ(file->GetTypes()[entry.typeIndex].conversionState, kTypeEqualsRunningLayout);
        // From the culling mask on, and for the enabled flag, the expected values are fixed: they
        // have to hold for each described camera, so a sample with a narrower viewport or another
        // mask would need them moved into the struct.
        EXPECT_TRUE(camera->GetEnabled());
        EXPECT_EQ(camera->GetOrthographic(), want.orthographic);
        EXPECT_EQ(camera->GetClearFlags(), want.clearFlags);
        EXPECT_FLOAT_EQ(camera->GetNearClipPlane(), want.nearClip);
        EXPECT_FLOAT_EQ(camera->GetFieldOfView(), want.fieldOfView);
        EXPECT_FLOAT_EQ(camera->GetDepth(), want.depth);
        EXPECT_FLOAT_EQ(camera->GetBackgroundColor().r, want.red);
        EXPECT_EQ(camera->GetRenderingPath(), want.renderingPath);
        EXPECT_EQ(camera->GetTargetTextureInstanceID(), want.targetReference);
        EXPECT_EQ(camera->GetAllowHDR(), want.hdr);
        EXPECT_EQ(camera->GetCullingMask(), ~0u);
        EXPECT_EQ(camera->GetNormalizedViewportRect().width, 1.0f);
        EXPECT_EQ(camera->GetTargetEye(), 3);
        EXPECT_FLOAT_EQ(camera->GetStereoSeparation(), 0.022f);
        Object::DestroyAndFree(camera);
    }
    file->Release();
}

// Returns an empty text for a file that cannot be opened. The failure then shows up in the parse
// of the caller, not here.
std::string ReadDescriptionFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
} // namespace

TEST_F(DataWriterTest, DescribedCamerasAreLaidOutLikeTheCameraClass)
{
    // The sample scene's perspective camera, and the tool's example of an orthographic and a perspective
    // camera.
    ExpectDescribedCameras(ReadDescriptionFile(std::string(PLIMO_SAMPLE_DESCRIPTIONS) + "/level0.json"),
                           {{303, false, 2, 0.3f, 60.0f, 0.0f, 0.1f, -1, 0, false}});
    // The path is put together by the compiler from two adjacent literals, so the macro has to be
    // a string literal. The two cameras differ in projection, clear flags, depth, rendering path,
    // target and HDR, which makes a mixed-up pair of fields likely to show.
    ExpectDescribedCameras(ReadDescriptionFile(PLIMO_DATAWRITER_EXAMPLES "/camera.json"),
                           {{3, true, 2, 0.3f, 60.0f, 0.0f, 0.1f, -1, 0, false},
                            {6, false, 1, 0.01f, 45.0f, -1.0f, 0.19215687f, 3, 7, true}});
    EXPECT_TRUE(m_Log.Entries().empty());
}

namespace
{
// The sample avatar as the shared assets describe it, read from the written file.
Avatar* ReadSampleAvatar()
{
    // Uses EXPECT because the function returns a value, where ASSERT would not compile. The object
    // is returned even after a failure, so the caller checks GetAsset before using it.
    DataDescription description;
    std::string error;
    EXPECT_TRUE(ParseDataDescription(ReadDescriptionFile(std::string(PLIMO_SAMPLE_DESCRIPTIONS) +
                                                         "/sharedassets0.assets.json"),
                                     description, error))
        << error;
    dynamic_array<uint8_t> bytes(kMemSerialization);
    EXPECT_TRUE(WriteDataDescription(description, bytes));
    LoadedSerializedFile* file = PLIMO_NEW(LoadedSerializedFile, kMemSerialization)(kMemSerialization);
    MemoryCacheReader* cacher = PLIMO_NEW(MemoryCacheReader, kMemSerialization)(bytes);
    EXPECT_EQ(file->OpenWithCacher(cacher, nullptr, 0, 0, -1), kSerializedFileOpenSucceeded);
    Avatar* avatar = static_cast<Avatar*>(Object::CreateObjectOfType(Avatar::GetClassTypeRecord(), 0, kMemBaseObject));
    bool found = false;
    // 9 is the avatar's local identifier in the sample's shared assets.
    EXPECT_TRUE(file->ReadObject(9, 0, false, nullptr, &found, *avatar));
    EXPECT_TRUE(found);
    for (const SerializedObjectEntry& entry : file->GetObjects())
        if (entry.localIdentifier == 9)
            EXPECT_EQ(file->GetTypes()[entry.typeIndex].conversionState, kTypeEqualsRunningLayout);
    // The avatar is used after the file has been released, so what it holds has to be its own. The
    // caller destroys it.
    file->Release();
    return avatar;
}
} // namespace

// Checks the hierarchy, the hashes and the name table of the sample avatar, then sends it through
// three ways of reading and compares the bytes written again.
TEST_F(DataWriterTest, TheSampleAvatarNamesItsNodesByTheirPaths)
{
    Avatar* avatar = ReadSampleAvatar();
    ASSERT_NE(avatar->GetAsset(), nullptr);
    EXPECT_STREQ(avatar->GetName(), "Walker");
    const kinevra::AvatarConstant& constant = *avatar->GetAsset();
    const char* const kPaths[] = {"", "Hips", "Hips/Spine", "Hips/Spine/Head", "Hips/LegL", "Hips/LegR", "Body"};
    // Parents are positions in the list of paths: "Hips/Spine/Head" at index 3 has parent 2, which
    // is "Hips/Spine", and both legs have 1, the hips. -1 marks the root.
    const int32_t kParents[] = {-1, 0, 1, 2, 1, 1, 0};
    ASSERT_FALSE(constant.m_AvatarSkeleton.IsNull());
    const kinevra::Skeleton& skeleton = *constant.m_AvatarSkeleton;
    ASSERT_EQ(skeleton.m_Count, 7u);
    ASSERT_EQ(constant.m_SkeletonNameIDCount, 7u);
    for (uint32_t i = 0; i < 7; ++i)
    {
        SCOPED_TRACE(kPaths[i]);
        // The hash covers the path from the root, without the root's own name. The skeleton, the
        // name ID array and the keys of the name table all have to hold the same value.
        const uint32_t id = CRC32End(CRC32Update(CRC32Begin(), kPaths[i], std::strlen(kPaths[i])));
        EXPECT_EQ(skeleton.m_ID[i], id);
        EXPECT_EQ(constant.m_SkeletonNameIDArray[i], id);
        EXPECT_EQ(skeleton.m_Node[i].m_ParentId, kParents[i]);
        // The table gives the text back for a hash, so a lookup must find the path before it can
        // be compared.
        ASSERT_EQ(avatar->GetTOS().count(id), 1u);
        EXPECT_STREQ(avatar->GetTOS().at(id).c_str(), kPaths[i]);
    }
    // The root's path is empty, and the CRC-32 of no bytes is 0.
    EXPECT_EQ(skeleton.m_ID[0], 0u);
    EXPECT_EQ(constant.m_DefaultPose->m_X[1].t.y, 1);
    EXPECT_EQ(constant.m_AvatarSkeletonPose->m_X[4].t.x, -0.2f);
    EXPECT_EQ(constant.m_RootMotionBoneIndex, -1);
    // The stored size covers the constant and the arrays it points to, so it has to be larger than
    // the struct alone.
    EXPECT_GT(avatar->GetAvatarSize(), sizeof(kinevra::AvatarConstant));
    EXPECT_TRUE(kinevra::ValidateAvatarConstant(constant));

    // Every back end gives the same avatar back.
    const dynamic_array<uint8_t> stored = WriteObject(*avatar);
    // The assertions in here return from the lambda only, so a failure in one way of reading does
    // not keep the others from being tried.
    auto expectSame = [&](Avatar& read, const char* how) {
        SCOPED_TRACE(how);
        ASSERT_NE(read.GetAsset(), nullptr);
        const dynamic_array<uint8_t> again = WriteObject(read);
        ASSERT_EQ(again.size(), stored.size());
        EXPECT_EQ(std::memcmp(again.data(), stored.data(), stored.size()), 0);
    };
    auto fresh = [] {
        return static_cast<Avatar*>(Object::CreateObjectOfType(Avatar::GetClassTypeRecord(), 0, kMemBaseObject));
    };
    Avatar* native = fresh();
    // The data is written anew before each read. The swapped case changes the bytes in place, so
    // one shared array would make the cases depend on their order.
    dynamic_array<uint8_t> bytes = WriteObject(*avatar);
    ReadObject(*native, bytes);
    expectSame(*native, "native");
    Avatar* byTree = fresh();
    bytes = WriteObject(*avatar);
    // Reads through the layout generated from the original avatar, field by field, as is done when
    // the stored layout is not the running one.
    ReadObjectByTypeTree(*byTree, *avatar, bytes);
    expectSame(*byTree, "type tree");
    TypeTree tree(kMemTypeTree);
    BuildTypeTree(*avatar, tree);
    bytes = WriteObject(*avatar);
    // Turns the data into the other byte order with the help of the type tree, which tells how
    // wide each value is. The swapping reader below then has to undo it, so a field of the wrong
    // width in either place changes the result.
    SwapDataByTypeTree(tree.Root(), bytes.data(), 0, bytes.size());
    Avatar* swapped = fresh();
    ReadObject<BlockReadTransferSwapped>(*swapped, bytes, kSwapEndianess);
    expectSame(*swapped, "swapped");
    // All four objects were created for this test, the sample avatar by its helper, and are freed
    // together after the last comparison.
    for (Avatar* a : {avatar, native, byTree, swapped})
        Object::DestroyAndFree(a);
    EXPECT_FALSE(m_Log.Contains("Avatar"));
}

namespace
{
// The clips and the avatar sit in the same description file. Each caller picks its object by local
// identifier.
std::string ReadSampleSharedAssetsText()
{
    std::ifstream in(std::string(PLIMO_SAMPLE_DESCRIPTIONS) + "/sharedassets0.assets.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The object at a local identifier of written data, read as the player reads it.
template <typename T>
T* ReadWrittenObject(const std::string& json, int64_t localIdentifier)
{
    // Parses and writes the whole description for each object that is asked for. That is slower
    // than sharing the file, but each result stands alone and depends on no other read.
    DataDescription description;
    std::string error;
    EXPECT_TRUE(ParseDataDescription(json, description, error)) << error;
    dynamic_array<uint8_t> bytes(kMemSerialization);
    EXPECT_TRUE(WriteDataDescription(description, bytes));
    LoadedSerializedFile* file = PLIMO_NEW(LoadedSerializedFile, kMemSerialization)(kMemSerialization);
    MemoryCacheReader* cacher = PLIMO_NEW(MemoryCacheReader, kMemSerialization)(bytes);
    EXPECT_EQ(file->OpenWithCacher(cacher, nullptr, 0, 0, -1), kSerializedFileOpenSucceeded);
    // The type comes from the template argument, not from the file, so the identifier has to
    // belong to an object of class T.
    T* object = static_cast<T*>(Object::CreateObjectOfType(T::GetClassTypeRecord(), 0, kMemBaseObject));
    bool found = false;
    EXPECT_TRUE(file->ReadObject(localIdentifier, 0, false, nullptr, &found, *object));
    EXPECT_TRUE(found);
    // The written layout has to equal that of the running class, here looked up through the
    // object's own entry because the file holds several classes.
    for (const SerializedObjectEntry& entry : file->GetObjects())
        if (entry.localIdentifier == localIdentifier)
            EXPECT_EQ(file->GetTypes()[entry.typeIndex].conversionState, kTypeEqualsRunningLayout);
    file->Release();
    return object;
}

// Names the type once for the clip tests. The caller destroys the result.
AnimationClip* ReadWrittenClip(const std::string& json, int64_t localIdentifier)
{
    return ReadWrittenObject<AnimationClip>(json, localIdentifier);
}
} // namespace

// Goes through the four sample clips and compares the editable curves with the compiled muscle
// clip built from them. At the end each clip is read again from shortened data.
TEST_F(DataWriterTest, TheSampleClipsCarryTheirCurvesEventsAndMuscleClips)
{
    const std::string json = ReadSampleSharedAssetsText();
    const struct
    {
        int64_t id;
        const char* name;
        float length;
        bool loop;
        std::vector<std::pair<float, const char*>> events;
    } cases[] = {{10, "Idle", 2, true, {}},
                 {11, "Walk", 1, true, {{0.25f, "OnFootstep"}, {0.75f, "OnFootstep"}}},
                 {12, "Run", 0.6f, true, {}},
                 {13, "Wave", 1.5f, false, {{0.5f, "OnWave"}}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        AnimationClip* clip = ReadWrittenClip(json, c.id);
        // Holds for later clips only because the log is cleared at the end of each round, after
        // the cut reads have filled it.
        EXPECT_TRUE(m_Log.Entries().empty());
        EXPECT_STREQ(clip->GetName(), c.name);
        EXPECT_FALSE(clip->IsLegacy());
        EXPECT_EQ(clip->IsLooping(), c.loop);
        // A looping clip is stored with wrap mode 2 and one that plays once with 1, in step with
        // the loop flag checked above.
        EXPECT_EQ(clip->m_WrapMode, c.loop ? 2 : 1);
        EXPECT_EQ(clip->m_PositionCurves.size(), 1u);
        EXPECT_EQ(clip->m_RotationCurves.size(), 4u);
        // Asserted, since the loop below indexes the clip's events by the expected count.
        ASSERT_EQ(clip->m_Events.size(), c.events.size());
        for (size_t i = 0; i < c.events.size(); ++i)
        {
            EXPECT_EQ(clip->m_Events[i].time, c.events[i].first);
            EXPECT_STREQ(clip->m_Events[i].functionName.c_str(), c.events[i].second);
        }
        const std::pair<float, float> range = clip->GetRange();
        EXPECT_FLOAT_EQ(range.first, 0);
        // The end of the range is the described length in seconds, so Run ends at 0.6 and Wave at
        // 1.5.
        EXPECT_FLOAT_EQ(range.second, c.length);
        EXPECT_FLOAT_EQ(clip->GetAverageDuration(), c.length);

        const kinevra::ClipMuscleConstant* muscle = clip->GetMuscleClip();
        ASSERT_NE(muscle, nullptr);
        EXPECT_GE(clip->GetMuscleClipSize(), sizeof(kinevra::ClipMuscleConstant));
        EXPECT_FALSE(clip->IsHumanMotion());
        const kinevra::Clip& curves = *muscle->m_Clip;
        // Hips position (3) and four rotations (4 each), one streamed curve per component.
        ASSERT_EQ(curves.m_StreamedClip.curveCount, 19u);
        // One binding stands for a whole transform property and not for one component: one
        // position and four rotations make five.
        ASSERT_EQ(clip->m_ClipBindingConstant.genericBindings.size(), 5u);
        const GenericBinding& hips = clip->m_ClipBindingConstant.genericBindings[0];
        EXPECT_EQ(hips.path, ComputeCRC32("Hips", 4));
        // Attribute 1 is the position and 2 the rotation of a transform. For these the number
        // replaces the hash of a property name, while the path is still a hash.
        EXPECT_EQ(hips.attribute, 1u);
        EXPECT_EQ(hips.typeID, 4);
        EXPECT_EQ(clip->m_ClipBindingConstant.genericBindings[1].attribute, 2u);
        // The array maps human bindings to clip values. These clips animate transforms only, so no
        // entry points to a value.
        for (int32_t index : muscle->m_IndexArray)
            EXPECT_EQ(index, -1);

        // The stream's cubics give the curves' own values at any time.
        kinevra::memory::KinevraAllocator records(kMemAnimation);
        kinevra::ClipEvaluationCache* cache =
            kinevra::CreateClipEvaluationCache(curves, kinevra::GetClipCurveCount(curves), records);
        kinevra::ClipValueBuffer* buffer = kinevra::CreateClipValueBuffer(curves, records);
        // Takes steps of a seventh of the length, which fall between keys as well as on them.
        // Adding up floats may pass the end by a rounding error, so the last step is not certain
        // to be sampled.
        for (float t = 0; t <= c.length; t += c.length / 7)
        {
            kinevra::EvaluateClip(curves, t, *cache, *buffer);
            const Vector3f position = clip->m_PositionCurves[0].curve.EvaluateClamped(t);
            // Value 1 is the y of the hips, as the position comes first with x, y and z at 0 to 2.
            EXPECT_NEAR(buffer->values[1], position.y, 1e-4f) << t;
            const Quaternionf legL = clip->m_RotationCurves[2].curve.EvaluateClamped(t);
            // 3 + 4 * 2 = 11 is the x of the third rotation: three position values, then two whole
            // rotations of four come before it.
            EXPECT_NEAR(buffer->values[3 + 4 * 2], legL.x, 1e-4f) << t;
        }
        // The start value of the hips' height: 0.95 for Run, identifier 12, and 1.0 for the other
        // three.
        EXPECT_NEAR(muscle->m_ValueArrayDelta[1].m_Start, 0.95f + (c.id == 12 ? 0 : 0.05f), 1e-6f);
        kinevra::DestroyClipValueBuffer(buffer, records);
        kinevra::DestroyClipEvaluationCache(cache, records);

        // Cut anywhere, the clip reads without leaving its data and keeps no muscle clip sampling could
        // not trust.
        const dynamic_array<uint8_t> whole = WriteObject(*clip);
        // Cuts at 0, 29, 58 and so on, so the data ends in the middle of fields, of arrays and of
        // the muscle clip. A step of one byte would test more but reads the clip far more often.
        for (size_t cut = 0; cut < whole.size(); cut += 29)
        {
            dynamic_array<uint8_t> part(kMemTempAlloc);
            part.assign(whole.begin(), whole.begin() + cut);
            AnimationClip* cutClip = static_cast<AnimationClip*>(
                Object::CreateObjectOfType(AnimationClip::GetClassTypeRecord(), 0, kMemBaseObject));
            ReadObject(*cutClip, part);
            // A missing muscle clip is a valid outcome of a cut read. One that is present has to
            // pass validation, because sampling follows its offsets without checking them again.
            if (cutClip->GetMuscleClip() != nullptr)
                EXPECT_TRUE(kinevra::ValidateClipMuscleConstant(*cutClip->GetMuscleClip())) << cut;
            Object::DestroyAndFree(cutClip);
        }
        m_Log.Clear(); // the cut reads report their short data
        Object::DestroyAndFree(clip);
    }
}

// Mixes one transform curve, two muscle curves and one ordinary Animator property, to show that
// only the muscles get an entry in the index array.
TEST_F(DataWriterTest, MuscleCurvesAreNamedByTheirHumanBindingAndIndexed)
{
    // A transform curve first, so the muscle curves' values sit behind its four components.
    const std::string json =
        std::string(R"({"objects": [{"localIdentifier": 5, "classID": 74, "className": "AnimationClip", )") +
        R"("version": 6, "clip": {"name": "Bend", "curves": [)" +
        R"({"path": "Hips", "attribute": "m_LocalRotation", "keys": [[0, 0,0,0,1, 0,0,0,0, 0,0,0,0]]},)" +
        R"({"attribute": "Spine Front-Back", "class": "Animator", "keys": [[0, 0.2, 0, 0], [1, 0.6, 0, 0]]},)" +
        R"({"attribute": "Left Arm Down-Up", "class": "Animator", "keys": [[0, -0.5, 0, 0], [1, 0.5, 0, 0]]},)" +
        R"({"attribute": "m_Speed", "class": "Animator", "keys": [[0, 1, 0, 0]]}]}}]})";
    AnimationClip* clip = ReadWrittenClip(json, 5);
    const kinevra::ClipMuscleConstant* muscle = clip->GetMuscleClip();
    ASSERT_NE(muscle, nullptr);
    // Muscles are looked up by the hash of their name. 16 is the length of each of the two names
    // and has to follow when a name is changed.
    const uint32_t spine = kinevra::FindHumanBindingIndex(ComputeCRC32("Spine Front-Back", 16));
    const uint32_t arm = kinevra::FindHumanBindingIndex(ComputeCRC32("Left Arm Down-Up", 16));
    // The lookup gives all bits set for an unknown name. Without this check the loop below would
    // find no match and blame the index array.
    ASSERT_NE(spine, 0xFFFFFFFFu);
    ASSERT_NE(arm, 0xFFFFFFFFu);
    for (uint32_t k = 0; k < kinevra::kHumanBindingCount; ++k)
        EXPECT_EQ(muscle->m_IndexArray[k], k == spine ? 4 : k == arm ? 5 : -1) << k;
    EXPECT_TRUE(clip->IsHumanMotion());
    const dynamic_array<GenericBinding>& bindings = clip->m_ClipBindingConstant.genericBindings;
    ASSERT_EQ(bindings.size(), 4u);
    // Type 8 marks the two muscle bindings. Binding 0 is the rotation of the hips, which is why
    // the muscles start at 1.
    EXPECT_EQ(bindings[1].customType, 8);
    EXPECT_EQ(bindings[2].customType, 8);
    // Any other Animator property stays a float binding.
    EXPECT_NE(bindings[3].customType, 8);
    // The delta array uses the same value numbering: entry 5 is the arm, whose last key is 0.5.
    EXPECT_NEAR(muscle->m_ValueArrayDelta[5].m_Stop, 0.5f, 1e-6f);
    Object::DestroyAndFree(clip);
}

// A light's curves are stored as its binding names them: its kind and the CRC-32 of the property's path.
TEST_F(DataWriterTest, LightCurvesAreBoundThroughTheLightsBinding)
{
    const std::string json =
        std::string(R"({"objects": [{"localIdentifier": 5, "classID": 74, "className": "AnimationClip", )") +
        R"("version": 6, "clip": {"name": "Dim", "curves": [)" +
        R"({"attribute": "m_Intensity", "class": "Light", "keys": [[0, 1, -0.8, -0.8], [1, 0.2, -0.8, -0.8]]},)" +
        R"({"path": "Bulb", "attribute": "m_Color.g", "class": "Light", "keys": [[0, 1, 0, 0]]},)" +
        R"({"attribute": "m_Weight", "class": "Light", "keys": [[0, 1, 0, 0]]}]}}]})";
    // Three curves of one component each, so the bindings and the values have the same indices in
    // this clip.
    AnimationClip* clip = ReadWrittenClip(json, 5);
    const dynamic_array<GenericBinding>& bindings = clip->m_ClipBindingConstant.genericBindings;
    ASSERT_EQ(bindings.size(), 3u);
    // Listed in the order of the curves. The empty path is the object that carries the animation
    // itself.
    const struct
    {
        const char* path;
        const char* attribute;
        uint8_t customType;
    } expected[] = {{"", "m_Intensity", 25}, {"Bulb", "m_Color.g", 25}, {"", "m_Weight", 0}};
    for (size_t i = 0; i < bindings.size(); ++i)
    {
        SCOPED_TRACE(expected[i].attribute);
        EXPECT_EQ(bindings[i].path, ComputeCRC32(expected[i].path, std::strlen(expected[i].path)));
        EXPECT_EQ(bindings[i].attribute, ComputeCRC32(expected[i].attribute, std::strlen(expected[i].attribute)));
        EXPECT_EQ(bindings[i].typeID, 108);
        // m_Weight names the same class but gets type 0, so the special type depends on the
        // property and not only on the class.
        EXPECT_EQ(bindings[i].customType, expected[i].customType);
    }
    // A fixed number next to the computed ones. The loop takes its expectation from ComputeCRC32,
    // so a change in that function would go unnoticed there and is caught here.
    EXPECT_EQ(bindings[0].attribute, 898800009u);
    ASSERT_NE(clip->GetMuscleClip(), nullptr);
    // The intensity falls from 1 to 0.2, and the stop value is that of the last key.
    EXPECT_NEAR(clip->GetMuscleClip()->m_ValueArrayDelta[0].m_Stop, 0.2f, 1e-6f);
    Object::DestroyAndFree(clip);
}

namespace
{
// A humanoid with the bones a human needs, Hips at 1 m, and a prop that is no bone. limbs maps the limb
// bones by their node paths; extra holds further entries of the "bones" table and the human's settings.
const char* const kHumanoidLimbs =
    R"("LeftUpperLeg": "Hips/LegL", "LeftLowerLeg": "Hips/LegL/KneeL", "LeftFoot": "Hips/LegL/KneeL/FootL", )"
    R"("RightUpperLeg": "Hips/LegR", "RightLowerLeg": "Hips/LegR/KneeR", "RightFoot": "Hips/LegR/KneeR/FootR", )"
    R"("LeftLowerArm": "Hips/Spine/ArmL/ElbowL", "LeftHand": "Hips/Spine/ArmL/ElbowL/HandL", )"
    R"("RightUpperArm": "Hips/Spine/ArmR", "RightLowerArm": "Hips/Spine/ArmR/ElbowR", )"
    R"("RightHand": "Hips/Spine/ArmR/ElbowR/HandR")";

// Builds the same node tree for all humanoid tests and adds the given human settings, which have
// to be a complete JSON object. The nodes are the root, Prop, Hips, three for each leg, Spine,
// Head and three for each arm, 17 in all.
std::string HumanoidAvatarJson(const std::string& human)
{
    // Positions are relative to the parent. The leg starts 0.05 below the hips and goes down 0.45
    // and 0.42, so from hips at 1 the foot ends at 1 - 0.92 = 0.08.
    auto leg = [](const char* side, float x)
    {
        const std::string s(side), p = std::to_string(x);
        return R"({"name": "Leg)" + s + R"(", "position": [)" + p +
               R"(, -0.05, 0], "children": [{"name": "Knee)" + s +
               R"(", "position": [0, -0.45, 0], "children": [{"name": "Foot)" + s +
               R"(", "position": [0, -0.42, 0]}]}]})";
    };
    // The same sideways offset is used for shoulder, elbow and hand. With 0.2 they lie 0.2, 0.4
    // and 0.6 from the middle, at the height 1 + 0.2 + 0.3 = 1.5.
    auto arm = [](const char* side, float x)
    {
        const std::string s(side), p = std::to_string(x);
        return R"({"name": "Arm)" + s + R"(", "position": [)" + p +
               R"(, 0.3, 0], "children": [{"name": "Elbow)" + s + R"(", "position": [)" + p +
               R"(, 0, 0], "children": [{"name": "Hand)" + s + R"(", "position": [)" + p + R"(, 0, 0]}]}]})";
    };
    // The limb paths in the tests leave out the root "Hero", as paths begin below the root.
    // Renaming a node here means changing the tables of bones too.
    return std::string(R"({"objects": [{"localIdentifier": 9, "classID": 90, "className": "Avatar", )") +
           R"("version": 1, "avatar": {"name": "Hero", "root": {"name": "Hero", "children": [)" +
           R"({"name": "Prop"}, {"name": "Hips", "position": [0, 1, 0], "children": [)" + leg("L", -0.1f) +
           ", " + leg("R", 0.1f) +
           R"(, {"name": "Spine", "position": [0, 0.2, 0], "children": [{"name": "Head", )" +
           R"("position": [0, 0.4, 0]}, )" + arm("L", -0.2f) + ", " + arm("R", 0.2f) +
           "]}]}]}, \"human\": " + human + "}}]}";
}
} // namespace

// Gives the spine its limits, sign and post rotation and the left arm a length, and leaves the
// other bones as plain paths, so described and derived values can be told apart.
TEST_F(DataWriterTest, AvatarsWithAHumanCarryItsSkeletonAxesAndSettings)
{
    // A bone is either a path or an object with "path" and settings. Both forms occur here in one
    // table.
    const std::string human =
        std::string(R"({"bones": {"Hips": "Hips", "Spine": {"path": "Hips/Spine", "sign": [1, -1, 1], )") +
        R"("min": [-30, -20, -10], "max": [40, 20, 10], "postQ": [0, 0, 0.70710678, 0.70710678]}, )" +
        R"("Head": "Hips/Spine/Head", "LeftUpperArm": {"path": "Hips/Spine/ArmL", "length": 0.25}, )" +
        kHumanoidLimbs + R"(}, "armTwist": 0.3, "feetSpacing": 0.1})";
    Avatar* avatar = ReadWrittenObject<Avatar>(HumanoidAvatarJson(human), 9);
    EXPECT_TRUE(m_Log.Entries().empty());
    ASSERT_NE(avatar->GetAsset(), nullptr);
    const kinevra::AvatarConstant& constant = *avatar->GetAsset();
    EXPECT_TRUE(kinevra::ValidateAvatarConstant(constant));
    ASSERT_FALSE(constant.m_Human.IsNull());
    const kinevra::Human& h = *constant.m_Human;
    const kinevra::Skeleton& skeleton = *h.m_Skeleton;
    // The root and the fifteen bones; the prop is left out.
    ASSERT_EQ(skeleton.m_Count, 16u);
    EXPECT_EQ(skeleton.m_ID[0], 0u);
    // The table by human bone gives a node index in the human skeleton, not in the avatar's. -1
    // means the bone is not mapped, as for the chest below.
    const int32_t spine = h.m_HumanBoneIndex[kinevra::kSpine];
    ASSERT_GE(spine, 0);
    EXPECT_EQ(skeleton.m_ID[spine], ComputeCRC32("Hips/Spine", 10));
    EXPECT_EQ(h.m_HumanBoneIndex[kinevra::kChest], -1);
    // A node does not hold its axes but an index into the array of axes. This applies to bones;
    // the arm below is looked up in the same two steps.
    const kinevra::Axes& axes = skeleton.m_AxesArray[skeleton.m_Node[spine].m_AxesId];
    // Limits are described in degrees and stored in radians: -30 becomes about -0.5236 and 20
    // about 0.3491.
    EXPECT_NEAR(axes.m_Limit.m_Min.x, -30 * 0.017453293f, 1e-6f);
    EXPECT_NEAR(axes.m_Limit.m_Max.y, 20 * 0.017453293f, 1e-6f);
    EXPECT_EQ(axes.m_Sgn.y, -1.0f);
    EXPECT_NEAR(axes.m_PostQ.z, 0.70710678f, 1e-6f);
    // Spine's length is the distance to its first human child, Head.
    EXPECT_NEAR(axes.m_Length, 0.4f, 1e-6f);
    const int32_t arm = h.m_HumanBoneIndex[kinevra::kLeftUpperArm];
    // The described length is kept, although the elbow lies only 0.2 from the shoulder.
    EXPECT_NEAR(skeleton.m_AxesArray[skeleton.m_Node[arm].m_AxesId].m_Length, 0.25f, 1e-6f);
    EXPECT_FLOAT_EQ(h.m_Scale, 1.0f);
    EXPECT_FLOAT_EQ(h.m_ArmTwist, 0.3f);
    // Not in the description, so 0.5 is the default. The arm twist above and the feet spacing
    // below are described and keep their values.
    EXPECT_FLOAT_EQ(h.m_LegTwist, 0.5f);
    EXPECT_FLOAT_EQ(h.m_FeetSpacing, 0.1f);
    // The body stands between the feet and the shoulders.
    EXPECT_GT(h.m_RootX.t.y, 0.5f);
    EXPECT_LT(h.m_RootX.t.y, 1.5f);
    // Each human node knows its avatar node and back.
    ASSERT_EQ(constant.m_HumanSkeletonIndexCount, 16u);
    for (uint32_t i = 0; i < 16; ++i)
    {
        // The index array leads from a human node to the avatar's node and the reverse array back.
        // Comparing the name hashes as well makes sure that the pair is the same bone and not
        // merely a consistent numbering.
        const int32_t node = constant.m_HumanSkeletonIndexArray[i];
        ASSERT_GE(node, 0);
        EXPECT_EQ(constant.m_AvatarSkeleton->m_ID[node], skeleton.m_ID[i]);
        EXPECT_EQ(constant.m_HumanSkeletonReverseIndexArray[node], int32_t(i));
    }
    Object::DestroyAndFree(avatar);
}

// The written avatar and a clip of two muscle curves, played through the humanoid core as an animator
// without transforms plays them: the avatar's spine and arm nodes take the rotations their muscles give.
TEST_F(DataWriterTest, MuscleCurvesTurnTheWrittenHumansBonesByTheirMuscles)
{
    // All bones are given as plain paths, so the axes and limits are the derived ones. The
    // expected rotations below are computed from the same axes.
    const std::string human = std::string(R"({"bones": {"Hips": "Hips", "Spine": "Hips/Spine", )") +
                              R"("Head": "Hips/Spine/Head", "LeftUpperArm": "Hips/Spine/ArmL", )" +
                              kHumanoidLimbs + "}}";
    Avatar* avatar = ReadWrittenObject<Avatar>(HumanoidAvatarJson(human), 9);
    const std::string json =
        std::string(R"({"objects": [{"localIdentifier": 5, "classID": 74, "className": "AnimationClip", )") +
        R"("version": 6, "clip": {"name": "Bend", "curves": [)" +
        R"({"attribute": "Spine Front-Back", "class": "Animator", "keys": [[0, 0.2, 0, 0], [1, 0.6, 0, 0]]},)" +
        R"({"attribute": "Left Arm Down-Up", "class": "Animator", "keys": [[0, -0.5, 0, 0], [1, 0.5, 0, 0]]}]}}]})";
    // The clip was written apart from the avatar and names no bone path. The muscle names are all
    // that connects the two.
    AnimationClip* clip = ReadWrittenClip(json, 5);
    ASSERT_NE(avatar->GetAsset(), nullptr);
    ASSERT_NE(clip->GetMuscleClip(), nullptr);
    const kinevra::AvatarConstant& constant = *avatar->GetAsset();
    // Reached only after both assertions above, since neither pointer is checked again.
    const kinevra::Human& h = *constant.m_Human;
    const kinevra::ClipMuscleConstant& muscle = *clip->GetMuscleClip();

    // Gives the memory for all records below. Each is handed back to it by its own destroy
    // function at the end.
    kinevra::memory::KinevraAllocator records(kMemAnimation);
    const kinevra::Clip& curves = *muscle.m_Clip;
    kinevra::ClipEvaluationCache* cache =
        kinevra::CreateClipEvaluationCache(curves, kinevra::GetClipCurveCount(curves), records);
    kinevra::ClipValueBuffer* buffer = kinevra::CreateClipValueBuffer(curves, records);
    // Samples both curves at a quarter of a second. The buffer then holds the values that the pose
    // is filled from.
    kinevra::EvaluateClip(curves, 0.25f, *cache, *buffer);
    kinevra::AvatarInput* input = kinevra::CreateAvatarInput(constant, records);
    kinevra::AvatarMemory* memory = kinevra::CreateAvatarMemory(constant, records);
    kinevra::AvatarWorkspace* workspace = kinevra::CreateAvatarWorkspace(constant, records);
    // Asks for an output with a skeleton pose, which the assertion below confirms before the pose
    // is read.
    kinevra::AvatarOutput* output = kinevra::CreateAvatarOutput(constant, true, records);
    ASSERT_NE(output->skeletonPose, nullptr);
    kinevra::HumanPoseFromSampledValues(muscle, buffer->values, *output->humanPoseBase);
    // The pose stores muscles as one flat array of degrees of freedom. Entry 0 is the spine's and
    // 39 the left arm's for the two curves of this clip.
    const float spineMuscle = output->humanPoseBase->m_DoFArray[0];
    const float armMuscle = output->humanPoseBase->m_DoFArray[39];
    // Flat keys: a quarter of the way in is 0.15625 of the span.
    EXPECT_NEAR(spineMuscle, 0.2625f, 1e-4f);
    EXPECT_NEAR(armMuscle, -0.34375f, 1e-4f);

    // The three steps share the output, memory and workspace and have to run in this order: the
    // human pose is retargeted first, then the IK is solved on it, and the result is applied to
    // the avatar's pose that is read below.
    kinevra::RetargetHumanPose(constant, *input, *output, *memory, *workspace, true);
    kinevra::SolveHumanIK(constant, *input, *output, *memory, *workspace, false);
    kinevra::ApplyHumanIK(constant, *input, *output, *memory, *workspace);

    kinevra::SkeletonPose* expected = kinevra::CreateSkeletonPose(*h.m_Skeleton, records);
    // The expected pose starts from the human's stored pose, so bones without a muscle keep their
    // rest rotation and only the two tested ones are turned.
    kinevra::CopySkeletonPose(*h.m_SkeletonPose, *expected);
    for (const auto& [bone, dof] : {std::pair<int32_t, float>{kinevra::kSpine, spineMuscle},
                                    std::pair<int32_t, float>{kinevra::kLeftUpperArm, armMuscle}})
    {
        SCOPED_TRACE(bone);
        const int32_t humanNode = h.m_HumanBoneIndex[bone];
        // The muscle goes into the z component, the other axes stay at 0. The call uses the human
        // skeleton's node index, while the output below is indexed by the avatar's node.
        kinevra::DofToRotation(*h.m_Skeleton, *expected, kinevra::float4(0, 0, dof, 0), humanNode);
        const kinevra::float4 q = output->skeletonPose->m_X[constant.m_HumanSkeletonIndexArray[humanNode]].q;
        const kinevra::float4 want = expected->m_X[humanNode].q;
        // The size of the dot product of two unit quaternions is 1 when they are the same
        // rotation. The absolute value is needed because q and -q turn a bone alike.
        EXPECT_NEAR(std::fabs(q.x * want.x + q.y * want.y + q.z * want.z + q.w * want.w), 1.0f, 1e-5f);
        // And the muscle turns the bone at all.
        EXPECT_LT(std::fabs(want.w), 0.9999f);
    }
    // The records were created from the clip and the avatar, so they are given back first and the
    // two objects are destroyed last.
    kinevra::DestroySkeletonPose(expected, records);
    kinevra::DestroyAvatarOutput(output, records);
    kinevra::DestroyAvatarWorkspace(workspace, records);
    kinevra::DestroyAvatarMemory(memory, records);
    kinevra::DestroyAvatarInput(input, records);
    kinevra::DestroyClipValueBuffer(buffer, records);
    kinevra::DestroyClipEvaluationCache(cache, records);
    Object::DestroyAndFree(clip);
    Object::DestroyAndFree(avatar);
}

// Each case leaves out or breaks one part of the human. All of them are refused by the parse, so
// nothing is written here.
TEST_F(DataWriterTest, BadHumanDescriptionsAreRefusedWithTheirReason)
{
    const std::string limbs = kHumanoidLimbs;
    // The bones that are neither hips nor limbs. The cases put these parts together so that
    // exactly the named bone is missing, or none in the case of the twist.
    const std::string core =
        R"("Spine": "Hips/Spine", "Head": "Hips/Spine/Head", "LeftUpperArm": "Hips/Spine/ArmL", )";
    // The message is a part of the full text. Where it holds quotes, it checks that the bone or
    // setting at fault is named.
    const struct
    {
        std::string human;
        const char* message;
    } cases[] = {
        {R"({"bones": {)" + core + limbs + "}}", "needs its \"Hips\""},
        {R"({"bones": {"Hips": "Hips", )" + limbs + "}}", "needs its \"Spine\""},
        {R"({"bones": {"Hips": "Hips", "Tail": "Hips/Spine"}})", "\"Tail\" is not a human bone"},
        {R"({"bones": {"Hips": "Hips/Nowhere"}})", "names no node"},
        {R"({"bones": {"Hips": {"path": "Hips", "min": [10, 0, 0]}}})", "\"min\" at most 0"},
        {R"({"bones": {"Hips": "Hips", )" + core + limbs + R"(}, "armTwist": 2})",
         "\"armTwist\" is a number"},
        {R"({"twist": 1})", "needs its \"bones\""},
    };
    for (const auto& c : cases)
    {
        DataDescription description;
        std::string error;
        // The faulty human is placed in the same valid avatar as above, so the node tree gives no
        // reason for the refusal.
        EXPECT_FALSE(ParseDataDescription(HumanoidAvatarJson(c.human), description, error)) << c.human;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

// Covers a key with too few numbers, a property without a class, a class that does not exist, keys
// out of order and an event without a function.
TEST_F(DataWriterTest, BadClipDescriptionsAreRefusedWithTheirReason)
{
    // A key holds its time and then value, incoming and outgoing slope for each component. A
    // position needs 1 + 3 * 3 = 10 numbers, where the first case has 3; a single float needs 4.
    // The scale case has complete keys, but their times go from 1 back to 0.
    const struct
    {
        const char* clip;
        const char* message;
    } cases[] = {
        {R"({"name": "A", "curves": [{"path": "Hips", "attribute": "m_LocalPosition", "keys": [[0, 1, 2]]}]})",
         "needs 10 numbers"},
        {R"({"name": "A", "curves": [{"path": "Hips", "attribute": "m_Weight", "keys": [[0, 1, 0, 0]]}]})",
         "needs the \"class\""},
        {R"({"name": "A", "curves": [{"attribute": "m_Weight", "class": "NoSuchClass", "keys": [[0, 1, 0, 0]]}]})",
         "unknown class"},
        {R"({"name": "A", "curves": [{"attribute": "m_LocalScale", "keys": [[1, 1,1,1, 0,0,0, 0,0,0], [0, 1,1,1, 0,0,0, 0,0,0]]}]})",
         "ascending time order"},
        {R"({"name": "A", "events": [{"time": 1}]})", "\"functionName\""},
    };
    for (const auto& c : cases)
    {
        // Wraps the clip in an object that is valid otherwise, with the class ID 74 of animation
        // clips, so the refusal comes from the clip's own description.
        const std::string json = std::string(R"({"objects": [{"localIdentifier": 5, "classID": 74, )") +
                                 R"("className": "AnimationClip", "version": 6, "clip": )" + c.clip + "}]}";
        DataDescription description;
        std::string error;
        EXPECT_FALSE(ParseDataDescription(json, description, error)) << c.clip;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}
