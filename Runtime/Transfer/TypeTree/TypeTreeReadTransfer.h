#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Transfer/CacheIO/BlockCacheReader.h"
#include "Runtime/Transfer/Transfer/PersistentReferenceMapping.h"
#include "Runtime/Transfer/Transfer/StreamingInfo.h"
#include "Runtime/Transfer/Transfer/SwapEndian.h"
#include "Runtime/Transfer/Transfer/TransferBase.h"
#include "Runtime/Transfer/TypeTree/TypeTree.h"

#include <type_traits>

class TypeTreeReadTransfer;
class FieldNameConversionTable;

// Reads the value stored at the current field and stores it converted into data.
typedef bool (*ConversionFunction)(void* data, TypeTreeReadTransfer& transfer);

// Reads data through the type tree stored with it: fields are found by name (or a registered old
// name), fields the code no longer has are skipped, fields the data lacks keep their values, and
// known primitive type changes are converted.
class TypeTreeReadTransfer : public TransferBase
{
public:
    TypeTreeReadTransfer();
    // The entry stacks start in storage of the reader's own.
    TypeTreeReadTransfer(const TypeTreeReadTransfer&) = delete;
    TypeTreeReadTransfer& operator=(const TypeTreeReadTransfer&) = delete;

    void Init(const TypeTreeIterator& storedRoot, CacheReaderBase& cacher, uint64_t basePosition,
              uint64_t byteSize, uint32_t flags, MemLabelIdentifier label);
    uint64_t EndReading() { return m_Cache.EndReading(); }
    BlockCacheReader& GetCacheReader() { return m_Cache; }
    bool HasError() const { return m_Cache.HasError(); }

    // Renames that only this read knows, checked before the global ones.
    void SetFieldNameConversions(const FieldNameConversionTable* table) { m_LocalRenames = table; }
    // The children of the current field are looked up under the renames of this type from here on: a
    // script component names its script class once the script is bound. The name must outlive the read.
    void SetCurrentTypeName(const char* typeName)
    {
        if (!m_Positions.empty())
            m_Positions[m_Positions.size() - 1].typeName = typeName;
    }

    bool IsReading() const { return true; }
    bool IsTypeTreeReading() const { return true; }
    // The stored data's root node.
    const TypeTreeIterator& GetStoredRoot() const { return m_StoredRoot; }

    // 0 missing; 1 found; 2 found with a fixed size and no padding inside; -1 found with another type
    // (conversion receives the registered conversion or null).
    int BeginTransfer(const char* name, const char* typeName, ConversionFunction* conversion,
                      bool allowTypeMismatch);
    void EndTransfer();
    bool BeginArrayTransfer(const char* name, const char* typeName, int32_t& count);
    void EndArrayTransfer();

    void SetVersion(int version);
    bool IsCurrentVersion() const;
    bool IsVersionEqual(int version) const;
    bool IsVersionSmallerOrEqual(int version) const;
    bool DidReadLastField() const { return m_DidReadLastField; }
    // Whether the stored node being read has a field of that name (no rename applies).
    bool HasStoredField(const char* name) const;

    template <typename T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = kNoTransferFlags)
    {
        TransferWithTypeString(data, name, SerializeTraits<T>::GetTypeString(), metaFlags);
    }

    template <typename T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName, uint32_t = kNoTransferFlags)
    {
        ConversionFunction conversion;
        const int result = BeginTransfer(name, typeName, &conversion, false);
        if (result == 0)
            return;
        if (result < 0)
        {
            if (conversion != nullptr)
                conversion(&data, *this);
        }
        else if constexpr (SerializeTraits<T>::kIsBasicType)
            ReadStoredValue(data);
        else
            SerializeTraits<T>::Transfer(data, *this);
        EndTransfer();
    }

    template <typename T>
    void TransferBasicData(T& data)
    {
        ReadStoredValue(data);
    }

    // Reads the current field's stored bytes as a T, swapped when the data is.
    template <typename T>
    void ReadStoredValue(T& data)
    {
        if constexpr (std::is_same_v<T, bool>)
        {
            uint8_t byte;
            m_Cache.ReadAt(&byte, 1, CurrentPosition());
            data = byte != 0;
        }
        else
        {
            m_Cache.ReadAt(&data, sizeof(T), CurrentPosition());
            if (ConvertEndianess())
                SwapEndianBytes(data);
        }
    }

    template <typename Container>
    void TransferSTLStyleArray(Container& data, uint32_t = kNoTransferFlags)
    {
        typedef typename SerializeTraits<Container>::value_type Element;
        int32_t count;
        if (!BeginArrayTransfer("Array", "Array", count))
            return;
        if (!serialize_detail::ResizeForRead(data, static_cast<size_t>(count), m_MemLabel))
        {
            EndArrayTransfer();
            return;
        }
        const char* elementType = SerializeTraits<Element>::GetTypeString();
        size_t first = 0;
        if constexpr (SerializeTraits<Element>::kIsBasicType)
        {
            if (count > 0)
            {
                // Elements of matching fixed size lie at computed positions: no lookup per element.
                ConversionFunction conversion;
                const int result = BeginTransfer("data", elementType, &conversion, false);
                if (result == 2)
                {
                    const uint64_t start = CurrentPosition();
                    const uint64_t stride =
                        static_cast<uint64_t>(m_Positions[m_Positions.size() - 1].node.GetNode().m_ByteSize);
                    EndTransfer();
                    for (size_t i = 0; i < data.size(); ++i)
                        ReadValueAt(data[i], start + i * stride);
                    EndArrayTransfer();
                    return;
                }
                if (result < 0 && conversion != nullptr)
                    conversion(&data[0], *this);
                else if (result > 0)
                    ReadStoredValue(data[0]);
                if (result != 0)
                    EndTransfer();
                first = 1;
            }
        }
        for (size_t i = first; i < data.size(); ++i)
            TransferWithTypeString(data[i], "data", elementType);
        EndArrayTransfer();
    }

    template <typename Reference>
    void TransferObjectReference(Reference& reference)
    {
        int32_t fileID = 0;
        int64_t pathID = 0;
        Transfer(fileID, "m_FileID");
        Transfer(pathID, "m_PathID");
        if (NeedsInstanceIDRemapping())
            reference.SetInstanceID(
                GetPersistentReferenceMapping().LocalFileAndPathIDToInstanceID(fileID, pathID));
        else
            reference.SetInstanceID(fileID);
    }

    // Positions are taken from the stored tree, so there is nothing to align.
    void Align() {}
    void TransferTypeless(uint32_t* byteSize, const char* name, uint32_t metaFlags = kNoTransferFlags);
    void TransferTypelessData(uint32_t byteSize, void* data, uint32_t metaFlags = kNoTransferFlags);
    void TransferStreamingInfo(StreamingInfo& info, const char* name);

    // Absolute byte position of the current field's data.
    uint64_t CurrentPosition() const
    {
        return m_Positions.empty() ? m_BasePosition : m_Positions[m_Positions.size() - 1].position;
    }
    // The stored node of the current field.
    TypeTreeIterator CurrentNode() const
    {
        return m_Positions.empty() ? TypeTreeIterator() : m_Positions[m_Positions.size() - 1].node;
    }
    // The element the next "data" request of the current array reads, for out-of-order access.
    void SetArrayElementIndex(int32_t index);
    // Elements skipped one by one to find variable-size elements (for checking the array cache).
    uint64_t GetSkippedElementCount() const { return m_SkippedElements; }

private:
    struct PositionEntry
    {
        TypeTreeIterator node;
        const char* typeName;
        uint64_t position;
        int32_t version;
        TypeTreeIterator lastChild;
        uint64_t lastChildPosition;
    };
    struct ArrayEntry
    {
        int32_t counter;
        uint64_t cachedPosition;
        int32_t cachedIndex;
    };

    template <typename T>
    void ReadValueAt(T& data, uint64_t position)
    {
        if constexpr (std::is_same_v<T, bool>)
        {
            uint8_t byte;
            m_Cache.ReadAt(&byte, 1, position);
            data = byte != 0;
        }
        else
        {
            m_Cache.ReadAt(&data, sizeof(T), position);
            if (ConvertEndianess())
                SwapEndianBytes(data);
        }
    }

    // Iterators by value: they travel in registers.
    uint64_t SkipNode(TypeTreeIterator node, uint64_t position);
    bool IsRenamed(const char* typeName, const char* storedName, const char* name) const;
    void PushEntry(TypeTreeIterator node, const char* typeName, uint64_t position);
    // A count read from the data must fit the bytes left from position; else the reader fails.
    bool CheckCount(int32_t count, const TypeTreeIterator& element, uint64_t position);

    BlockCacheReader m_Cache;
    uint64_t m_BasePosition = 0;
    uint64_t m_ByteSize = 0;
    TypeTreeIterator m_StoredRoot;
    // Most reads nest no deeper than this: no allocation for them; deeper ones grow onto the heap.
    static constexpr size_t kInlineDepth = 16;
    PositionEntry m_PositionStorage[kInlineDepth];
    ArrayEntry m_ArrayStorage[kInlineDepth];
    dynamic_array<PositionEntry> m_Positions;
    dynamic_array<ArrayEntry> m_Arrays;
    bool m_DidReadLastField = false;
    const FieldNameConversionTable* m_LocalRenames = nullptr;
    uint64_t m_SkippedElements = 0;
};

// Renames: (type name, new field name) to the old names the field was stored under. Names are kept as
// the caller's pointers.
class FieldNameConversionTable
{
public:
    FieldNameConversionTable();
    ~FieldNameConversionTable();
    FieldNameConversionTable(const FieldNameConversionTable&) = delete;
    FieldNameConversionTable& operator=(const FieldNameConversionTable&) = delete;
    // The names are kept by address: they must outlive the table.
    void Register(const char* typeName, const char* oldName, const char* newName);
    // The same with a copy of the old name, which the table keeps (names read from data or scripts).
    void RegisterCopy(const char* typeName, const char* oldName, const char* newName);
    bool Contains(const char* typeName, const char* newName, const char* oldName) const;
    // The old names of (typeName, newName) in registration order: each call gives the next one from
    // *cursor (start at 0), null when there is none left.
    const char* NextOldName(const char* typeName, const char* newName, size_t* cursor) const;
    void Clear() { m_Entries.clear(); }

private:
    struct Entry
    {
        const char* typeName;
        const char* newName;
        const char* oldName;
    };
    dynamic_array<Entry> m_Entries;
    dynamic_array<char*> m_OwnedNames;
};

// The global renames, registered at start by the classes that renamed a field.
void RegisterFieldNameConversion(const char* typeName, const char* oldName, const char* newName);
// The same for an old name of passing storage, which the table copies.
void RegisterFieldNameConversionCopy(const char* typeName, const char* oldName, const char* newName);
FieldNameConversionTable& GetGlobalFieldNameConversions();

// The conversion table: (stored type name, expected type name) to a conversion.
void RegisterConversion(const char* storedType, const char* expectedType, ConversionFunction function);
ConversionFunction FindConversion(const char* storedType, const char* expectedType);
// The built-in primitive conversions; the table holds them from its creation.
void RegisterAllowedConversions();
size_t GetConversionCount();

// Looks up a class record by persistent class ID for "Type*" conversions; installed by the type
// registry. Without it every ID converts to null.
typedef const void* (*PersistentTypeLookupFunction)(int32_t persistentTypeID);
void SetPersistentTypeLookup(PersistentTypeLookupFunction lookup);
