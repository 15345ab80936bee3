#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"

#include <cstdint>

class Object;
struct MessageDef;
struct SingleObjectLink;

// Dependency links between engine objects, stored on both sides so that either side removes a link in
// constant time and a change can be broadcast to every dependant. Links never keep objects alive.
struct ObjectLinkEntry
{
    // Another ObjectLinkList, or a SingleObjectLink when reverseIndex is -1; both begin with their owner.
    void* peer;
    int32_t reverseIndex;
};

// What a broadcast hands each linked owner.
class ObjectLinkReceiver
{
public:
    virtual void Receive(Object* owner, const MessageDef& message) = 0;

protected:
    ~ObjectLinkReceiver() = default;
};

struct ObjectLinkList
{
    Object* owner;
    dynamic_array<ObjectLinkEntry, 8> entries;

    explicit ObjectLinkList(Object* owner_ = nullptr, MemLabelIdentifier label = kMemDynamicArray)
        : owner(owner_), entries(label)
    {
    }
    ~ObjectLinkList() { Clear(*this); }

    ObjectLinkList(const ObjectLinkList&) = delete;
    ObjectLinkList& operator=(const ObjectLinkList&) = delete;

    static void Link(ObjectLinkList& a, ObjectLinkList& b);
    static void RemoveAt(ObjectLinkList& list, int index);
    static void Clear(ObjectLinkList& list);
    static void Reserve(ObjectLinkList& list, size_t count);
    // Sends the message through the object message table with all-zero data. Last entry first; entries
    // removed by a handler are never visited twice or past the end.
    static void SendMessageToAll(ObjectLinkList& list, const MessageDef& message);
    static void SendMessageToAll(ObjectLinkList& list, const MessageDef& message,
                                 ObjectLinkReceiver& receiver);

    int GetCount() const { return static_cast<int>(entries.size()); }
};

struct SingleObjectLink
{
    Object* owner;
    ObjectLinkList* list;
    int32_t index;

    explicit SingleObjectLink(Object* owner_ = nullptr) : owner(owner_), list(nullptr), index(-1) {}
    ~SingleObjectLink() { Detach(*this); }

    SingleObjectLink(const SingleObjectLink&) = delete;
    SingleObjectLink& operator=(const SingleObjectLink&) = delete;

    static void Attach(ObjectLinkList& list, SingleObjectLink& link);
    static void Detach(SingleObjectLink& link);
    bool IsAttached() const { return list != nullptr; }
};
