/*
 * Compares two type-tree nodes recursively, so that ReadMatchingRecords copies stored records as
 * one run only when their layout equals the one the code generates.
 */
#include "Runtime/Animation/Kinevra/Transfer/BlobArrayTransfer.h"

namespace kinevra
{
namespace blob_detail
{
bool SameStoredLayout(const TypeTreeIterator& expected, const TypeTreeIterator& stored)
{
    const TypeTreeNode& a = expected.GetNode();
    const TypeTreeNode& b = stored.GetNode();
    if (std::strcmp(expected.Type(), stored.Type()) != 0 || a.m_ByteSize != b.m_ByteSize ||
        a.m_IsArray != b.m_IsArray || (a.m_MetaFlag & kMetaAlignAfter) != (b.m_MetaFlag & kMetaAlignAfter))
        return false;
    TypeTreeIterator x = expected.Children();
    TypeTreeIterator y = stored.Children();
    for (; !x.IsNull() && !y.IsNull(); x = x.Next(), y = y.Next())
    {
        // Names are compared for children only; the names of the two starting nodes may differ.
        if (std::strcmp(x.Name(), y.Name()) != 0 || !SameStoredLayout(x, y))
            return false;
    }
    return x.IsNull() && y.IsNull();
}
} // namespace blob_detail
} // namespace kinevra
