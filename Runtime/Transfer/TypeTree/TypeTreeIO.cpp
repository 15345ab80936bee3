/*
 * Reads and writes type trees in two forms, chosen by the file version. The blob form stores the
 * node array and string buffer as they are in memory; the other form writes nodes recursively,
 * each with its names as text and its child count. Readers work on a copy of the cursor and move
 * the caller's only on success. Byte offsets are written in neither form, so a tree that was read
 * answers -1 for them.
 */
#include "Runtime/Transfer/TypeTree/TypeTreeIO.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Strings/CommonTypeNameTable.h"
#include "Runtime/Transfer/Transfer/SwapEndian.h"

#include <cstring>

namespace
{
// Limits for the recursive form, where the counts come from the input and each level costs a stack
// frame.
const uint32_t kMaxChildCount = 5000;
const int kMaxNodeDepth = 50;

template <typename T>
bool ReadValue(T& value, const uint8_t** cursor, const uint8_t* end, bool swapEndian)
{
    // The cursor must not lie past the end, or the difference would turn into a huge unsigned
    // size. A value that does not fit leaves the cursor where it was.
    if (static_cast<size_t>(end - *cursor) < sizeof(T))
        return false;
    // Copied bytewise because names of any length come before the numbers, which may thus be
    // unaligned.
    std::memcpy(&value, *cursor, sizeof(T));
    *cursor += sizeof(T);
    if (swapEndian)
        SwapEndianBytes(value);
    return true;
}

template <typename T>
void WriteValue(dynamic_array<uint8_t>& out, T value, bool swapEndian)
{
    if (swapEndian)
        SwapEndianBytes(value);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

// A NUL-terminated string that ends before the end; null otherwise.
const char* ReadCString(const uint8_t** cursor, const uint8_t* end)
{
    const void* terminator = std::memchr(*cursor, 0, static_cast<size_t>(end - *cursor));
    if (terminator == nullptr)
        return nullptr;
    // Points into the input and is valid only as long as that buffer.
    const char* text = reinterpret_cast<const char*>(*cursor);
    *cursor = static_cast<const uint8_t*>(terminator) + 1;
    return text;
}

// Levels must describe one tree: a single root, each node at most one level below its predecessor.
// String offsets must land inside their buffer, which must end with a terminator.
bool ValidateBlobTree(const TypeTree& tree)
{
    const dynamic_array<TypeTreeNode>& nodes = tree.GetNodes();
    const dynamic_array<char>& strings = tree.GetStringBuffer();
    if (nodes.empty() || nodes[0].m_Level != 0)
        return false;
    // An empty buffer is accepted; any local offset then fails the range check below. Otherwise
    // the final terminator guarantees that a string starting at any offset in range also ends
    // inside the buffer.
    if (!strings.empty() && strings[strings.size() - 1] != '\0')
        return false;
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        // Levels 0, 1, 2, 1 pass. Levels 0, 1, 3 fail because the last node has no father one
        // level up, and a second 0 would be another root.
        if (i > 0 && (nodes[i].m_Level == 0 || nodes[i].m_Level > nodes[i - 1].m_Level + 1))
            return false;
        for (uint32_t offset : {nodes[i].m_TypeStrOffset, nodes[i].m_NameStrOffset})
        {
            if ((offset & kCommonStringOffsetBit) != 0)
            {
                if ((offset & ~kCommonStringOffsetBit) >= kCommonTypeNameTableSize)
                    return false;
            }
            else if (offset >= strings.size())
                return false;
        }
    }
    return true;
}

bool ReadNode(TypeTree& tree, const TypeTreeIterator& node, const uint8_t** cursor, const uint8_t* end,
              int fileVersion, bool swapEndian, int depth)
{
    const char* type = ReadCString(cursor, end);
    if (type == nullptr)
        return false;
    // These two names are replaced by entries of the common table, so the tree does not keep the
    // text of the file, and WriteNode later writes the replacement.
    if (std::strcmp(type, "SInt32") == 0)
        type = GetCommonTypeName(kCommonStringInt);
    else if (std::strcmp(type, "UInt32") == 0)
        type = GetCommonTypeName(kCommonStringUnsignedInt);
    const char* name = ReadCString(cursor, end);
    if (name == nullptr)
        return false;
    tree.SetType(node, type);
    tree.SetName(node, name);

    int32_t byteSize, index = -1, isArray, version, childCount;
    uint32_t metaFlags = 0;
    if (!ReadValue(byteSize, cursor, end, swapEndian))
        return false;
    // Version 2 has four more bytes here. They are skipped on reading and written as zero by
    // WriteNode.
    if (fileVersion == 2)
    {
        if (end - *cursor < 4)
            return false;
        *cursor += 4;
    }
    // Version 3 stores neither index nor meta flags, so the nodes keep -1 and 0.
    if (fileVersion != 3 && !ReadValue(index, cursor, end, swapEndian))
        return false;
    if (!ReadValue(isArray, cursor, end, swapEndian) || !ReadValue(version, cursor, end, swapEndian))
        return false;
    if (fileVersion != 3 && !ReadValue(metaFlags, cursor, end, swapEndian))
        return false;
    if (!ReadValue(childCount, cursor, end, swapEndian))
        return false;

    // This reference must not be used once children are added, because AddChild can move the node
    // array. The iterator holds an index and stays valid, as children go in behind their father.
    TypeTreeNode& stored = tree.GetNode(node);
    stored.m_ByteSize = byteSize;
    stored.m_Index = index;
    stored.m_IsArray = static_cast<uint8_t>(isArray & 0xFF);
    stored.m_Version = static_cast<uint16_t>(version);
    stored.m_MetaFlag = metaFlags;

    // The cast also catches negative counts: -1 becomes 4294967295. The root has depth 0, so a
    // node at depth 50 is refused even if it has no children.
    if (static_cast<uint32_t>(childCount) > kMaxChildCount || depth >= kMaxNodeDepth)
    {
        LogReport(kLogModeError, 0, "Fatal error while reading file. Header is invalid!");
        return false;
    }
    for (int32_t i = 0; i < childCount; ++i)
    {
        const TypeTreeIterator child = tree.AddChild(node);
        if (!ReadNode(tree, child, cursor, end, fileVersion, swapEndian, depth + 1))
            return false;
    }
    return true;
}

void WriteNode(const TypeTreeIterator& node, dynamic_array<uint8_t>& out, int fileVersion, bool swapEndian)
{
    const TypeTreeNode& n = node.GetNode();
    const char* type = node.Type();
    const char* name = node.Name();
    out.insert(out.end(), reinterpret_cast<const uint8_t*>(type),
               reinterpret_cast<const uint8_t*>(type) + std::strlen(type) + 1);
    out.insert(out.end(), reinterpret_cast<const uint8_t*>(name),
               reinterpret_cast<const uint8_t*>(name) + std::strlen(name) + 1);
    WriteValue<int32_t>(out, n.m_ByteSize, swapEndian);
    if (fileVersion == 2)
        WriteValue<int32_t>(out, 0, swapEndian);
    if (fileVersion != 3)
        WriteValue<int32_t>(out, n.m_Index, swapEndian);
    WriteValue<int32_t>(out, n.m_IsArray, swapEndian);
    WriteValue<int32_t>(out, n.m_Version, swapEndian);
    if (fileVersion != 3)
        WriteValue<uint32_t>(out, n.m_MetaFlag, swapEndian);
    // The count comes before the children in the stream, so they are walked once to count and once
    // to write.
    int32_t childCount = 0;
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        ++childCount;
    WriteValue<int32_t>(out, childCount, swapEndian);
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        WriteNode(child, out, fileVersion, swapEndian);
}
} // namespace

bool IsTypeTreeBlobFormat(int fileVersion)
{
    // Version 11 uses the recursive form although version 10 uses the blob.
    return fileVersion == 10 || fileVersion >= 12;
}

bool ReadTypeTree(TypeTree& tree, const uint8_t** cursor, const uint8_t* end, int fileVersion,
                  bool swapEndian)
{
    if (IsTypeTreeBlobFormat(fileVersion))
        return ReadTypeTreeBlob(tree, cursor, end, swapEndian);
    return ReadTypeTreeNodes(tree, cursor, end, fileVersion, swapEndian);
}

bool ReadTypeTreeBlob(TypeTree& tree, const uint8_t** cursor, const uint8_t* end, bool swapEndian)
{
    const uint8_t* p = *cursor;
    uint32_t nodeCount, stringSize;
    if (!ReadValue(nodeCount, &p, end, swapEndian) || !ReadValue(stringSize, &p, end, swapEndian))
        return false;
    // Calculated in 64 bits: 0x10000000 nodes of 24 bytes need 0x180000000 bytes, which would wrap
    // in 32 bits and pass the check. Failures up to this point leave the tree as it was; later
    // ones reset it to a lone root.
    const uint64_t needed = uint64_t(nodeCount) * sizeof(TypeTreeNode) + stringSize;
    if (needed > static_cast<uint64_t>(end - p))
        return false;

    dynamic_array<TypeTreeNode>& nodes = tree.GetNodes();
    dynamic_array<char>& strings = tree.GetStringBuffer();
    // Also drops byte offsets of a previous layout, which would otherwise be reported for the new
    // nodes. The references above stay valid, since they name the tree's own members.
    tree.Reset();
    if (!nodes.resize_uninitialized(nodeCount, true) || !strings.resize_uninitialized(stringSize, true))
    {
        tree.Reset();
        return false;
    }
    if (nodeCount != 0)
        std::memcpy(nodes.data(), p, nodeCount * sizeof(TypeTreeNode));
    p += nodeCount * sizeof(TypeTreeNode);
    if (stringSize != 0)
        std::memcpy(strings.data(), p, stringSize);
    p += stringSize;
    if (swapEndian)
    {
        // Level and array mark are single bytes and need no swap.
        for (TypeTreeNode& node : nodes)
        {
            SwapEndianBytes(node.m_Version);
            SwapEndianBytes(node.m_TypeStrOffset);
            SwapEndianBytes(node.m_NameStrOffset);
            SwapEndianBytes(node.m_ByteSize);
            SwapEndianBytes(node.m_Index);
            SwapEndianBytes(node.m_MetaFlag);
        }
    }
    // Has to follow the swap, since it compares levels and offsets in native byte order. A node
    // count of 0 is refused here too.
    if (!ValidateBlobTree(tree))
    {
        tree.Reset();
        return false;
    }
    *cursor = p;
    return true;
}

bool ReadTypeTreeNodes(TypeTree& tree, const uint8_t** cursor, const uint8_t* end, int fileVersion,
                       bool swapEndian)
{
    tree.Reset();
    const uint8_t* p = *cursor;
    // A failure deep in the recursion leaves a partly built tree, hence the reset.
    if (!ReadNode(tree, tree.Root(), &p, end, fileVersion, swapEndian, 0))
    {
        tree.Reset();
        return false;
    }
    *cursor = p;
    return true;
}

void WriteTypeTree(const TypeTree& tree, dynamic_array<uint8_t>& out, int fileVersion, bool swapEndian)
{
    if (!IsTypeTreeBlobFormat(fileVersion))
    {
        WriteNode(tree.Root(), out, fileVersion, swapEndian);
        return;
    }
    const dynamic_array<TypeTreeNode>& nodes = tree.GetNodes();
    const dynamic_array<char>& strings = tree.GetStringBuffer();
    WriteValue<uint32_t>(out, static_cast<uint32_t>(nodes.size()), swapEndian);
    WriteValue<uint32_t>(out, static_cast<uint32_t>(strings.size()), swapEndian);
    // Taken by value, so that swapping does not alter the tree being written.
    for (TypeTreeNode node : nodes)
    {
        if (swapEndian)
        {
            SwapEndianBytes(node.m_Version);
            SwapEndianBytes(node.m_TypeStrOffset);
            SwapEndianBytes(node.m_NameStrOffset);
            SwapEndianBytes(node.m_ByteSize);
            SwapEndianBytes(node.m_Index);
            SwapEndianBytes(node.m_MetaFlag);
        }
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&node);
        out.insert(out.end(), bytes, bytes + sizeof(node));
    }
    // Only local strings are stored. Offsets with the common bit go out unchanged, so a reader
    // needs the same common table to resolve them.
    out.insert(out.end(), reinterpret_cast<const uint8_t*>(strings.data()),
               reinterpret_cast<const uint8_t*>(strings.data()) + strings.size());
}
