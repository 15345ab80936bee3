#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"

#include <cstdint>

class Object;
struct TypeRecord;

// Objects waiting for PostLoad after loading or activation, in sixteen lists processed in order. Which
// list a class goes to and the script execution order of the last list belong to the loading and
// scripting layers, which install them here; until then every object goes to the first list.
class PostLoadQueue
{
public:
    enum
    {
        kListCount = 16
    };
    typedef int (*ListSelector)(const TypeRecord* type);
    typedef int (*ExecutionOrderQuery)(Object* object);

    explicit PostLoadQueue(MemLabelIdentifier label);

    PostLoadQueue(const PostLoadQueue&) = delete;
    PostLoadQueue& operator=(const PostLoadQueue&) = delete;

    void Reserve(size_t perList);
    void Add(Object* object);
    // List by list: CheckConsistency on each object still alive when asked, then PostLoad (mode).
    void Process(int mode, bool checkConsistency);

    size_t GetCount(int list) const { return m_Lists[list].size(); }

    static void SetHooks(ListSelector selector, ExecutionOrderQuery executionOrder);

private:
    struct Entry
    {
        Object* object;
        int32_t instanceID;
        const TypeRecord* type;
    };

    static bool IsAlive(const Entry& entry);

    dynamic_array<Entry> m_Lists[kListCount];
};
