/*
 * Resolves a field path of an engine object to a kind and a memory address by looking it up in the
 * class's type tree. Trees are kept in one list that exists between the registered initialise and
 * cleanup callbacks. Outside that time, and for script classes, a tree is built for a single call.
 */
#include "Runtime/Animation/Legacy/LegacyTypeTreeCache.h"

#include "Runtime/Animation/Legacy/LegacyBoundProperty.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/SceneGraph/GameObjects/ScriptComponentAccess.h"
#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/Serialization/SerializedFile/LoadedSerializedFile.h"
#include "Runtime/Transfer/TypeTree/TypeTree.h"

#include <cstring>

namespace
{
// The list owns the tree and deletes it in DestroyTreeCache; the type record is only a key and is
// not freed.
struct CachedTree
{
    const TypeRecord* type;
    TypeTree* tree;
};

dynamic_array<CachedTree>* s_Trees = nullptr;

void CreateTreeCache(void*)
{
    if (s_Trees == nullptr)
        s_Trees = PLIMO_NEW(dynamic_array<CachedTree>, kMemTypeTree)(kMemTypeTree);
}

void DestroyTreeCache(void*)
{
    if (s_Trees == nullptr)
        return;
    for (CachedTree& cached : *s_Trees)
        PLIMO_DELETE(cached.tree, kMemTypeTree);
    PLIMO_DELETE(s_Trees, kMemTypeTree);
    // Null sends later binds to the temporary tree and makes the reported size 0.
    s_Trees = nullptr;
}

RegisterRuntimeInitializeAndCleanup s_TreeCacheLifetime(&CreateTreeCache, &DestroyTreeCache);

int32_t FieldKind(const TypeTreeIterator& node)
{
    const char* type = node.Type();
    if (std::strcmp(type, "float") == 0)
        return LegacyBoundProperty::kFloatField;
    // A UInt8 counts as a bool only with this meta flag; without it the byte stays unbound.
    if (std::strcmp(type, "bool") == 0 ||
        (std::strcmp(type, "UInt8") == 0 && (node.GetNode().m_MetaFlag & 0x100u) != 0))
        return LegacyBoundProperty::kBoolField;
    if (std::strcmp(type, "PPtr<Material>") == 0)
        return LegacyBoundProperty::kMaterialField;
    if (std::strcmp(type, "PPtr<Sprite>") == 0)
        return LegacyBoundProperty::kSpriteField;
    return LegacyBoundProperty::kUnbound;
}

// The outputs are written only on success. The address is the object's start plus the node's
// offset, so it holds for this one object while it lives, and the tree may be dropped afterwards.
bool BindInTree(const TypeTree& tree, Object& target, const char* attribute, int32_t& kind, void*& property)
{
    const TypeTreeIterator node = tree.Root().FindPath(attribute);
    if (node.IsNull())
        return false;
    const int32_t offset = node.ByteOffset();
    const int32_t found = FieldKind(node);
    // Fields of a managed instance (bit 31) are the generic binding's; this path serves engine classes.
    if (offset < 0 || found == LegacyBoundProperty::kUnbound)
        return false;
    kind = found;
    property = reinterpret_cast<uint8_t*>(&target) + offset;
    return true;
}
} // namespace

bool BindLegacyFieldByTypeTree(Object& target, const char* attribute, int32_t& kind, void*& property)
{
    const TypeRecord* type = target.GetTypeRecord();
    const TypeRecord* script = GetScriptComponentAccess().scriptComponentType;
    if (s_Trees == nullptr || (script != nullptr && type->IsDerivedFrom(script)))
    {
        TypeTree tree(kMemTypeTree);
        GenerateTypeTreeForObject(target, tree, 0);
        return BindInTree(tree, target, attribute, kind, property);
    }
    // Offsets belong to the class, so a tree generated from one object serves others with the same
    // type record.
    for (const CachedTree& cached : *s_Trees)
        if (cached.type == type)
            return BindInTree(*cached.tree, target, attribute, kind, property);
    TypeTree* tree = PLIMO_NEW(TypeTree, kMemTypeTree)(kMemTypeTree);
    GenerateTypeTreeForObject(target, *tree, 0);
    // The tree is stored before the lookup, so a path that is not found does not cause a rebuild
    // next time.
    s_Trees->push_back(CachedTree{type, tree});
    return BindInTree(*tree, target, attribute, kind, property);
}

int LegacyTypeTreeCacheSize()
{
    return s_Trees != nullptr ? static_cast<int>(s_Trees->size()) : 0;
}
