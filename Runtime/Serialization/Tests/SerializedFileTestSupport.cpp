/*
 * Supplies the serialized-file tests with sample objects, temporary folders and hand-built files
 * of many format versions. LegacyFileBuilder lays out such a file from plain records, without the
 * real writer: Metadata encodes the types, objects and externals, and Build places that block and
 * the object data around the header. SampleAssetTree and SampleAssetBytes produce the type tree
 * and object bytes that can fill those records. Both builder steps call LayOutObjects, so the
 * offsets in the metadata and the real positions must come from the same rule.
 */
#include "Runtime/Serialization/Tests/SerializedFileTestSupport.h"

#include "Runtime/SceneGraph/Types/BuiltinValueTypes.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"
#include "Runtime/Serialization/SerializedFile/LoadedSerializedFile.h"
#include "Runtime/Transfer/TypeTree/TypeTreeIO.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>

PLIMO_REGISTER_CLASS(SampleAsset, kSampleAssetClassID);
PLIMO_REGISTER_CLASS(AbstractAsset, kAbstractAssetClassID);
PLIMO_REGISTER_CLASS(OtherAsset, kOtherAssetClassID);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(SampleAsset)

int SampleAsset::s_TreeBuilds = 0;
uint32_t SampleAsset::s_LastFlags = 0;
std::vector<int> SampleAsset::s_PostLoads;

void EnsureSerializedFileTestClasses()
{
    static std::once_flag once;
    // The flag is static, so the registration runs once per process however many fixtures ask for
    // it. The type indices are assigned after both registrations.
    std::call_once(once,
                   []
                   {
                       TypeRegistry& registry = GetTypeRegistry();
                       RegisterBuiltinValueTypes(registry);
                       RegisterStaticClasses();
                       registry.AssignRuntimeTypeIndices();
                   });
}

SampleAsset* NewSampleAsset(int32_t instanceID)
{
    // The type record must be registered before an object can be created from it, so tests may
    // call this without any setup.
    EnsureSerializedFileTestClasses();
    Object* object = Object::CreateObjectOfType(
        SampleAsset::GetClassTypeRecord(), instanceID, kMemBaseObject,
        instanceID == 0 ? kCreateObjectDefault : ObjectCreationMode(kCreateObjectFromNonMainThread));
    return static_cast<SampleAsset*>(object);
}

void DeleteObject(Object* object)
{
    Object::DestroyAndFree(object);
}

TemporaryFolder::TemporaryFolder()
{
    // This must be a writable array, since mkdtemp replaces the X characters in place and returns
    // the same buffer.
    char pattern[] = "/tmp/plimo-serializedfile-XXXXXX";
    const char* made = mkdtemp(pattern);
    m_Path = made != nullptr ? made : "/tmp";
}

TemporaryFolder::~TemporaryFolder()
{
    std::error_code error;
    std::filesystem::remove_all(m_Path, error);
}

bool WriteBytesToFile(const std::string& path, const dynamic_array<uint8_t>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The file is closed even after a short write, because fclose stands before the test of
    // written. A failure while closing also counts, as buffered bytes may reach the disk only
    // then.
    return std::fclose(file) == 0 && written;
}

bool WriteBytesToFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    dynamic_array<uint8_t> copy(kMemTempAlloc);
    copy.assign(bytes.data(), bytes.data() + bytes.size());
    return WriteBytesToFile(path, copy);
}

void PatchBigEndian32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value)
{
    // Overwrites four bytes in place and does not grow the vector, so offset + 4 must not exceed
    // its size.
    WriteBigEndian32(bytes.data() + offset, value);
}

namespace
{
// Appends values to a vector it only refers to. Metadata can therefore add bytes to the same
// vector directly and go on using the writer.
class ByteOut
{
public:
    ByteOut(std::vector<uint8_t>& out, bool swap) : m_Out(out), m_Swap(swap) {}
    template <typename T>
    void Put(T value)
    {
        // Swaps the local copy, so the caller's value keeps its byte order.
        if (m_Swap)
            SwapEndianBytes(value);
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&value);
        m_Out.insert(m_Out.end(), bytes, bytes + sizeof(T));
    }
    void String(const std::string& text)
    {
        m_Out.insert(m_Out.end(), text.begin(), text.end());
        // The terminating zero is part of the format, so an empty string still takes one byte.
        m_Out.push_back(0);
    }
    void Align()
    {
        // Counts from the start of the output vector, not of the final file: a size of 5 grows to
        // 8, and a size of 8 stays.
        while (m_Out.size() % 4 != 0)
            m_Out.push_back(0);
    }

private:
    std::vector<uint8_t>& m_Out;
    bool m_Swap;
};

// Where each object's bytes go, relative to the data offset.
std::vector<uint32_t> LayOutObjects(const std::vector<LegacyFileBuilder::ObjectRecord>& objects,
                                    uint32_t base)
{
    std::vector<uint32_t> positions;
    uint32_t position = base;
    for (const LegacyFileBuilder::ObjectRecord& object : objects)
    {
        // Rounds up to a multiple of four before each object. With base 0 and sizes 5 and 3 the
        // positions are 0 and 8, leaving three bytes of padding after the first.
        position = (position + 3) & ~3u;
        positions.push_back(position);
        position += static_cast<uint32_t>(object.data.size());
    }
    return positions;
}
} // namespace

std::vector<uint8_t> LegacyFileBuilder::Metadata() const
{
    std::vector<uint8_t> out;
    ByteOut meta(out, bigEndian);
    if (version >= 7)
        meta.String(engineVersion);
    if (version >= 8)
        meta.Put<int32_t>(platform);
    // From version 13 a byte tells whether type trees follow. Below that the metadata does not
    // record it, and typeTrees alone decides whether they are written.
    if (version >= 13)
        meta.Put<uint8_t>(typeTrees ? 1 : 0);
    meta.Put<int32_t>(static_cast<int32_t>(types.size()));
    for (const Type& type : types)
    {
        meta.Put<int32_t>(type.classID);
        if (version >= 16)
            meta.Put<uint8_t>(type.stripped);
        if (version >= 17)
            meta.Put<int16_t>(type.scriptTypeIndex);
        if (version >= 13)
        {
            // Script types carry eight words here and others four. A class ID of -5 counts as a
            // script at version 15 but not at version 16, where among negative IDs only -1 does.
            const bool script = type.classID == -1 || type.classID == kMonoBehaviourClassID ||
                                (version < 16 && type.classID < 0);
            const int words = script ? 8 : 4;
            // Only the last word is filled, and it varies with the class ID: 1 gives 0x5A5A0001,
            // and -1 wraps to 0x5A59FFFF.
            for (int i = 0; i < words; ++i)
                meta.Put<uint32_t>(i == words - 1 ? 0x5A5A0000u + static_cast<uint32_t>(type.classID) : 0);
        }
        if (typeTrees && type.tree != nullptr)
        {
            dynamic_array<uint8_t> tree(kMemTempAlloc);
            WriteTypeTree(*type.tree, tree, version, bigEndian);
            out.insert(out.end(), tree.begin(), tree.end());
        }
    }
    if (version >= 7 && version <= 13)
        meta.Put<int32_t>(0);
    meta.Put<int32_t>(static_cast<int32_t>(objects.size()));
    // From version 9 the stored offsets count from the data offset, which is not known yet, so the
    // base is 0. Older versions count from the start of the file, where the data follows the
    // header directly.
    const std::vector<uint32_t> positions =
        LayOutObjects(objects, version >= 9 ? 0 : kSerializedFileHeaderSize);
    for (size_t i = 0; i < objects.size(); ++i)
    {
        const ObjectRecord& object = objects[i];
        // Below version 14 identifiers are 32 bits wide, so a test's values must fit. From 14 they
        // take 64 bits and are aligned to four bytes first.
        if (version < 14)
            meta.Put<int32_t>(static_cast<int32_t>(object.localIdentifier));
        else
        {
            meta.Align();
            meta.Put<int64_t>(object.localIdentifier);
        }
        meta.Put<uint32_t>(positions[i]);
        meta.Put<uint32_t>(static_cast<uint32_t>(object.data.size()));
        meta.Put<uint32_t>(object.typeField);
        // Versions up to 15 repeat the class ID in each object entry. Later entries have only
        // typeField to lead to the type.
        if (version <= 15)
            meta.Put<uint16_t>(object.classID);
        if (version <= 10)
            meta.Put<uint16_t>(0);
        if (version >= 11 && version <= 16)
            meta.Put<int16_t>(object.scriptTypeIndex);
        if (version == 15 || version == 16)
            meta.Put<uint8_t>(object.stripped);
    }
    if (version >= 11)
    {
        meta.Put<int32_t>(static_cast<int32_t>(scriptTypes.size()));
        for (const auto& script : scriptTypes)
        {
            meta.Put<int32_t>(script.first);
            if (version < 14)
                meta.Put<int32_t>(static_cast<int32_t>(script.second));
            else
            {
                meta.Align();
                meta.Put<int64_t>(script.second);
            }
        }
    }
    meta.Put<int32_t>(static_cast<int32_t>(externals.size()));
    for (const External& external : externals)
    {
        // An external entry grew in steps: the path alone below version 5, the GUID and type
        // before it from 5, and one more string in front from 6.
        if (version >= 6)
            meta.String("");
        if (version >= 5)
        {
            for (uint32_t word : external.guid.data)
                meta.Put<uint32_t>(word);
            meta.Put<int32_t>(external.type);
        }
        meta.String(external.path);
    }
    if (version >= 5)
        meta.String(userInformation);
    return out;
}

std::vector<uint8_t> LegacyFileBuilder::Build() const
{
    const std::vector<uint8_t> metadata = Metadata();
    std::vector<uint8_t> file(kSerializedFileHeaderSize, 0);
    uint32_t dataOffset = 0;
    if (version >= 9)
    {
        file.insert(file.end(), metadata.begin(), metadata.end());
        // Pads the end of the metadata to a multiple of 16. The data offset is then also a
        // multiple of four, which keeps the rounding in LayOutObjects equal for both bases.
        while (file.size() % 16 != 0)
            file.push_back(0);
        dataOffset = static_cast<uint32_t>(file.size());
    }
    // The same layout as in Metadata, shifted by the data offset: with a data offset of 64, stored
    // positions 0 and 8 become 64 and 72 in the file.
    const std::vector<uint32_t> positions =
        LayOutObjects(objects, version >= 9 ? dataOffset : uint32_t(kSerializedFileHeaderSize));
    for (size_t i = 0; i < objects.size(); ++i)
    {
        // Fills the gap before the object with zeros. It never cuts data off, since each position
        // lies at or after the end of the previous object.
        file.resize(positions[i], 0);
        file.insert(file.end(), objects[i].data.begin(), objects[i].data.end());
    }
    uint32_t metadataSize = static_cast<uint32_t>(metadata.size());
    if (version < 9)
    {
        // Before version 9 the metadata comes last, led by the byte-order byte, which counts
        // toward its size: 10 bytes of metadata are recorded as 11.
        file.push_back(bigEndian ? 1 : 0);
        file.insert(file.end(), metadata.begin(), metadata.end());
        metadataSize += 1;
    }
    else
        file[16] = bigEndian ? 1 : 0;
    // The header words are big-endian whatever bigEndian says. They are filled in last, as the
    // total size is known only now.
    PatchBigEndian32(file, 0, metadataSize);
    PatchBigEndian32(file, 4, static_cast<uint32_t>(file.size()));
    PatchBigEndian32(file, 8, static_cast<uint32_t>(version));
    PatchBigEndian32(file, 12, version >= 9 ? dataOffset : 0);
    return file;
}

void SampleAssetTree(TypeTree& tree)
{
    SampleAsset* asset = NewSampleAsset();
    // The tree is generated from a live object, so a temporary asset is created for it and deleted
    // again.
    GenerateTypeTreeForObject(*asset, tree, kReadWriteFromSerializedFile);
    DeleteObject(asset);
}

std::vector<uint8_t> SampleAssetBytes(SampleAsset& asset)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter writer(bytes);
    BlockWriteTransfer transfer(0);
    transfer.SetCacheWriter(writer);
    TransferObjectData(asset, transfer);
    // Writing has to be completed before the buffer is copied, or bytes still held by the transfer
    // would be left out.
    transfer.CompleteWriting();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

SampleAsset* MakeFilledSampleAsset(int32_t value)
{
    SampleAsset* asset = NewSampleAsset();
    asset->m_Value = value;
    // The other fields derive from value so that a mix-up shows: 4 gives a scale of 2, the list 4,
    // 5, 6 and 40 in m_Added.
    asset->m_Scale = 0.5f * static_cast<float>(value);
    asset->m_Name = "asset";
    asset->m_List = {value, value + 1, value + 2};
    asset->m_Added = value * 10;
    return asset;
}
