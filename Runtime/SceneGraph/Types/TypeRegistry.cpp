/*
 * Holds the type records under class ID and name, and numbers them so that a derived-class test is
 * one range comparison. Registration copies each descriptor's record to its static home and
 * indexes that address; AssignRuntimeTypeIndices then builds the class tree from the base pointers
 * and walks it depth first. Range queries such as FindAllDerivedClasses give results only after
 * that step. Class IDs that nobody registered get placeholder records, kept in the one table that
 * is guarded by a lock and filled on demand.
 */
#include "Runtime/SceneGraph/Types/TypeRegistry.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/StringUtilities.h"

#include <cstdio>
#include <cstring>
#include <new>

size_t TypeNameHash::operator()(const char* name) const
{
    uint32_t hash = 2166136261u;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(name); *c != 0; ++c)
        hash = (hash ^ *c) * 16777619u;
    return hash;
}

bool TypeNameEqual::operator()(const char* a, const char* b) const
{
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr)
        return false;
    return std::strcmp(a, b) == 0;
}

TypeRegistry::TypeRegistry() : m_RuntimeTypes(kMemPermanent), m_RuntimeTypeCount(0)
{
    // A dense map marks free buckets with a reserved key that can never be stored: null for names,
    // -1 for class IDs.
    m_Names.set_empty_key(nullptr);
    m_ClassIDs.set_empty_key(-1);
    m_Placeholders.set_empty_key(-1);
}

TypeRegistry::~TypeRegistry()
{
    // Only placeholders are owned here; registered records belong to whoever supplied their home.
    for (auto& entry : m_Placeholders)
        PLIMO_DELETE(entry.second, kMemBaseObject);
}

void TypeRegistry::RegisterType(const TypeRegistrationDescriptor& descriptor)
{
    const TypeRecord& record = descriptor.record;
    const auto existing = m_ClassIDs.find(record.persistentTypeID);
    if (existing != m_ClassIDs.end())
    {
        char message[512];
        std::snprintf(
            message, sizeof(message),
            "ClassID %d (%s) conflicts with that of another class (%s). Please resolve the conflict.",
            record.persistentTypeID, record.className, existing->second->className);
        LogReport(32785, 0, "%s", message);
    }

    // Base pointers and the lookup maps refer to the home, so the contents are copied there and
    // the descriptor may be temporary.
    TypeRecord* home = descriptor.home;
    *home = record;
    if (record.persistentTypeID != -1)
        m_ClassIDs[record.persistentTypeID] = home;

    if (descriptor.initializer != nullptr || descriptor.postInitializer != nullptr ||
        descriptor.cleanup != nullptr)
        m_Callbacks[record.persistentTypeID] = {descriptor.initializer, descriptor.postInitializer,
                                                descriptor.cleanup};

    if (!record.isExcluded && record.className != nullptr)
        m_Names[record.className] = home;
}

void TypeRegistry::RegisterBuiltinValueType(int32_t persistentTypeID, TypeRecord* home, const char* name,
                                            const char* classNamespace)
{
    TypeRegistrationDescriptor descriptor;
    descriptor.record.className = name;
    descriptor.record.classNamespace = classNamespace;
    descriptor.record.persistentTypeID = persistentTypeID;
    // Base, factory and callbacks stay null, so each value type becomes a root of its own in the
    // tree.
    descriptor.record.size = 0;
    descriptor.home = home;
    RegisterType(descriptor);
}

namespace
{
// A node links to its first child and next sibling by index, -1 for none, since indices stay valid
// when the array grows.
struct TypeTreeNode
{
    TypeRecord* record;
    int firstChild;
    int nextSibling;
};

typedef dense_hash_map<const TypeRecord*, int, std::hash<const TypeRecord*>, std::equal_to<const TypeRecord*>,
                       stl_allocator<std::pair<const TypeRecord* const, int>, kMemDefault, 16>>
    NodeIndexMap;

struct TypeTreeBuilder
{
    dynamic_array<TypeTreeNode> nodes{kMemDefault};
    NodeIndexMap nodeOfRecord;
    const dense_hash_map<int32_t, TypeRecord*, IntegerHashFunctor, std::equal_to<int32_t>,
                         stl_allocator<std::pair<const int32_t, TypeRecord*>, kMemPermanent, 16>>* classIDs;

    // A base that this registry does not hold (a placeholder, or another registry's class) cannot be
    // numbered here, so its derived class stands as a root instead.
    bool IsRegisteredHere(const TypeRecord* record) const
    {
        const auto it = classIDs->find(record->persistentTypeID);
        return it != classIDs->end() && it->second == record;
    }

    // Adds the base chain first, so a registered base's node index is always lower than its
    // descendants'; a record already present just returns its node.
    int Add(TypeRecord* record)
    {
        const auto found = nodeOfRecord.find(record);
        if (found != nodeOfRecord.end())
            return found->second;

        TypeRecord* base = const_cast<TypeRecord*>(record->base);
        int baseNode = -1;
        if (base != nullptr && IsRegisteredHere(base))
            baseNode = Add(base);

        const int node = static_cast<int>(nodes.size());
        nodes.push_back({record, -1, -1});
        nodeOfRecord[record] = node;
        if (baseNode < 0)
            return node;

        // Children stay sorted by name so that numbering does not depend on registration order.
        int* link = &nodes[baseNode].firstChild;
        // Taken after push_back, link points straight into the array. It stops at the first
        // sibling not less in name: with Behaviour and Transform present, Renderer goes between
        // them.
        while (*link != -1 && std::strcmp(nodes[*link].record->className, record->className) < 0)
            link = &nodes[*link].nextSibling;
        nodes[node].nextSibling = *link;
        *link = node;
        return node;
    }

    // Numbers the node, then each child's subtree, and returns the next free index. A class with
    // two leaf children starting at 0 gets 0, the leaves 1 and 2; its count becomes 3 - 0 = 3,
    // itself included, and each leaf's is 1.
    uint32_t Number(int node, uint32_t index)
    {
        TypeRecord* record = nodes[node].record;
        record->runtimeTypeIndex = index;
        uint32_t next = index + 1;
        for (int child = nodes[node].firstChild; child != -1; child = nodes[child].nextSibling)
            next = Number(child, next);
        record->descendantCount = static_cast<int32_t>(next - index);
        return next;
    }
};
} // namespace

void TypeRegistry::AssignRuntimeTypeIndices()
{
    TypeTreeBuilder builder;
    builder.nodeOfRecord.set_empty_key(nullptr);
    builder.classIDs = &m_ClassIDs;

    // Adding ID 0 first puts its tree at node 0, so that tree is numbered from 0 whatever the
    // map's iteration order.
    const auto object = m_ClassIDs.find(0);
    if (object != m_ClassIDs.end())
        builder.Add(object->second);
    for (auto& entry : m_ClassIDs)
    {
        if (!entry.second->isExcluded)
            builder.Add(entry.second);
    }

    // Clearing old numbers lets the loop below tell which nodes are still to be done, and makes a
    // repeated call start afresh.
    for (auto& entry : m_ClassIDs)
    {
        entry.second->runtimeTypeIndex = kUndefinedRuntimeTypeIndex;
        entry.second->descendantCount = 0;
    }

    uint32_t next = 0;
    for (size_t i = 0; i < builder.nodes.size(); ++i)
    {
        // Bases precede derived classes, so the first unnumbered node is always a root; numbering
        // it settles its whole tree.
        if (builder.nodes[i].record->runtimeTypeIndex == kUndefinedRuntimeTypeIndex)
            next = builder.Number(static_cast<int>(i), next);
    }

    m_RuntimeTypes.clear();
    m_RuntimeTypes.resize_initialized(next, nullptr, true);
    m_RuntimeTypeCount = next;
    for (auto& entry : m_ClassIDs)
    {
        TypeRecord* record = entry.second;
        // An excluded record can hold a number as the base of another class, but its slot stays
        // null.
        if (!record->isExcluded && record->runtimeTypeIndex < next)
            m_RuntimeTypes[record->runtimeTypeIndex] = record;
    }
}

void TypeRegistry::CallClassInitializers()
{
    for (auto& entry : m_Callbacks)
    {
        if (entry.second.initializer != nullptr)
            entry.second.initializer();
    }
}

void TypeRegistry::CallClassPostInitializers()
{
    for (auto& entry : m_Callbacks)
    {
        if (entry.second.postInitializer != nullptr)
            entry.second.postInitializer();
    }
}

void TypeRegistry::CallClassCleanups()
{
    // The map is ordered by class ID, so cleanups run from highest to lowest, the reverse of the
    // initialisers.
    for (auto it = m_Callbacks.rbegin(); it != m_Callbacks.rend(); ++it)
    {
        if (it->second.cleanup != nullptr)
            it->second.cleanup();
    }
}

const TypeRecord* TypeRegistry::FindTypeByClassID(int32_t persistentTypeID) const
{
    if (persistentTypeID == -1)
        return nullptr;
    const auto it = m_ClassIDs.find(persistentTypeID);
    return it != m_ClassIDs.end() ? it->second : nullptr;
}

const TypeRecord* TypeRegistry::FindOrCreateUnregisteredType(int32_t persistentTypeID)
{
    // -1 is the map's empty key and no class's ID: it shares the static placeholder.
    static const TypeRecord s_NoClass;
    if (persistentTypeID == -1)
        return &s_NoClass;

    {
        // The read lock ends with this block; holding it would block the write lock taken below.
        ReaderWriterLock::AutoReadLock lock(m_PlaceholderLock);
        const auto it = m_Placeholders.find(persistentTypeID);
        if (it != m_Placeholders.end())
            return it->second;
    }

    TypeRecord* created = PLIMO_NEW(TypeRecord, kMemBaseObject);
    created->persistentTypeID = persistentTypeID;
    ReaderWriterLock::AutoWriteLock lock(m_PlaceholderLock);
    const auto inserted = m_Placeholders.insert(std::make_pair(persistentTypeID, created));
    // Another thread may have inserted the same ID between the two locks; its record wins and this
    // one is dropped, so callers agree on one pointer.
    if (!inserted.second)
        PLIMO_DELETE(created, kMemBaseObject);
    return inserted.first->second;
}

const TypeRecord* TypeRegistry::FindTypeOrPlaceholderByClassID(int32_t persistentTypeID)
{
    if (persistentTypeID == -1)
        return nullptr;
    const TypeRecord* registered = FindTypeByClassID(persistentTypeID);
    return registered != nullptr ? registered : FindOrCreateUnregisteredType(persistentTypeID);
}

const TypeRecord* TypeRegistry::FindTypeByName(const char* name, bool caseInsensitive) const
{
    if (name == nullptr)
        return nullptr;
    if (!caseInsensitive)
    {
        const auto it = m_Names.find(name);
        return it != m_Names.end() ? it->second : nullptr;
    }
    // No index ignores case, so this is a linear scan, and among names differing only in case the
    // first met wins.
    for (const auto& entry : m_Names)
    {
        if (StrICmp(entry.first, name) == 0)
            return entry.second;
    }
    return nullptr;
}

void TypeRegistry::FindAllDerivedClasses(const TypeRecord* type, dynamic_array<const TypeRecord*>& result,
                                         bool onlyNonAbstract) const
{
    if (type == nullptr || !type->IsRegistered())
        return;
    // For index 5 and count 3 this visits 5, 6 and 7: the type itself, then its descendants.
    // Matches are appended to result, which is not cleared.
    const uint32_t end = type->runtimeTypeIndex + static_cast<uint32_t>(type->descendantCount);
    for (uint32_t i = type->runtimeTypeIndex; i < end && i < m_RuntimeTypeCount; ++i)
    {
        const TypeRecord* record = m_RuntimeTypes[i];
        if (record == nullptr || (onlyNonAbstract && record->isAbstract))
            continue;
        result.push_back(record);
    }
}
