/*
 * Turns described objects into a type tree and a byte stream by running one recursive visitor,
 * TransferDescribed, over the same fields with two kinds of transfer. The tree builder records the
 * layout and the block writer emits the values, so the two agree as long as both visit the fields
 * in the same order. AddDescribedObject drives this for a file: it makes the layout, checks its
 * type names, adds the type to the writer and then adds the bytes under that type. Objects that
 * carry a ready-made tree and bytes skip the visitor. RegisterWrittenClasses supplies the class
 * names that references in engine-built layouts use.
 */
#include "Tools/DataWriter/DescribedObject.h"

#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileWriter.h"
#include "Runtime/Transfer/CacheIO/CacheWriterBase.h"
#include "Runtime/Transfer/Transfer/BlockWriteTransfer.h"
#include "Runtime/Transfer/TypeTree/TypeTreeBuildTransfer.h"

#include <cstring>
#include <string>
#include <type_traits>

namespace
{
// Declared ahead because the recursion runs through DescribedStructure, whose members are visited
// by this function and which this function creates for nested structures.
template <class TransferFunction>
void TransferDescribed(const DescribedField& field, TransferFunction& transfer);

// A nested structure: its members in order.
struct DescribedStructure
{
    // Borrowed from the caller; the wrapper lives for a single TransferWithTypeString call.
    const DescribedField* field;
    static const char* GetTypeString() { return "struct"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Set before the members are visited, while the structure itself is still what is being
        // transferred. Version 1 is the default and is left unsaid, as for arrays and whole
        // objects below.
        if (field->version != 1)
            transfer.SetVersion(field->version);
        for (const DescribedField& member : field->children)
            TransferDescribed(member, transfer);
    }
};

// An object reference as files store it; the same nodes as a real reference.
struct StoredReference
{
    // A 4-byte file index followed by an 8-byte identifier. Transfer visits them in this order,
    // and that order is the stored one.
    int32_t m_FileID;
    int64_t m_PathID;
    static const char* GetTypeString() { return "PPtr<Object>"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_FileID, "m_FileID", kMetaHideInEditor);
        transfer.Transfer(m_PathID, "m_PathID", kMetaHideInEditor);
    }
};

// Taking the number by value gives the transfer a variable of the exact stored type, while the
// described field stays const.
template <typename T, class TransferFunction>
void TransferNumber(T value, const DescribedField& field, TransferFunction& transfer)
{
    transfer.Transfer(value, field.name.c_str(), field.metaFlags);
}

// The type name picks the C++ type, and with it the stored width. Signed types read the signed
// slot, unsigned ones the unsigned slot, and floating types the real one. Values are narrowed by a
// cast: 300 in a "UInt8" is stored as 44. A name missing from this chain transfers nothing, so it
// has to list the same names as IsBasicTypeName.
template <class TransferFunction>
void TransferBasic(const DescribedField& field, TransferFunction& transfer)
{
    const std::string& type = field.type;
    // Either integer slot may hold the truth value, so both are looked at.
    if (type == "bool")
        TransferNumber<bool>(field.integer != 0 || field.unsignedInteger != 0, field, transfer);
    else if (type == "char")
        TransferNumber<char>(static_cast<char>(field.integer), field, transfer);
    else if (type == "SInt8")
        TransferNumber<int8_t>(static_cast<int8_t>(field.integer), field, transfer);
    else if (type == "UInt8")
        TransferNumber<uint8_t>(static_cast<uint8_t>(field.unsignedInteger), field, transfer);
    else if (type == "SInt16")
        TransferNumber<int16_t>(static_cast<int16_t>(field.integer), field, transfer);
    else if (type == "UInt16")
        TransferNumber<uint16_t>(static_cast<uint16_t>(field.unsignedInteger), field, transfer);
    else if (type == "int" || type == "SInt32")
        TransferNumber<int32_t>(static_cast<int32_t>(field.integer), field, transfer);
    else if (type == "unsigned int" || type == "UInt32")
        TransferNumber<uint32_t>(static_cast<uint32_t>(field.unsignedInteger), field, transfer);
    else if (type == "SInt64")
        TransferNumber<int64_t>(field.integer, field, transfer);
    else if (type == "UInt64")
        TransferNumber<uint64_t>(field.unsignedInteger, field, transfer);
    else if (type == "float")
        TransferNumber<float>(static_cast<float>(field.real), field, transfer);
    else if (type == "double")
        TransferNumber<double>(field.real, field, transfer);
}

// Serves both the layout and the byte pass; a change to one kind's steps has to keep the two
// passes in agreement, or the bytes no longer match the type tree.
template <class TransferFunction>
void TransferDescribed(const DescribedField& field, TransferFunction& transfer)
{
    switch (field.kind)
    {
    case DescribedField::kBasic:
        TransferBasic(field, transfer);
        break;
    case DescribedField::kString:
    {
        // The length is passed along so that text holding a zero byte is not cut there.
        core::string text(field.text.c_str(), field.text.size());
        transfer.Transfer(text, field.name.c_str(), field.metaFlags);
        break;
    }
    case DescribedField::kReference:
    {
        StoredReference reference{field.fileID, field.pathID};
        // The field's own type string, such as "PPtr<Shader>", stands in for the generic one of
        // StoredReference; the two stored numbers are the same for any class.
        transfer.TransferWithTypeString(reference, field.name.c_str(), field.type.c_str(), field.metaFlags);
        break;
    }
    case DescribedField::kStruct:
    {
        DescribedStructure structure{&field};
        transfer.TransferWithTypeString(structure, field.name.c_str(), field.type.c_str(), field.metaFlags);
        break;
    }
    case DescribedField::kTypeless:
    {
        // The length is transferred first and the block follows it; both calls take the same size.
        uint32_t size = static_cast<uint32_t>(field.bytes.size());
        transfer.TransferTypeless(&size, field.name.c_str(), field.metaFlags);
        transfer.TransferTypelessData(size, const_cast<uint8_t*>(field.bytes.data()));
        // The blob aligns itself.
        return;
    }
    case DescribedField::kArray:
        // A layout describes an array's element once, from the element prototype, so even an empty
        // array gets its full type. The byte pass ignores the prototype and writes the actual
        // children.
        if constexpr (std::is_same_v<TransferFunction, TypeTreeBuildTransfer>)
        {
            transfer.BeginTransfer(field.name.c_str(), field.type.c_str(), nullptr, field.metaFlags);
            if (field.version != 1)
                transfer.SetVersion(field.version);
            transfer.BeginArrayTransfer("Array", "Array", nullptr, kNoTransferFlags);
            if (field.element)
                TransferDescribed(*field.element, transfer);
            transfer.EndArrayTransfer();
            if (field.alignInside)
                transfer.Align();
            transfer.EndTransfer();
        }
        else
        {
            // A 4-byte count precedes the elements. Three "UInt8" elements starting on a 4-byte
            // boundary take 4 + 3 = 7 bytes, and alignInside then pads them to 8.
            int32_t count = static_cast<int32_t>(field.children.size());
            transfer.TransferBasicData(count);
            for (const DescribedField& element : field.children)
                TransferDescribed(element, transfer);
            if (field.alignInside)
                transfer.Align();
        }
        break;
    }
    // Reached by each kind except the typeless one, which has already returned.
    if (field.alignAfter)
        transfer.Align();
}
} // namespace

// Compares whole names with case, so "uint8" is not a basic type. A name added here needs a branch
// in TransferBasic too.
bool IsBasicTypeName(const std::string& type)
{
    static const char* const kNames[] = {"bool",   "char",   "SInt8",  "UInt8",        "SInt16",
                                         "UInt16", "int",    "SInt32", "unsigned int", "UInt32",
                                         "SInt64", "UInt64", "float",  "double"};
    for (const char* name : kNames)
        if (type == name)
            return true;
    return false;
}

// The root node is named "Base" and carries the class name as its type. Reset drops what the tree
// held before, so a tree can be reused. The root has no bytes of its own, which is why
// WriteDescribedObject visits just the fields.
void BuildDescribedTypeTree(const DescribedObject& object, TypeTree& tree)
{
    tree.Reset();
    TypeTreeBuildTransfer transfer(tree, kReadWriteFromSerializedFile);
    transfer.BeginTransfer("Base", object.className.c_str(), nullptr, kNoTransferFlags);
    if (object.version != 1)
        transfer.SetVersion(object.version);
    for (const DescribedField& field : object.fields)
        TransferDescribed(field, transfer);
    transfer.EndTransfer();
}

std::vector<uint8_t> WriteDescribedObject(const DescribedObject& object)
{
    // A temporary buffer; the result is copied into an ordinary vector that the caller owns.
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter writer(bytes);
    BlockWriteTransfer transfer(kReadWriteFromSerializedFile);
    transfer.SetCacheWriter(writer);
    for (const DescribedField& field : object.fields)
        TransferDescribed(field, transfer);
    // Has to come before the copy below, so that the buffer holds the finished stream.
    transfer.CompleteWriting();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

namespace
{
// Looks through each node of the layout and stops at the first one whose type holds the
// placeholder, naming that field in the error.
bool NamesNoUnregisteredClass(const DescribedObject& object, const TypeTree& tree, std::string& error)
{
    // A default-constructed record carries the placeholder name. It is searched for inside the
    // type string, since a reference wraps the class name as in "PPtr<...>".
    const char* const placeholder = TypeRecord().className;
    for (size_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        const TypeTreeIterator node(&tree, i);
        if (std::strstr(node.Type(), placeholder) == nullptr)
            continue;
        error = "object " + std::to_string(object.localIdentifier) + ": field '" + node.Name() +
                "' has type '" + node.Type() + "', which names no registered class";
        return false;
    }
    return true;
}

// A script component's type entry names its script, so that the loader can give the component its
// managed instance as soon as it makes the component (before its data is read). -1 for other objects.
int16_t ScriptTypeOf(SerializedFileWriter& writer, const DescribedObject& object)
{
    if (object.className != "MonoBehaviour")
        return -1;
    // The first "m_Script" reference with a non-zero path counts. A component whose script
    // reference is null gets -1, like an object that is no script component.
    for (const DescribedField& field : object.fields)
        if (field.name == "m_Script" && field.kind == DescribedField::kReference && field.pathID != 0)
            return writer.AddScriptType(field.fileID, field.pathID);
    return -1;
}
} // namespace

// The names are checked before the writer is touched, so an object that is refused leaves neither
// a type nor data behind.
bool AddDescribedObject(SerializedFileWriter& writer, const DescribedObject& object, std::string& error)
{
    // The ready-made tree and bytes are used as they are; the object's fields are not consulted
    // and no script type is given.
    if (object.builtTree)
    {
        if (!NamesNoUnregisteredClass(object, *object.builtTree, error))
            return false;
        const int type = writer.AddType(object.classID, *object.builtTree);
        writer.AddObjectData(object.localIdentifier, type, object.builtBytes.data(),
                             object.builtBytes.size());
        return true;
    }
    TypeTree tree(kMemTypeTree);
    BuildDescribedTypeTree(object, tree);
    if (!NamesNoUnregisteredClass(object, tree, error))
        return false;
    // The type comes first because the object's data is added under the index that AddType
    // returns.
    const int type = writer.AddType(object.classID, tree, ScriptTypeOf(writer, object));
    const std::vector<uint8_t> bytes = WriteDescribedObject(object);
    writer.AddObjectData(object.localIdentifier, type, bytes.data(), bytes.size());
    return true;
}

// These declarations provide the GetClassRegistration_ functions called in RegisterWrittenClasses.
// Declaring a class does not register it; it also has to stand in the list there.
PLIMO_DECLARE_CLASS_REGISTRATION(Shader);
PLIMO_DECLARE_CLASS_REGISTRATION(Texture2D);
PLIMO_DECLARE_CLASS_REGISTRATION(ProceduralMaterial);
PLIMO_DECLARE_CLASS_REGISTRATION(ProceduralTexture);
PLIMO_DECLARE_CLASS_REGISTRATION(SubstanceArchive);
PLIMO_DECLARE_CLASS_REGISTRATION(Material);
PLIMO_DECLARE_CLASS_REGISTRATION(Texture);
PLIMO_DECLARE_CLASS_REGISTRATION(GameObject);
PLIMO_DECLARE_CLASS_REGISTRATION(TerrainData);
PLIMO_DECLARE_CLASS_REGISTRATION(SampleClip);
PLIMO_DECLARE_CLASS_REGISTRATION(AudioClip);
PLIMO_DECLARE_CLASS_REGISTRATION(AudioMixerGroup);
PLIMO_DECLARE_CLASS_REGISTRATION(AudioMixer);
PLIMO_DECLARE_CLASS_REGISTRATION(AudioMixerSnapshot);
PLIMO_DECLARE_CLASS_REGISTRATION(LightProbes);
PLIMO_DECLARE_CLASS_REGISTRATION(Animator);
PLIMO_DECLARE_CLASS_REGISTRATION(Light);
namespace TextRendering
{
// Declared inside the namespace of the class, hence the qualified call in the list below.
PLIMO_DECLARE_CLASS_REGISTRATION(Font);
}

void RegisterWrittenClasses()
{
    // Registration happens once per class and process; the names are read when a reference's type is
    // first built.
    TypeRegistry& registry = GetTypeRegistry();
    for (ClassRegistration* registration :
         {&GetClassRegistration_Shader(), &GetClassRegistration_Texture2D(),
          &GetClassRegistration_ProceduralMaterial(), &GetClassRegistration_ProceduralTexture(),
          &GetClassRegistration_SubstanceArchive(), &GetClassRegistration_Material(),
          &GetClassRegistration_Texture(), &GetClassRegistration_GameObject(),
          &GetClassRegistration_TerrainData(), &TextRendering::GetClassRegistration_Font(),
          &GetClassRegistration_SampleClip(), &GetClassRegistration_AudioClip(),
          &GetClassRegistration_AudioMixerGroup(), &GetClassRegistration_AudioMixer(),
          &GetClassRegistration_AudioMixerSnapshot(), &GetClassRegistration_LightProbes(),
          // Muscle curves of clips name the animator as their owner, light curves the light.
          &GetClassRegistration_Animator(), &GetClassRegistration_Light()})
        registration->Register(registry);
}
