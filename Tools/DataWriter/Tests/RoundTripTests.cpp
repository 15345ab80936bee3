/*
 * Writes serialized files from JSON descriptions and reads every object back, comparing its bytes
 * with those the writer was given. SceneGenerator makes scenes from a seed and, after a trial
 * write, lengthens padding texts so that chosen objects fall on block boundaries. RoundTripTest
 * writes each description to memory and through the tool to disk, and requires both to be equal.
 * NestedReader then reads both copies in uneven pieces, with reads of other objects in between.
 * The last test swaps the file reading functions for ones that alter a byte, and expects the tool
 * to refuse its own output.
 */
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Serialization/SerializedFile/LoadedSerializedFile.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileFormat.h"
#include "Runtime/Transfer/CacheIO/BlockCacheReader.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"
#include "Runtime/Transfer/CacheIO/FileCacherRead.h"
#include "Tools/DataWriter/DataDescription.h"
#include "Tools/DataWriter/DescribedObject.h"
#include "Tools/DataWriter/GIDataBuilder.h"
#include "Tools/DataWriter/Tests/DataWriterTestTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

// Files the data writer writes read back object by object, byte for byte, through the reader the player
// uses: scenes generated in many sizes and mixes (objects placed on the reader's block boundaries among
// them), and every description of the sample data.

namespace round_trip
{
// Keyed by local identifier, so the comparison does not depend on the order of objects in the
// file.
typedef std::map<int64_t, std::vector<uint8_t>> ObjectBytes;

// The bytes the writer was given for each object.
ObjectBytes WrittenBytesOf(const DataDescription& description)
{
    ObjectBytes bytes;
    // Objects that already carry a built type tree also carry their finished bytes; the others are
    // serialized here from their fields.
    for (const DescribedObject& object : description.objects)
        bytes[object.localIdentifier] = object.builtTree ? object.builtBytes : WriteDescribedObject(object);
    return bytes;
}

// Reads every object of an opened file through cursors on its cacher, in pieces of mixed sizes (values,
// short runs, runs of whole blocks), and in the middle of some objects reads others whole through cursors
// of their own, two deep, as the persistent manager reads a script ahead inside its component's game
// object.
class NestedReader
{
public:
    // Keeps references to the file and the expected bytes, so both must outlive the reader. The
    // pieces and nested reads follow from the seed alone, so a failure comes back with the same
    // seed.
    NestedReader(LoadedSerializedFile& file, const ObjectBytes& expected, uint32_t seed)
        : m_File(file), m_Expected(expected), m_Random(seed)
    {
    }

    // The first difference, or empty.
    std::string ReadAll()
    {
        // Compares the identifiers in both directions before any data is read. With {1, 100}
        // expected and {1, 100, 101} in the file, the loop passes and the counts, 2 against 3,
        // give the difference away. It also makes sure that the lookups in ReadObject succeed.
        const dynamic_array<SerializedObjectEntry>& objects = m_File.GetObjects();
        std::set<int64_t> identifiers;
        for (const SerializedObjectEntry& entry : objects)
            identifiers.insert(entry.localIdentifier);
        for (const auto& [id, bytes] : m_Expected)
            if (identifiers.count(id) == 0)
                return "object " + std::to_string(id) + " is not in the file as read";
        if (identifiers.size() != m_Expected.size())
            return "the file holds objects that were not written";
        for (size_t i = 0; i < objects.size(); ++i)
        {
            const std::string failure = ReadObject(i, 0);
            if (!failure.empty())
                return failure;
        }
        return std::string();
    }

private:
    uint64_t NextPiece()
    {
        const uint64_t block = m_File.GetCacher()->GetCacheSize();
        // Sizes of 1 and 3 knock the cursor off alignment, and 4 is listed three times, so it
        // comes up more often. The last is longer than two blocks: 517 bytes for a block of 256,
        // so such a read takes in at least one whole block wherever it starts.
        const uint64_t sizes[] = {1, 2, 4, 4, 4, 8, 12, 16, 3, 64, 1000, 2 * block + 5};
        return sizes[m_Random() % (sizeof(sizes) / sizeof(sizes[0]))];
    }

    std::string ReadObject(size_t index, int depth)
    {
        // A copy of the entry, used for the whole read while nested calls look up entries of their
        // own.
        const SerializedObjectEntry entry = m_File.GetObjects()[index];
        const std::string name = "object " + std::to_string(entry.localIdentifier);
        const std::vector<uint8_t>& expected = m_Expected.at(entry.localIdentifier);
        // The sizes must agree first, since the comparison below runs over byteSize bytes of the
        // expected data.
        if (expected.size() != entry.byteSize)
            return name + " reads as " + std::to_string(entry.byteSize) + " bytes of the " +
                   std::to_string(expected.size()) + " written";
        // Where the other objects are read in the middle of this one.
        const int nestings = depth == 0 ? 2 : depth == 1 ? 1 : 0;
        // An object read from ReadAll stops for two others, each of those for one more, and those
        // for none, so at most five reads belong to one outer object. The points lie within the
        // object, and an empty one has none. Sorting lets a single index walk through them in step
        // with the reading.
        std::vector<uint64_t> nestAt;
        for (int i = 0; i < nestings && entry.byteSize > 0; ++i)
            nestAt.push_back(m_Random() % entry.byteSize);
        std::sort(nestAt.begin(), nestAt.end());

        // Each call has its own cursor over the shared cacher. The outer cursor stays open in the
        // middle of its data while the nested ones move the cacher to other blocks.
        BlockCacheReader reader;
        reader.InitRead(*m_File.GetCacher(), entry.byteStart, entry.byteSize);
        std::vector<uint8_t> piece;
        uint64_t done = 0;
        size_t nested = 0;
        std::string failure;
        while (done < entry.byteSize && failure.empty())
        {
            // The last piece is cut to what remains. NextPiece gives at least 1 byte, so the loop
            // moves on every time.
            const uint64_t n = std::min<uint64_t>(NextPiece(), entry.byteSize - done);
            piece.resize(n);
            reader.Read(piece.data(), n);
            // The error flag is tested first, so the bytes are compared just when the read went
            // through.
            if (reader.HasError() || std::memcmp(piece.data(), expected.data() + done, n) != 0)
                failure = name + ": bytes " + std::to_string(done) + " to " + std::to_string(done + n) +
                          " read otherwise than written" + (depth > 0 ? " (read inside another)" : "");
            done += n;
            // A nested read starts once the pieces have passed its point. With a point at 10 and
            // pieces of 8, nothing happens at 8 and it starts at 16. Two points inside one piece
            // are served one after the other, and the object picked may be the very one being
            // read.
            for (; failure.empty() && nested < nestAt.size() && nestAt[nested] < done; ++nested)
                failure = ReadObject(m_Random() % m_File.GetObjects().size(), depth + 1);
        }
        // The reader is ended even after a failure. The position it returns counts from the start
        // of the file, so it must equal the object's start plus its size; for an empty object that
        // is its start.
        const uint64_t end = reader.EndReading();
        if (failure.empty() && end != uint64_t(entry.byteStart) + entry.byteSize)
            failure = name + ": the reader ends elsewhere than at its end";
        return failure;
    }

    LoadedSerializedFile& m_File;
    const ObjectBytes& m_Expected;
    std::mt19937 m_Random;
};

LoadedSerializedFile* OpenFromDisk(const std::string& path)
{
    // The caller gets a file that it must Release. When opening fails, it is released here and
    // null comes back.
    LoadedSerializedFile* file = PLIMO_NEW(LoadedSerializedFile, kMemSerialization)(kMemSerialization);
    if (file->OpenForReading(core::string(path.c_str()), nullptr, kSerializedFileCacheBlockSize, 0, 0, 0, -1) !=
        kSerializedFileOpenSucceeded)
    {
        file->Release();
        return nullptr;
    }
    return file;
}

// The file (in memory, or its copy on disk) read back object by object with the nested reader.
std::string ReadBackEveryObject(dynamic_array<uint8_t>& bytes, const std::string& path, const ObjectBytes& expected,
                                uint32_t seed)
{
    // Empty means that both readings agreed. The memory copy goes first, and its failure ends the
    // check before the disk is tried.
    LoadedSerializedFile* inMemory = PLIMO_NEW(LoadedSerializedFile, kMemSerialization)(kMemSerialization);
    MemoryCacheReader* cacher = PLIMO_NEW(MemoryCacheReader, kMemSerialization)(bytes);
    std::string failure;
    if (inMemory->OpenWithCacher(cacher, nullptr, 0, 0, -1) != kSerializedFileOpenSucceeded)
        failure = "the file does not open from memory";
    else
        failure = NestedReader(*inMemory, expected, seed).ReadAll();
    inMemory->Release();
    if (!failure.empty())
        return "from memory: " + failure;
    LoadedSerializedFile* onDisk = OpenFromDisk(path);
    if (onDisk == nullptr)
        return "the file on disk does not open";
    // Another seed, so the disk copy is read with other piece sizes and other nestings than the
    // memory copy.
    failure = NestedReader(*onDisk, expected, seed + 1).ReadAll();
    onDisk->Release();
    return failure.empty() ? failure : "from disk: " + failure;
}

std::vector<uint8_t> FileBytes(const std::string& path)
{
    // A file that can't be opened gives an empty vector, so comparing it with content that is not
    // empty fails.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Quoted(const std::string& text)
{
    // Nothing is escaped, so the text must hold no quotes, backslashes or line breaks. The callers
    // here pass letters and digits.
    return "\"" + text + "\"";
}

// A scene of scripts and game objects (each with its transform, some script components and extra
// component references) and, after each game object's group, a padding asset of a text whose length
// places the next group's game object on a block boundary of the reader: its start or its end on a
// boundary of the persistent manager's blocks, or its start on one of the memory reader's.
class SceneGenerator
{
public:
    // A group's placement speaks of the next group's game object, because the group's own padding
    // is what moves it. The constructor turns g % 4 into one of these, so the four values must
    // stay 0 to 3.
    enum Placement
    {
        kStartOnFileBlock,
        kEndOnFileBlock,
        kStartOnMemoryBlock,
        kAnywhere,
    };
    struct Target
    {
        int64_t localIdentifier;
        Placement placement;
    };

    SceneGenerator(uint32_t seed, int groups) : m_Random(seed), m_Groups(groups)
    {
        // With any groups there is at least one script, which Behaviour needs for its remainder by
        // m_Scripts. Without groups there is one script or none, so a file with no objects at all
        // is among the cases.
        m_Scripts = groups == 0 ? int(m_Random() % 2) : 1 + int(m_Random() % 4);
        for (int g = 0; g < groups; ++g)
        {
            Group group;
            // The order of the draws belongs to the seed: an extra draw here changes all later
            // groups of every scene. Most groups stay small, while some get up to 39 extra
            // references or up to 2499 weights, nearly 10,000 bytes of floats.
            group.extraComponents = int(m_Random() % 3 == 0 ? m_Random() % 40 : m_Random() % 4);
            group.children = int(m_Random() % 12);
            group.behaviours = int(m_Random() % 4);
            group.layout = int(m_Random() % 3);
            group.weights = int(m_Random() % 5 == 0 ? m_Random() % 2500 : m_Random() % 30);
            group.labelLength = int(m_Random() % 60);
            group.empty = m_Random() % 5 == 0;
            // Now and then a padding of several blocks.
            group.padLength = int(m_Random() % 6 == 0 ? 2 * 7168 + m_Random() % 7168 : m_Random() % 3000);
            group.placement = static_cast<Placement>(g % 4);
            m_Group.push_back(group);
        }
    }

    std::string Json() const
    {
        std::string json = "{\"objects\": [";
        bool first = true;
        // Puts the comma between records, so that a list of none or of one is valid JSON as well.
        auto add = [&](const std::string& record)
        {
            json += (first ? "\n" : ",\n") + record;
            first = false;
        };
        for (int s = 1; s <= m_Scripts; ++s)
            add(Script(s));
        // The padding closes its group, so lengthening it moves the next group and leaves its own
        // in place. The text depends on the stored groups alone, so a second call after Place
        // differs just in the paddings.
        for (int g = 0; g < m_Groups; ++g)
        {
            const Group& group = m_Group[g];
            const int64_t base = GroupBase(g);
            add(GameObject(g));
            add(Transform(g));
            for (int b = 0; b < group.behaviours && m_Scripts > 0; ++b)
                add(Behaviour(g, b));
            // An object with no fields, to cover entries that have nothing to read. Identifiers
            // base + 8 and base + 9 are free, as a group has at most three behaviours and they end
            // at base + 4.
            if (group.empty)
                add(R"({"localIdentifier": )" + std::to_string(base + 8) +
                    R"(, "classID": 49, "className": "TextAsset", "version": 1, "fields": []})");
            add(R"({"localIdentifier": )" + std::to_string(base + 9) +
                R"(, "classID": 49, "className": "TextAsset", "version": 1, "fields": [)"
                R"({"name": "m_Name", "type": "string", "align": true, "value": "Padding"},)"
                R"({"name": "m_Script", "type": "string", "align": true, "value": ")" +
                std::string(size_t(group.padLength), 'p') + R"("}]})");
        }
        return json + "\n]}";
    }

    // Lengthens each padding so that the object after it lands where its placement asks, given where the
    // objects of this scene lie in the file as first written (the metadata does not depend on the
    // lengths). Objects start on 4-byte boundaries, as the boundaries do: text 4 bytes longer moves
    // everything after it by 4.
    void Place(const dynamic_array<SerializedObjectEntry>& objects)
    {
        // The positions must come from this generator's own text before any padding was
        // lengthened. Place is meant to run once, since it adds to the paddings that those
        // positions already include.
        std::map<int64_t, SerializedObjectEntry> at;
        for (const SerializedObjectEntry& entry : objects)
            at[entry.localIdentifier] = entry;
        // The sum of what earlier paddings have grown by. Each recorded position lies that much
        // further on in the final file.
        uint64_t shift = 0;
        // The last group is left out because no game object follows its padding.
        for (int g = 0; g + 1 < m_Groups; ++g)
        {
            const Placement placement = m_Group[g].placement;
            // Nothing is added and no target is recorded, but the object still moves with the
            // paddings before it.
            if (placement == kAnywhere)
                continue;
            const SerializedObjectEntry& next = at.at(GroupBase(g + 1));
            const uint64_t block = placement == kStartOnMemoryBlock ? 256 : kSerializedFileCacheBlockSize;
            const uint64_t position =
                next.byteStart + shift + (placement == kEndOnFileBlock ? next.byteSize : 0);
            // The distance to the next boundary. With a block of 256, position 1000 leaves a
            // remainder of 232 and needs 24 more to reach 1024. The outer remainder turns a full
            // block into 0 when the position is on a boundary already.
            const uint64_t delta = (block - position % block) % block;
            m_Group[g].padLength += int(delta);
            shift += delta;
            m_Targets.push_back(Target{GroupBase(g + 1), placement});
        }
    }

    const std::vector<Target>& Targets() const { return m_Targets; }

private:
    struct Group
    {
        int extraComponents;
        int children;
        int behaviours;
        int layout;
        int weights;
        int labelLength;
        bool empty;
        int padLength;
        Placement placement;
    };

    // Ten identifiers for each group. The group at index 2 has its game object at 120, transform
    // at 121, behaviours from 122, the empty object at 128 and the padding at 129. Scripts stay
    // below 100, so they don't meet.
    static int64_t GroupBase(int g) { return 100 + 10 * int64_t(g); }

    static std::string Reference(int64_t pathID)
    {
        return R"({"fileID": 0, "pathID": )" + std::to_string(pathID) + "}";
    }

    std::string Script(int s) const
    {
        // The name's tail grows by 7 letters with each script, from 7 for the first to 28 for the
        // fourth, so the strings take different lengths and alignment padding.
        const std::string name = "Script" + std::string(size_t(s * 7 % 31), 'x');
        return R"({"localIdentifier": )" + std::to_string(s) +
               R"(, "classID": 115, "className": "MonoScript", "version": 4, "fields": [)"
               R"({"name": "m_Name", "type": "string", "align": true, "value": )" +
               Quoted(name) + R"(}, {"name": "m_ExecutionOrder", "type": "int", "value": 0},)"
               R"({"name": "m_ClassName", "type": "string", "align": true, "value": )" +
               Quoted(name) +
               R"(}, {"name": "m_Namespace", "type": "string", "align": true, "value": ""},)"
               R"({"name": "m_AssemblyName", "type": "string", "align": true, "value": "Marrowtide.dll"},)"
               R"({"name": "m_IsEditorScript", "type": "bool", "value": false}]})";
    }

    std::string GameObject(int g) const
    {
        const Group& group = m_Group[g];
        const int64_t base = GroupBase(g);
        // Lists the same behaviours that Json writes, under the same condition, so the two loops
        // have to change together.
        std::string components = R"({"component": )" + Reference(base + 1) + "}";
        for (int b = 0; b < group.behaviours && m_Scripts > 0; ++b)
            components += R"(, {"component": )" + Reference(base + 2 + b) + "}";
        // These references name no object in the scene. They make the component list longer and
        // are compared as plain bytes; nothing here follows them.
        for (int e = 0; e < group.extraComponents; ++e)
            components += R"(, {"component": )" + Reference(5000 + e) + "}";
        return R"({"localIdentifier": )" + std::to_string(base) +
               R"(, "classID": 1, "className": "GameObject", "version": 5, "fields": [)"
               R"({"name": "m_Component", "type": "vector", "element": {"type": "ComponentPair", "fields": )"
               R"([{"name": "component", "type": "PPtr<Component>"}]}, "value": [)" +
               components +
               R"(]}, {"name": "m_Layer", "type": "unsigned int", "value": 0},)"
               R"({"name": "m_Name", "type": "string", "value": )" +
               Quoted("Object" + std::to_string(g) + std::string(size_t(g % 9), 'o')) +
               R"(}, {"name": "m_Tag", "type": "UInt16", "value": 0},)"
               R"({"name": "m_IsActive", "type": "bool", "align": true, "value": true}]})";
    }

    std::string Transform(int g) const
    {
        const int64_t base = GroupBase(g);
        std::string children;
        // Children are the transforms of the groups that follow. Near the end of the scene they
        // run past the last group, which again just adds references to compare.
        for (int c = 0; c < m_Group[g].children; ++c)
            children += (c == 0 ? "" : ", ") + Reference(GroupBase(g + 1 + c) + 1);
        return R"({"localIdentifier": )" + std::to_string(base + 1) +
               R"(, "classID": 4, "className": "Transform", "version": 1, "fields": [)"
               R"({"name": "m_GameObject", "type": "PPtr<GameObject>", "value": )" +
               Reference(base) +
               R"(}, {"name": "m_LocalPosition", "type": "Vector3f", "fields": [{"name": "x", "type": "float"},)"
               R"({"name": "y", "type": "float"}, {"name": "z", "type": "float"}], "value": {"x": )" +
               std::to_string(g) +
               R"(, "y": 0.5, "z": -2}}, {"name": "m_Children", "type": "vector", "element": )"
               R"({"type": "PPtr<Transform>"}, "value": [)" +
               children + R"(]}, {"name": "m_Father", "type": "PPtr<Transform>", "value": )" + Reference(0) +
               "}]}";
    }

    std::string Behaviour(int g, int b) const
    {
        const Group& group = m_Group[g];
        const int64_t base = GroupBase(g);
        // The script reference stays within 1 to m_Scripts: with four scripts, group 2 and
        // behaviour 3 give 1 + 5 % 4 = 2. Neighbouring behaviours thus share scripts while their
        // fields may differ.
        std::string fields = R"({"name": "m_GameObject", "type": "PPtr<GameObject>", "value": )" +
                             Reference(base) +
                             R"(}, {"name": "m_Enabled", "type": "UInt8", "align": true, "value": 1},)"
                             R"({"name": "m_Script", "type": "PPtr<MonoScript>", "value": )" +
                             Reference(1 + (g + b) % m_Scripts) +
                             R"(}, {"name": "m_Name", "type": "string", "align": true, "value": ""})";
        // Three layouts of script data, so that the components share some types and not others.
        if (group.layout >= 1)
        {
            // May be empty, which writes an array with no elements.
            std::string weights;
            for (int w = 0; w < group.weights; ++w)
                weights += (w == 0 ? "" : ",") + std::to_string(w % 17) + ".25";
            fields += R"(, {"name": "weights", "type": "vector", "element": {"type": "float"}, "value": [)" +
                      weights + "]}";
        }
        // Present in all layouts, but it comes after the weights, so its offset changes with their
        // number. Layout 0 has the count alone, layout 1 the weights before it, and layout 2 also
        // a label and a flag.
        fields += R"(, {"name": "count", "type": "int", "value": )" + std::to_string(g * 3 + b) + "}";
        if (group.layout == 2)
            fields += R"(, {"name": "label", "type": "string", "align": true, "value": )" +
                      Quoted(std::string(size_t(group.labelLength), 'l')) +
                      R"(}, {"name": "flag", "type": "bool", "align": true, "value": true})";
        return R"({"localIdentifier": )" + std::to_string(base + 2 + b) +
               R"(, "classID": 114, "className": "MonoBehaviour", "version": 1, "fields": [)" + fields + "]}";
    }

    std::mt19937 m_Random;
    int m_Groups;
    int m_Scripts = 0;
    std::vector<Group> m_Group;
    std::vector<Target> m_Targets;
};

class RoundTripTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterDataWriterTestTypes(); }
    void SetUp() override
    {
        // mkdtemp writes the folder's name over the X letters, so this has to be an array that can
        // be changed and not a pointer to a literal.
        char folder[] = "/tmp/plimo-roundtrip-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_Folder = folder;
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_Folder, ignored);
        // Anything captured in the log during a test makes that test fail, even when all the bytes
        // matched.
        for (const LogCapture::Entry& entry : m_Log.Entries())
            ADD_FAILURE() << entry.message;
    }

    // The description written by the data writer to a file on disk, as the build runs it, and to memory;
    // both read back object by object.
    void ExpectReadsBack(const std::string& json, const std::string& name, uint32_t seed)
    {
        // The fatal assertions leave just this function, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        DataDescription description;
        std::string error;
        ASSERT_TRUE(ParseDataDescription(json, description, error)) << error;
        // Taken from the description and not from the written file, so a mistake in the file's
        // layout can't appear on both sides of the comparison.
        const ObjectBytes expected = WrittenBytesOf(description);
        dynamic_array<uint8_t> bytes(kMemSerialization);
        ASSERT_TRUE(WriteDataDescription(description, bytes, error)) << error;

        const std::string input = m_Folder + "/" + name + ".json";
        const std::string output = m_Folder + "/" + name;
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the tool reads it.
        std::ofstream(input, std::ios::binary) << json;
        ASSERT_TRUE(WriteSerializedFileFromDescription(input, output, error)) << error;
        // The tool's file and the one written to memory must be the same, so positions learned
        // from one hold for the other.
        EXPECT_EQ(FileBytes(output), std::vector<uint8_t>(bytes.begin(), bytes.end()));
        // Resource files are expected in the output's folder under the names used in the
        // description.
        for (const auto& [resource, content] : description.resources)
            EXPECT_EQ(FileBytes(m_Folder + "/" + resource), content) << resource;
        // Compared with an empty string, so that a failure prints the first difference found.
        EXPECT_EQ(ReadBackEveryObject(bytes, output, expected, seed), "");
    }

    std::string m_Folder;
    LogCapture m_Log;
};
} // namespace round_trip

using round_trip::RoundTripTest;

TEST_F(RoundTripTest, GeneratedScenesReadBackObjectByObject)
{
    using round_trip::SceneGenerator;
    // Counts what was really tested, so that the checks at the end fail if the generator stops
    // producing the hard cases.
    std::map<SceneGenerator::Placement, int> placed;
    int crossing = 0;
    const int groupCounts[] = {0, 1, 2, 3, 5, 8, 13, 21, 40, 70, 120};
    // With 11 group counts and 33 seeds, each count comes up three times. Seed 1 has one game
    // object, and seed 11 has none.
    for (uint32_t seed = 1; seed <= 33; ++seed)
    {
        const int groups = groupCounts[seed % (sizeof(groupCounts) / sizeof(groupCounts[0]))];
        SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(groups) + " game objects");
        SceneGenerator generator(seed, groups);
        {
            // Where the objects lie before the paddings are lengthened.
            DataDescription description;
            std::string error;
            ASSERT_TRUE(ParseDataDescription(generator.Json(), description, error)) << error;
            dynamic_array<uint8_t> bytes(kMemSerialization);
            ASSERT_TRUE(WriteDataDescription(description, bytes, error)) << error;
            LoadedSerializedFile* file = PLIMO_NEW(LoadedSerializedFile, kMemSerialization)(kMemSerialization);
            MemoryCacheReader* cacher = PLIMO_NEW(MemoryCacheReader, kMemSerialization)(bytes);
            ASSERT_EQ(file->OpenWithCacher(cacher, nullptr, 0, 0, -1), kSerializedFileOpenSucceeded);
            // The entries belong to the file, so they are used before it is released.
            generator.Place(file->GetObjects());
            file->Release();
        }
        // The text is made again, now with the lengthened paddings.
        const std::string json = generator.Json();
        ASSERT_NO_FATAL_FAILURE(ExpectReadsBack(json, "scene" + std::to_string(seed), seed));

        // The objects sit where they were meant to.
        LoadedSerializedFile* file = round_trip::OpenFromDisk(m_Folder + "/scene" + std::to_string(seed));
        ASSERT_NE(file, nullptr);
        std::map<int64_t, SerializedObjectEntry> at;
        for (const SerializedObjectEntry& entry : file->GetObjects())
        {
            // Entries are copied, because they are looked at after the file has been released.
            at[entry.localIdentifier] = entry;
            const uint64_t block = kSerializedFileCacheBlockSize;
            // An object crosses when its first and last bytes lie in different blocks. Eight bytes
            // starting 4 before a boundary cross it, while 4 bytes from there end right before it
            // and don't. The size is tested first, since size - 1 would wrap round for an empty
            // object.
            if (entry.byteSize > 0 && entry.byteStart / block != (entry.byteStart + entry.byteSize - 1) / block)
                ++crossing;
        }
        file->Release();
        for (const SceneGenerator::Target& target : generator.Targets())
        {
            const SerializedObjectEntry& entry = at.at(target.localIdentifier);
            const uint64_t start = entry.byteStart;
            const uint64_t end = start + entry.byteSize;
            switch (target.placement)
            {
            case SceneGenerator::kStartOnFileBlock:
                EXPECT_EQ(start % kSerializedFileCacheBlockSize, 0u) << target.localIdentifier;
                break;
            case SceneGenerator::kEndOnFileBlock:
                EXPECT_EQ(end % kSerializedFileCacheBlockSize, 0u) << target.localIdentifier;
                break;
            // The 256 here must match the one in Place, or the positions would be checked against
            // another block size.
            case SceneGenerator::kStartOnMemoryBlock:
                EXPECT_EQ(start % 256, 0u) << target.localIdentifier;
                break;
            case SceneGenerator::kAnywhere:
                break;
            }
            ++placed[target.placement];
        }
    }
    // Guards against a run that passes because it tested nothing: every kind of placement, and
    // objects that cross a boundary, must have come up more than 10 times.
    EXPECT_GT(placed[SceneGenerator::kStartOnFileBlock], 10);
    EXPECT_GT(placed[SceneGenerator::kEndOnFileBlock], 10);
    EXPECT_GT(placed[SceneGenerator::kStartOnMemoryBlock], 10);
    EXPECT_GT(crossing, 10);
}

TEST_F(RoundTripTest, EverySampleDescriptionReadsBackObjectByObject)
{
    std::vector<std::filesystem::path> descriptions;
    for (const char* root : {PLIMO_SAMPLE_DESCRIPTIONS, PLIMO_GAME_TEST_DESCRIPTIONS})
        for (const std::filesystem::directory_entry& entry : std::filesystem::recursive_directory_iterator(root))
            // The demonstration's folder holds objects merged into another scene, not a file of its own; the
            // tiles' folder the maze's measures, which the run's maker reads.
            if (entry.is_regular_file() && entry.path().extension() == ".json" &&
                entry.path().parent_path().filename() != "Demo" && entry.path().parent_path().filename() != "Tiles")
                descriptions.push_back(entry.path());
    // Directory order is not fixed. Sorting gives each description the same seed on every run, as
    // long as the set of files is unchanged.
    std::sort(descriptions.begin(), descriptions.end());
    // The game's scenes, the tests' game scenes and the sample's files at least.
    ASSERT_GE(descriptions.size(), 20u);
    uint32_t seed = 100;
    for (const std::filesystem::path& path : descriptions)
    {
        SCOPED_TRACE(path.string());
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // GI data descriptions make GI files, not serialized files.
        if (IsGIDataDescription(text.str()))
            continue;
        // Named after the seed because descriptions from different folders may share a file name,
        // while all output goes into one folder.
        ASSERT_NO_FATAL_FAILURE(ExpectReadsBack(text.str(), "sample" + std::to_string(seed), seed));
        ++seed;
    }
}

namespace round_trip
{
// Reads through the file cacher that give one byte of the file changed: the tool must not take the file.
struct ChangingDisk
{
    // The place in the file of the byte to change. It is static because the backend is made of
    // plain functions that receive no object of their own.
    static uint64_t s_Position;

    static void* Open(const char* path, uint64_t* size)
    {
        // When fstat fails after the file was opened, the descriptor is closed before null is
        // returned.
        const int fd = open(path, O_RDONLY | O_CLOEXEC);
        struct stat info;
        if (fd < 0 || fstat(fd, &info) != 0)
        {
            if (fd >= 0)
                close(fd);
            return nullptr;
        }
        *size = static_cast<uint64_t>(info.st_size);
        // The descriptor is stored plus one, so that descriptor 0 does not look like the null that
        // stands for failure. ReadAt and Close take the one off again.
        return reinterpret_cast<void*>(static_cast<intptr_t>(fd) + 1);
    }
    static uint64_t ReadAt(void* file, uint64_t position, void* destination, uint64_t size)
    {
        // pread takes the position as an argument and leaves the descriptor's own offset alone, so
        // reads may come in any order.
        const ssize_t got = pread(static_cast<int>(reinterpret_cast<intptr_t>(file) - 1), destination, size,
                                  static_cast<off_t>(position));
        // An error and the end of the file both come back as 0 bytes read.
        if (got <= 0)
            return 0;
        // Changes the byte if this read covered it: for a read at 1000 with s_Position 1003, that
        // is destination[3]. The range ends at what was really read, not at what was asked for.
        // Flipping a bit changes the byte whatever its value, and repeated reads give the same
        // wrong byte.
        if (s_Position >= position && s_Position < position + static_cast<uint64_t>(got))
            static_cast<uint8_t*>(destination)[s_Position - position] ^= 0x10;
        return static_cast<uint64_t>(got);
    }
    static void Close(void* file) { close(static_cast<int>(reinterpret_cast<intptr_t>(file) - 1)); }
};
uint64_t ChangingDisk::s_Position = 0;
} // namespace round_trip

// A scene whose file reads back otherwise than written is not reported written: the tool names the object
// the difference is in and leaves neither the file nor a part of it.
TEST_F(RoundTripTest, TheToolRefusesAFileThatReadsBackOtherwiseNamingTheObject)
{
    round_trip::SceneGenerator generator(7, 6);
    const std::string json = generator.Json();
    DataDescription description;
    std::string error;
    ASSERT_TRUE(ParseDataDescription(json, description, error)) << error;
    // A first write to memory shows where the object lies. The tool writes the same bytes for the
    // same text, so the position holds for its file too.
    dynamic_array<uint8_t> bytes(kMemSerialization);
    ASSERT_TRUE(WriteDataDescription(description, bytes, error)) << error;
    LoadedSerializedFile* file = PLIMO_NEW(LoadedSerializedFile, kMemSerialization)(kMemSerialization);
    MemoryCacheReader* cacher = PLIMO_NEW(MemoryCacheReader, kMemSerialization)(bytes);
    ASSERT_EQ(file->OpenWithCacher(cacher, nullptr, 0, 0, -1), kSerializedFileOpenSucceeded);
    // A byte inside the third game object's group.
    const SerializedObjectEntry* changed = file->FindObject(121);
    ASSERT_NE(changed, nullptr);
    // The middle of the object, so the change falls in its data and not in the file's metadata or
    // between objects. It is worked out before the release because the entry belongs to the file.
    const uint64_t position = changed->byteStart + changed->byteSize / 2;
    file->Release();

    const std::string input = m_Folder + "/scene.json";
    const std::string output = m_Folder + "/scene";
    std::ofstream(input, std::ios::binary) << json;
    const FileCacherReadBackend changing = {&round_trip::ChangingDisk::Open, &round_trip::ChangingDisk::ReadAt,
                                            &round_trip::ChangingDisk::Close};
    // The backend is shared by the whole process, so the earlier one is kept and put back straight
    // after the call. No assertion that could return stands between the two calls, since later
    // reads would then use a pointer to a local that is gone.
    const FileCacherReadBackend* before = GetFileCacherReadBackend();
    round_trip::ChangingDisk::s_Position = position;
    SetFileCacherReadBackend(&changing);
    const bool written = WriteSerializedFileFromDescription(input, output, error);
    SetFileCacherReadBackend(before);
    EXPECT_FALSE(written);
    // Reset by no one here, the error text must carry the identifier of the object whose byte was
    // changed.
    EXPECT_NE(error.find("object 121 reads back with other bytes"), std::string::npos) << error;
    // Listing the whole folder also catches a leftover under another name, which a test for the
    // output's name alone would miss.
    std::set<std::string> names;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(m_Folder))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"scene.json"}));
}
