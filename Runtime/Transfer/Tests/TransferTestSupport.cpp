/*
 * Reverses the byte order of serialized data in place by walking its type tree, and builds small
 * trees node by node. The walk recurses through the nodes and hands the stream position on as its
 * return value, so siblings must be visited in stored order. The builder works out a node's father
 * from the levels of the nodes added earlier.
 */
#include "Runtime/Transfer/Tests/TransferTestSupport.h"

#include <algorithm>

uint64_t SwapDataByTypeTree(const TypeTreeIterator& node, uint8_t* data, uint64_t position, uint64_t size)
{
    const TypeTreeNode& n = node.GetNode();
    const TypeTreeIterator father = node.Father();
    const bool colourBytes = !father.IsNull() && std::strcmp(node.Name(), "rgba") == 0 &&
                             std::strcmp(father.Type(), "ColorRGBA") == 0;
    if (n.m_IsArray)
    {
        int32_t count;
        // The data is still native here, so the count is copied out before its bytes are reversed;
        // afterwards it could not bound the loop.
        std::memcpy(&count, data + position, 4);
        std::reverse(data + position, data + position + 4);
        position += 4;
        // An array's first child describes the count handled above, so the element is the second.
        const TypeTreeIterator element = node.Children().Next();
        for (int32_t i = 0; i < count; ++i)
            position = SwapDataByTypeTree(element, data, position, size);
    }
    else if (node.Children().IsNull())
    {
        if (n.m_ByteSize > 1 && !colourBytes)
            std::reverse(data + position, data + position + n.m_ByteSize);
        position += static_cast<uint64_t>(std::max(n.m_ByteSize, 0));
    }
    else
    {
        for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
            position = SwapDataByTypeTree(child, data, position, size);
    }
    // Padding is measured from the start of the data: position 5 moves to 8, while 8 stays.
    if (n.m_MetaFlag & kMetaAlignAfter)
        position = (position + 3) & ~uint64_t(3);
    return position;
}

TypeTreeIterator TreeMaker::Add(int level, const char* type, const char* name, int32_t byteSize,
                                uint32_t metaFlags, bool isArray, int version)
{
    TypeTreeIterator node;
    if (first)
    {
        first = false;
        node = tree.Root();
    }
    else
    {
        // The father is the last node one level up.
        size_t father = tree.GetNodeCount();
        while (father-- > 0)
            if (tree.GetNodes()[father].m_Level == level - 1)
                break;
        node = tree.AddChild(TypeTreeIterator(&tree, father));
    }
    tree.SetType(node, type);
    tree.SetName(node, name);
    TypeTreeNode& stored = tree.GetNode(node);
    stored.m_ByteSize = byteSize;
    stored.m_MetaFlag = metaFlags;
    stored.m_IsArray = isArray ? 1 : 0;
    stored.m_Version = static_cast<uint16_t>(version);
    return node;
}
