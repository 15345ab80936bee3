#pragma once

#include "Runtime/ShaderProperties/ShaderTagRegistry.h"

#include <functional>
#include <map>

#include "Runtime/Core/Containers/StlAllocator.h"

namespace ShaderLab
{
// Tag name id to tag value id, in name order.
typedef std::map<ShaderTagID, ShaderTagID, std::less<ShaderTagID>,
                 stl_allocator<std::pair<const ShaderTagID, ShaderTagID>, kMemShader>>
    TagMap;

// The value of a tag, 0 when absent.
inline ShaderTagID GetTagValue(const TagMap& tags, ShaderTagID name)
{
    TagMap::const_iterator it = tags.find(name);
    return it == tags.end() ? 0 : it->second;
}
inline bool HasTag(const TagMap& tags, ShaderTagID name)
{
    return tags.find(name) != tags.end();
}
inline ShaderTagID BuiltinTag(BuiltinShaderTag tag)
{
    return ShaderTagRegistry::GetBuiltinTag(tag);
}
} // namespace ShaderLab
