#pragma once

#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileFormat.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"

#include <string>
#include <vector>

// Class IDs of the test classes.
enum : int32_t
{
    kSampleAssetClassID = 31001,
    kAbstractAssetClassID = 31002,
    kOtherAssetClassID = 31003,
};

// A small asset with a field of each common kind and a reference to another object.
class SampleAsset : public EditorExtension
{
    PLIMO_DECLARE_OBJECT_CLASS(SampleAsset, EditorExtension)
public:
    SampleAsset(MemLabelIdentifier label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
    PLIMO_DECLARE_OBJECT_SERIALIZE();

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        if constexpr (std::is_same_v<TransferFunction, TypeTreeBuildTransfer>)
            ++s_TreeBuilds;
        s_LastFlags = transfer.GetFlags();
        TRANSFER(m_Value);
        TRANSFER(m_Scale);
        TRANSFER(m_Name);
        TRANSFER(m_Other);
        TRANSFER(m_List);
        TRANSFER(m_Added);
    }
    void ResetDefaults() override { m_Added = 77; }
    void PostLoad(PostLoadMode mode) override { s_PostLoads.push_back(mode); }

    int32_t m_Value = 0;
    float m_Scale = 0;
    core::string m_Name;
    PPtr<Object> m_Other;
    dynamic_array<int32_t> m_List;
    int32_t m_Added = 77;

    static int s_TreeBuilds;
    static uint32_t s_LastFlags;
    static std::vector<int> s_PostLoads;
};

// Abstract: listed in files but never made.
class AbstractAsset : public EditorExtension
{
    PLIMO_DECLARE_OBJECT_CLASS(AbstractAsset, EditorExtension)
public:
    AbstractAsset(MemLabelIdentifier label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
    virtual void Pure() = 0;
};

// Another concrete class with no data.
class OtherAsset : public EditorExtension
{
    PLIMO_DECLARE_OBJECT_CLASS(OtherAsset, EditorExtension)
public:
    OtherAsset(MemLabelIdentifier label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
};

// SampleAsset as an older build wrote it: no m_Added, no list.
struct OldSampleAsset
{
    DECLARE_SERIALIZE_TYPE("SampleAsset")
    int32_t m_Value = 0;
    float m_Scale = 0;
    core::string m_Name;
    TestReference m_Other;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Value);
        TRANSFER(m_Scale);
        TRANSFER(m_Name);
        TRANSFER(m_Other);
    }
};

// Registers the test classes once per process.
void EnsureSerializedFileTestClasses();
SampleAsset* NewSampleAsset(int32_t instanceID = 0);
void DeleteObject(Object* object);

// A folder of its own under the system's temporary folder, removed with everything in it.
class TemporaryFolder
{
public:
    TemporaryFolder();
    ~TemporaryFolder();
    const std::string& Path() const { return m_Path; }
    std::string File(const std::string& name) const { return m_Path + "/" + name; }

private:
    std::string m_Path;
};

bool WriteBytesToFile(const std::string& path, const dynamic_array<uint8_t>& bytes);
bool WriteBytesToFile(const std::string& path, const std::vector<uint8_t>& bytes);

// Builds serialized files of any format version byte by byte, for the older layouts and damaged
// headers the writer never makes.
struct LegacyFileBuilder
{
    struct Type
    {
        int32_t classID;
        uint8_t stripped = 0;
        int16_t scriptTypeIndex = -1;
        const TypeTree* tree = nullptr;
    };
    struct ObjectRecord
    {
        int64_t localIdentifier;
        // Type index from version 16, else the class ID of the type table.
        uint32_t typeField;
        uint16_t classID = 0;
        int16_t scriptTypeIndex = -1;
        uint8_t stripped = 0;
        std::vector<uint8_t> data;
    };
    struct External
    {
        std::string path;
        GUID guid = {{0, 0, 0, 0}};
        int32_t type = 0;
    };

    int32_t version = 17;
    bool bigEndian = false;
    std::string engineVersion;
    int32_t platform = kSerializedFileTargetPlatform;
    bool typeTrees = true;
    std::vector<Type> types;
    std::vector<ObjectRecord> objects;
    std::vector<std::pair<int32_t, int64_t>> scriptTypes;
    std::vector<External> externals;
    // Extra bytes of user information, to size the metadata.
    std::string userInformation;

    std::vector<uint8_t> Metadata() const;
    std::vector<uint8_t> Build() const;
};

// Offsets of header fields.
void PatchBigEndian32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value);

// The running tree and streamed bytes of an asset.
void SampleAssetTree(TypeTree& tree);
std::vector<uint8_t> SampleAssetBytes(SampleAsset& asset);
SampleAsset* MakeFilledSampleAsset(int32_t value);
