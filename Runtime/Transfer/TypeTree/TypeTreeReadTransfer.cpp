/*
 * Walks serialized bytes by the type tree stored with them, so that fields can be asked for by
 * name even when their order, names or primitive types differ from what the caller expects. Init
 * sets the root and the byte range; BeginTransfer then finds a child of the innermost open field,
 * works out its position by skipping the siblings before it, and pushes an entry on m_Positions
 * from which values and conversions are read. A nonzero result must be paired with EndTransfer,
 * and an opened array with EndArrayTransfer, or later lookups search the wrong node. A second
 * stack, m_Arrays, turns repeated requests for an array's element into successive elements. The
 * global rename and conversion tables are consulted when a plain name or type comparison fails.
 */
#include "Runtime/Transfer/TypeTree/TypeTreeReadTransfer.h"

#include "Runtime/Core/Initialization/RuntimeRegisteredGlobal.h"
#include "Runtime/Core/Logging/LogMessage.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>

namespace
{
const uint32_t kAlignFlags = kMetaAlignAfter | kMetaChildAligned;

// True when the node takes the same number of bytes wherever it starts, so element i of an array
// lies at start + i * size. Padding breaks that: 5 bytes aligned afterwards take 8 bytes from
// position 0 but 7 from position 1.
bool HasFixedLayout(const TypeTreeNode& node)
{
    return node.m_ByteSize != -1 && (node.m_MetaFlag & kAlignFlags) == 0;
}

// Field and type names are short: an inline walk beats a library call for each of the several
// comparisons every lookup makes.
bool SameText(const char* a, const char* b)
{
    while (*a == *b)
    {
        // Both characters are equal here, so one test covers both ends. "size" against "sizes"
        // leaves the loop at '\0' against 's', before either string is overrun.
        if (*a == '\0')
            return true;
        ++a;
        ++b;
    }
    return false;
}

// The array's element node: the child after "size".
TypeTreeIterator ElementOf(const TypeTreeIterator& array)
{
    const TypeTreeIterator size = array.Children();
    return size.IsNull() ? TypeTreeIterator() : size.Next();
}
} // namespace

TypeTreeReadTransfer::TypeTreeReadTransfer() : m_Positions(kMemSerialization), m_Arrays(kMemSerialization)
{
    // Begin and end are the same address, so the stack starts empty with room for kInlineDepth
    // entries. The storage is a member of this object, which is why a reader must not be copied.
    m_Positions.assign_external(m_PositionStorage, m_PositionStorage, m_PositionStorage + kInlineDepth);
    m_Arrays.assign_external(m_ArrayStorage, m_ArrayStorage, m_ArrayStorage + kInlineDepth);
}

// Resets the stacks and counters so that one reader can serve several reads. m_LocalRenames is not
// touched: a rename table set earlier stays in force.
void TypeTreeReadTransfer::Init(const TypeTreeIterator& storedRoot, CacheReaderBase& cacher,
                                uint64_t basePosition, uint64_t byteSize, uint32_t flags,
                                MemLabelIdentifier label)
{
    m_StoredRoot = storedRoot;
    m_BasePosition = basePosition;
    m_ByteSize = byteSize;
    m_Flags = flags;
    m_MemLabel = label;
    m_Positions.clear();
    m_Arrays.clear();
    m_DidReadLastField = false;
    m_SkippedElements = 0;
    m_Cache.InitRead(cacher, basePosition, byteSize);
}

void TypeTreeReadTransfer::PushEntry(TypeTreeIterator node, const char* typeName, uint64_t position)
{
    // Filled in place: a temporary copied in would cost more than the rest of the lookup.
    const size_t at = m_Positions.size();
    if (!m_Positions.resize_uninitialized(at + 1))
        return;
    PositionEntry& entry = m_Positions[at];
    entry.node = node;
    entry.typeName = typeName;
    entry.position = position;
    // A type that does not call SetVersion counts as version 1.
    entry.version = 1;
    // The first child starts at the same byte as its parent, so the search for fields begins with
    // this pair.
    entry.lastChild = node.Children();
    entry.lastChildPosition = position;
}

// The stored name takes the place of the old name and the requested one that of the new name. The
// type name is the one the caller gave for the parent, not the stored type.
bool TypeTreeReadTransfer::IsRenamed(const char* typeName, const char* storedName, const char* name) const
{
    if (m_LocalRenames != nullptr && m_LocalRenames->Contains(typeName, name, storedName))
        return true;
    return GetGlobalFieldNameConversions().Contains(typeName, name, storedName);
}

// Returns the position just after the node. The only data it reads are array counts; all else
// follows from the tree. After a reader error it returns the position unchanged, which also ends
// the recursion.
uint64_t TypeTreeReadTransfer::SkipNode(TypeTreeIterator node, uint64_t position)
{
    if (m_Cache.HasError())
        return position;
    const TypeTreeNode& stored = node.GetNode();
    // Padding after the node is added at the end, so kMetaAlignAfter does not rule out this
    // shortcut. Padding between children does: its amount depends on where the node starts.
    if (stored.m_ByteSize != -1 && (stored.m_MetaFlag & kMetaChildAligned) == 0)
        position += static_cast<uint32_t>(stored.m_ByteSize);
    else if (stored.m_IsArray)
    {
        int32_t count;
        ReadValueAt(count, position);
        position += 4;
        const TypeTreeIterator element = ElementOf(node);
        // The count comes from the data, so it is checked before it drives the multiplication or
        // the loop below.
        if (!element.IsNull() && CheckCount(count, element, position))
        {
            // For 3 elements of 12 bytes in an array at 100, the count fills 100 to 103, the
            // elements start at 104 and the result is 140.
            if (HasFixedLayout(element.GetNode()))
                position +=
                    static_cast<uint64_t>(count) * static_cast<uint32_t>(element.GetNode().m_ByteSize);
            else
            {
                for (int32_t i = 0; i < count && !m_Cache.HasError(); ++i)
                {
                    position = SkipNode(element, position);
                    ++m_SkippedElements;
                }
            }
        }
    }
    else
    {
        for (TypeTreeIterator child = node.Children(); !child.IsNull() && !m_Cache.HasError();
             child = child.Next())
            position = SkipNode(child, position);
    }
    // Rounds up to a multiple of 4: 13 becomes 16, and 16 stays 16. The absolute position is
    // rounded, not the offset from m_BasePosition.
    if ((stored.m_MetaFlag & kMetaAlignAfter) != 0)
        position = (position + 3) & ~uint64_t(3);
    return position;
}

bool TypeTreeReadTransfer::CheckCount(int32_t count, const TypeTreeIterator& element, uint64_t position)
{
    // Tested first, so that a count left by a failed read is not looked at.
    if (m_Cache.HasError())
        return false;
    // Elements of unknown or zero size are counted as one byte each, which still bounds the count
    // by the bytes that are left.
    uint64_t elementSize = 1;
    if (!element.IsNull() && element.GetNode().m_ByteSize > 0)
        elementSize = static_cast<uint32_t>(element.GetNode().m_ByteSize);
    // A negative count asks for the largest possible size instead of turning into a plausible one.
    // The product of two 32-bit values cannot overflow 64 bits.
    const uint64_t needed = count < 0 ? UINT64_MAX : static_cast<uint64_t>(count) * elementSize;
    if (needed == 0)
        return true;
    return m_Cache.CheckBounds(position, needed);
}

bool TypeTreeReadTransfer::HasStoredField(const char* name) const
{
    if (m_Positions.empty())
        return false;
    for (TypeTreeIterator child = m_Positions[m_Positions.size() - 1].node.Children(); !child.IsNull();
         child = child.Next())
        if (std::strcmp(child.Name(), name) == 0)
            return true;
    return false;
}

// Pushes an entry for every result but 0, so the caller must call EndTransfer after -1 as well. On
// 0 the stack and the resume point of the parent are unchanged.
int TypeTreeReadTransfer::BeginTransfer(const char* name, const char* typeName,
                                        ConversionFunction* conversion, bool allowTypeMismatch)
{
    if (conversion != nullptr)
        *conversion = nullptr;
    m_DidReadLastField = false;

    // The first request enters the root whatever name is asked for: a different name is logged,
    // and the type is not compared.
    if (m_Positions.empty())
    {
        if (std::strcmp(name, m_StoredRoot.Name()) != 0)
            LogReport(kLogModeError, 0, "name != m_OldBaseType.Name()");
        PushEntry(m_StoredRoot, typeName, m_BasePosition);
        return 1;
    }

    PositionEntry& current = m_Positions[m_Positions.size() - 1];
    TypeTreeIterator match;
    uint64_t matchPosition = 0;

    // Fields are normally asked for in stored order: walk on from the last match.
    uint64_t position = current.lastChildPosition;
    // Starts at the last match itself, not after it, so that repeated "data" requests find the
    // element node at once. With 4-byte fields a, b and c, and a last matched at 100, a request
    // for c skips a to 104 and b to 108, and matches there.
    for (TypeTreeIterator child = current.lastChild; !child.IsNull(); child = child.Next())
    {
        if (SameText(child.Name(), name))
        {
            match = child;
            matchPosition = position;
            break;
        }
        position = SkipNode(child, position);
    }

    if (match.IsNull())
    {
        // Nothing ahead has the exact name, so search again from the first child, now with
        // renames. This serves fields asked for out of stored order, and it lets an exact name
        // further on win over a renamed field. A missing field costs both walks.
        position = current.position;
        for (TypeTreeIterator child = current.node.Children(); !child.IsNull(); child = child.Next())
        {
            const char* storedName = child.Name();
            if (SameText(storedName, name) || IsRenamed(current.typeName, storedName, name))
            {
                match = child;
                matchPosition = position;
                break;
            }
            position = SkipNode(child, position);
        }
        if (match.IsNull())
            return 0;
    }

    // Saved before PushEntry, which may move the stack and leave current dangling. For an array
    // this is the position of element 0, since the index is applied below; the later index
    // arithmetic relies on that.
    current.lastChild = match;
    current.lastChildPosition = matchPosition;

    const TypeTreeNode& matchNode = match.GetNode();
    // The first child of an array is its count and must not be indexed. While an inner array's
    // count is read, the top of m_Arrays still belongs to the outer array, whose counter would
    // otherwise advance.
    if (current.node.GetNode().m_IsArray && !(match == current.node.Children()) && !m_Arrays.empty())
    {
        ArrayEntry& array = m_Arrays[m_Arrays.size() - 1];
        const int32_t index = array.counter;
        if (!HasFixedLayout(matchNode) || matchNode.m_ByteSize == -1)
        {
            // Variable-size elements have to be skipped one by one, so the walk resumes from the
            // last element found. With the cache at 2, a request for 5 skips three elements; a
            // later request for 1 starts over from element 0 and skips one. Reading in order thus
            // costs one skip per element.
            int32_t from = array.cachedIndex;
            uint64_t at = array.cachedPosition;
            if (index < array.cachedIndex)
            {
                from = 0;
                at = matchPosition;
            }
            for (int32_t i = from; i < index && !m_Cache.HasError(); ++i)
            {
                at = SkipNode(match, at);
                ++m_SkippedElements;
            }
            array.cachedIndex = index;
            array.cachedPosition = at;
            matchPosition = at;
        }
        else
            matchPosition += static_cast<uint64_t>(index) * static_cast<uint32_t>(matchNode.m_ByteSize);
        // The next request for the element then reads the following one without the caller passing
        // an index.
        ++array.counter;
    }

    // Pushed before the types are compared, because a conversion reads its value from
    // CurrentPosition.
    PushEntry(match, typeName, matchPosition);

    if (!allowTypeMismatch && !SameText(match.Type(), typeName))
    {
        if (conversion != nullptr)
            *conversion = FindConversion(match.Type(), typeName);
        return -1;
    }
    // 2 tells TransferSTLStyleArray that it may compute the positions of the remaining elements
    // instead of looking each one up.
    return HasFixedLayout(matchNode) ? 2 : 1;
}

// The parent's entry comes back on top with its resume point intact. BeginTransfer clears
// m_DidReadLastField and this sets it, so the flag stays false after a missing field.
void TypeTreeReadTransfer::EndTransfer()
{
    if (!m_Positions.empty())
        m_Positions.pop_back();
    m_DidReadLastField = true;
}

// On true the array stays open until EndArrayTransfer, even when count is 0. On false nothing is
// open.
bool TypeTreeReadTransfer::BeginArrayTransfer(const char* name, const char* typeName, int32_t& count)
{
    count = 0;
    // Only a missing field stops here. A stored type name other than typeName is accepted, and the
    // array is read all the same.
    if (BeginTransfer(name, typeName, nullptr, false) == 0)
        return false;
    const uint64_t arrayPosition = CurrentPosition();
    ConversionFunction conversion;
    // The count is looked up like any other field, so one stored under another integer type goes
    // through the conversion table.
    const int result = BeginTransfer("size", "int", &conversion, false);
    if (result > 0)
        ReadStoredValue(count);
    else if (result < 0 && conversion != nullptr)
        conversion(&count, *this);
    if (result != 0)
        EndTransfer();
    // A damaged count reads as an empty array rather than sizing anything by it.
    if (!CheckCount(count, ElementOf(CurrentNode()), arrayPosition))
        count = 0;
    // Pushed after the count was read, so that "size" is not taken for an element. A cached index
    // of INT_MAX lies above any smaller index, so the first lookup starts from element 0 and the
    // placeholder position is not used.
    m_Arrays.push_back(ArrayEntry{0, UINT64_MAX, INT_MAX});
    return true;
}

// Undoes both pushes of BeginArrayTransfer. An enclosing array gets its own counter and cached
// position back.
void TypeTreeReadTransfer::EndArrayTransfer()
{
    if (!m_Arrays.empty())
        m_Arrays.pop_back();
    if (!m_Positions.empty())
        m_Positions.pop_back();
    m_DidReadLastField = true;
}

// Later requests go on from here: after SetArrayElementIndex(5) they read elements 5, 6 and so on.
void TypeTreeReadTransfer::SetArrayElementIndex(int32_t index)
{
    if (!m_Arrays.empty())
        m_Arrays[m_Arrays.size() - 1].counter = index;
}

// Records the version the code expects for the innermost open field. It must come before
// IsCurrentVersion, which compares it with the version in the stored node.
void TypeTreeReadTransfer::SetVersion(int version)
{
    if (!m_Positions.empty())
        m_Positions[m_Positions.size() - 1].version = version;
}

bool TypeTreeReadTransfer::IsCurrentVersion() const
{
    if (m_Positions.empty())
        return true;
    const PositionEntry& entry = m_Positions[m_Positions.size() - 1];
    return entry.node.GetNode().m_Version == entry.version;
}

bool TypeTreeReadTransfer::IsVersionEqual(int version) const
{
    return !m_Positions.empty() && m_Positions[m_Positions.size() - 1].node.GetNode().m_Version == version;
}

// Compares the stored version: data of version 2 passes for 2 and 3, but not for 1. With no field
// open the result is false, whereas IsCurrentVersion gives true.
bool TypeTreeReadTransfer::IsVersionSmallerOrEqual(int version) const
{
    return !m_Positions.empty() && m_Positions[m_Positions.size() - 1].node.GetNode().m_Version <= version;
}

// Reads just the byte count and closes the array again; the bytes are fetched by
// TransferTypelessData. A missing field gives 0.
void TypeTreeReadTransfer::TransferTypeless(uint32_t* byteSize, const char* name, uint32_t)
{
    int32_t count;
    if (BeginArrayTransfer(name, "TypelessData", count))
    {
        *byteSize = static_cast<uint32_t>(count);
        EndArrayTransfer();
    }
    else
        *byteSize = 0;
}

void TypeTreeReadTransfer::TransferTypelessData(uint32_t byteSize, void* data, uint32_t)
{
    // No position is passed, so the bytes come from wherever m_Cache stands. Other reads must not
    // come between TransferTypeless and this call.
    if (byteSize != 0 && data != nullptr)
        m_Cache.Read(data, byteSize);
}

void TypeTreeReadTransfer::TransferStreamingInfo(StreamingInfo& info, const char* name)
{
    ConversionFunction conversion;
    // With a type mismatch allowed, the members are read by name whatever the stored type is
    // called. A missing field leaves info unchanged.
    const int result = BeginTransfer(name, "StreamingInfo", &conversion, true);
    if (result == 0)
        return;
    if (result < 0)
    {
        if (conversion != nullptr)
            conversion(&info, *this);
    }
    else
    {
        Transfer(info.offset, "offset");
        Transfer(info.size, "size");
        Transfer(info.path, "path");
    }
    EndTransfer();
}

// Renames.

FieldNameConversionTable::FieldNameConversionTable()
    : m_Entries(kMemSerialization), m_OwnedNames(kMemSerialization)
{
}

FieldNameConversionTable::~FieldNameConversionTable()
{
    // Frees the copies made by RegisterCopy; names given to Register belong to the caller. Clear
    // drops the entries but keeps the copies until this point.
    for (char* name : m_OwnedNames)
        FreeWithLabel(name, kMemSerialization);
}

// Only the old name is copied: typeName and newName are still kept by address and must outlive the
// table.
void FieldNameConversionTable::RegisterCopy(const char* typeName, const char* oldName, const char* newName)
{
    // Checked before allocating, so repeated registration does not pile up copies. Contains takes
    // the new name before the old one, the reverse of the order here.
    if (Contains(typeName, newName, oldName))
        return;
    const size_t size = std::strlen(oldName) + 1;
    char* copy = static_cast<char*>(AllocateWithLabel(size, 1, kMemSerialization));
    std::memcpy(copy, oldName, size);
    m_OwnedNames.push_back(copy);
    m_Entries.push_back(Entry{typeName, newName, copy});
}

void FieldNameConversionTable::Register(const char* typeName, const char* oldName, const char* newName)
{
    if (Contains(typeName, newName, oldName))
        return;
    m_Entries.push_back(Entry{typeName, newName, oldName});
}

// Compares the text, not the addresses, so names read from data match registered literals. The
// search is linear, and a lookup calls it for stored fields whose names differ.
bool FieldNameConversionTable::Contains(const char* typeName, const char* newName, const char* oldName) const
{
    for (const Entry& entry : m_Entries)
        if (std::strcmp(entry.typeName, typeName) == 0 && std::strcmp(entry.newName, newName) == 0 &&
            std::strcmp(entry.oldName, oldName) == 0)
            return true;
    return false;
}

const char* FieldNameConversionTable::NextOldName(const char* typeName, const char* newName,
                                                  size_t* cursor) const
{
    for (; *cursor < m_Entries.size(); ++*cursor)
    {
        const Entry& entry = m_Entries[*cursor];
        if (std::strcmp(entry.typeName, typeName) == 0 && std::strcmp(entry.newName, newName) == 0)
        {
            // Moved past the hit before returning. With hits at entries 0 and 3, the calls return
            // entry 0 with the cursor at 1, then entry 3 with the cursor at 4, then null.
            ++*cursor;
            return entry.oldName;
        }
    }
    return nullptr;
}

namespace
{
// The type names are kept by address, so callers must pass strings that outlive the table.
struct ConversionEntry
{
    const char* storedType;
    const char* expectedType;
    ConversionFunction function;
};

typedef dynamic_array<ConversionEntry> ConversionList;

// Returns the first entry not below the pair. That is the entry itself or the place to insert it,
// possibly end(), so the result must pass IsEntry before it is used as a match.
ConversionEntry* FindEntry(ConversionList& table, const char* storedType, const char* expectedType)
{
    ConversionEntry* at = std::lower_bound(table.begin(), table.end(), storedType,
                                           [expectedType](const ConversionEntry& entry, const char* stored)
                                           {
                                               // The stored type decides and the expected type
                                               // breaks ties: ("int", "bool") comes before ("int",
                                               // "float"). Inserting at the returned place keeps
                                               // the order the binary search needs.
                                               const int order = std::strcmp(entry.storedType, stored);
                                               return order != 0
                                                          ? order < 0
                                                          : std::strcmp(entry.expectedType, expectedType) < 0;
                                           });
    return at;
}

bool IsEntry(const ConversionList& table, const ConversionEntry* at, const char* storedType,
             const char* expectedType)
{
    return at != table.end() && std::strcmp(at->storedType, storedType) == 0 &&
           std::strcmp(at->expectedType, expectedType) == 0;
}

// A pair already present gets the new function in place, so registering it again neither grows the
// table nor leaves two candidates.
void InsertConversion(ConversionList& table, const char* storedType, const char* expectedType,
                      ConversionFunction function)
{
    ConversionEntry* at = FindEntry(table, storedType, expectedType);
    if (IsEntry(table, at, storedType, expectedType))
        at->function = function;
    else
        table.insert(at, ConversionEntry{storedType, expectedType, function});
}

PersistentTypeLookupFunction g_TypeLookup = nullptr;

// Reads a From at the current field and writes a To through data, which must point to a To.
// Integers are narrowed without a range check: 300 stored as UInt16 becomes 44 as UInt8.
template <typename From, typename To>
bool ConvertValue(void* data, TypeTreeReadTransfer& transfer)
{
    From value;
    transfer.ReadStoredValue(value);
    // Compared with zero rather than narrowed, so 256 gives true although its low byte is 0. In
    // the double to float branch a NaN fails both range tests and is converted by the plain cast.
    if constexpr (std::is_same_v<To, bool>)
        *static_cast<To*>(data) = value != 0;
    else if constexpr (std::is_same_v<From, double> && std::is_same_v<To, float>)
    {
        // Beyond the float range the nearest float is an infinity.
        if (value > FLT_MAX)
            *static_cast<float*>(data) = HUGE_VALF;
        else if (value < -FLT_MAX)
            *static_cast<float*>(data) = -HUGE_VALF;
        else
            *static_cast<float*>(data) = static_cast<float>(value);
    }
    else
        *static_cast<To*>(data) = static_cast<To>(value);
    return true;
}

template <typename From>
bool ConvertToTypePointer(void* data, TypeTreeReadTransfer& transfer)
{
    From value;
    transfer.ReadStoredValue(value);
    const void* type = nullptr;
    // An ID with all bits set gives null without a lookup. The cast back to From matters for
    // 16-bit types: ~ yields the int -1, which a stored uint16_t of 65535 would not equal.
    if (value != static_cast<From>(~From(0)) && g_TypeLookup != nullptr)
        type = g_TypeLookup(static_cast<int32_t>(value));
    *static_cast<const void**>(data) = type;
    return true;
}

// From must be the type whose bytes are stored under the name from, since it sets how many bytes
// are read.
template <typename From>
void InsertIntegerConversions(ConversionList& table, const char* from)
{
    InsertConversion(table, from, "UInt64", &ConvertValue<From, uint64_t>);
    InsertConversion(table, from, "SInt64", &ConvertValue<From, int64_t>);
    InsertConversion(table, from, "int", &ConvertValue<From, int32_t>);
    InsertConversion(table, from, "unsigned int", &ConvertValue<From, uint32_t>);
    InsertConversion(table, from, "UInt16", &ConvertValue<From, uint16_t>);
    InsertConversion(table, from, "SInt16", &ConvertValue<From, int16_t>);
    InsertConversion(table, from, "UInt8", &ConvertValue<From, uint8_t>);
    InsertConversion(table, from, "SInt8", &ConvertValue<From, int8_t>);
    InsertConversion(table, from, "bool", &ConvertValue<From, bool>);
}

void InsertAllowedConversions(ConversionList& table)
{
    InsertConversion(table, "float", "double", &ConvertValue<float, double>);
    InsertConversion(table, "double", "float", &ConvertValue<double, float>);
    InsertConversion(table, "int", "float", &ConvertValue<int32_t, float>);
    InsertIntegerConversions<uint64_t>(table, "UInt64");
    InsertIntegerConversions<int32_t>(table, "int");
    InsertIntegerConversions<uint32_t>(table, "unsigned int");
    InsertIntegerConversions<uint16_t>(table, "UInt16");
    InsertIntegerConversions<int16_t>(table, "SInt16");
    InsertIntegerConversions<uint8_t>(table, "UInt8");
    InsertIntegerConversions<int8_t>(table, "SInt8");
    InsertIntegerConversions<bool>(table, "bool");
    InsertConversion(table, "SInt16", "Type*", &ConvertToTypePointer<int16_t>);
    InsertConversion(table, "UInt16", "Type*", &ConvertToTypePointer<uint16_t>);
    InsertConversion(table, "int", "Type*", &ConvertToTypePointer<int32_t>);
    InsertConversion(table, "unsigned int", "Type*", &ConvertToTypePointer<uint32_t>);
}

// Created with the runtime (or by the first use in programs that do not run it) and filled with the
// built-in conversions then, so that both threads only ever read it afterwards.
struct ConversionTables
{
    ConversionTables() : conversions(kMemSerialization)
    {
        // The built-in set has 8 integer sources times 9 targets, plus 3 floating-point and 4
        // "Type*" conversions: 79 entries, which fit without regrowth.
        conversions.reserve(80);
        InsertAllowedConversions(conversions);
    }
    FieldNameConversionTable renames;
    // Sorted by stored name, then expected name.
    ConversionList conversions;
};

RuntimeRegisteredGlobal<ConversionTables> g_ConversionTables("TypeTreeConversions", "Serialization",
                                                             kRuntimeGlobalCreateAtInitialization, 0,
                                                             kMemSerialization);
} // namespace

FieldNameConversionTable& GetGlobalFieldNameConversions()
{
    return g_ConversionTables.Get().renames;
}

void RegisterFieldNameConversion(const char* typeName, const char* oldName, const char* newName)
{
    g_ConversionTables.Get().renames.Register(typeName, oldName, newName);
}

void RegisterFieldNameConversionCopy(const char* typeName, const char* oldName, const char* newName)
{
    g_ConversionTables.Get().renames.RegisterCopy(typeName, oldName, newName);
}

// No lock is taken here, and an insertion may move the entries, so registration must not overlap
// with lookups on another thread.
void RegisterConversion(const char* storedType, const char* expectedType, ConversionFunction function)
{
    InsertConversion(g_ConversionTables.Get().conversions, storedType, expectedType, function);
}

// Null means the pair is not registered, as with "float" to "int" among the built-in ones.
// TransferWithTypeString then leaves the caller's value as it was.
ConversionFunction FindConversion(const char* storedType, const char* expectedType)
{
    ConversionList& table = g_ConversionTables.Get().conversions;
    const ConversionEntry* at = FindEntry(table, storedType, expectedType);
    return IsEntry(table, at, storedType, expectedType) ? at->function : nullptr;
}

void RegisterAllowedConversions()
{
    // The table already holds these pairs, so this does not grow it, but it puts the built-in
    // function back wherever RegisterConversion had replaced one.
    InsertAllowedConversions(g_ConversionTables.Get().conversions);
}

size_t GetConversionCount()
{
    return g_ConversionTables.Get().conversions.size();
}

// Replaces the previous lookup; null makes every "Type*" conversion give null again.
void SetPersistentTypeLookup(PersistentTypeLookupFunction lookup)
{
    g_TypeLookup = lookup;
}
