#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/SceneGraph/Messages/MessageData.h"
#include "Runtime/SceneGraph/Messages/MessageDef.h"
#include "Runtime/SceneGraph/Objects/Object.h"

#include <cstdint>

class Object;
class TypeRegistry;
struct TypeRecord;

typedef void (*MessageHandler)(Object* receiver, int messageIndex, MessageData& data);
// Whether a receiver with an all-messages handler will really handle the message.
typedef bool (*MessageQuery)(Object* receiver, int messageIndex, MessageData& data);

// Which class handles which message, with the handlers inherited down the class tree. Built on the
// main thread at start-up and read-only afterwards; sending is one bit test and one indirect call.
class MessageDispatchTable
{
public:
    MessageDispatchTable() = default;
    ~MessageDispatchTable() { Clear(); }

    MessageDispatchTable(const MessageDispatchTable&) = delete;
    MessageDispatchTable& operator=(const MessageDispatchTable&) = delete;

    // Numbers the messages: fast ones first, each group by name. Uses the process's message list
    // unless given another.
    void Initialize(TypeRegistry* registry, const TypeRecord* baseRecord, MessageList* messages = nullptr);
    void RegisterClassCallback(const TypeRecord* type, const MessageDef& message, MessageHandler handler,
                               const TypeRecord* parameterType = nullptr);
    void RegisterAllMessagesHandler(const TypeRecord* type, MessageHandler handler, MessageQuery query);
    void BuildSupportedBits();
    void Clear();

    bool IsBuilt() const { return m_Built; }

    // Bit of (class, message); a class outside the table handles nothing.
    bool HasMessageCallback(uint32_t runtimeTypeIndex, int messageIndex) const
    {
        if (runtimeTypeIndex >= static_cast<uint32_t>(m_ClassCount) ||
            static_cast<uint32_t>(messageIndex) >= static_cast<uint32_t>(m_MessageCount))
            return false;
        const size_t bit = static_cast<size_t>(messageIndex) * m_ClassCount + runtimeTypeIndex;
        return (m_Bits[bit >> 5] >> (bit & 31)) & 1u;
    }
    // Calls the class's handler for the message, or its all-messages handler; the caller tested the bit.
    void HandleMessage(Object* receiver, uint32_t runtimeTypeIndex, int messageIndex, MessageData& data) const
    {
        m_Handlers[static_cast<size_t>(messageIndex) * m_ClassCount + runtimeTypeIndex](receiver, messageIndex,
                                                                                       data);
    }

    // The handler that (class, message) resolves to, null where its bit is clear: one load, laid out
    // like the bits, instead of a walk through the class entry.
    void SendMessageToObject(Object* object, const MessageDef& message, MessageData& data) const
    {
        const uint32_t runtimeTypeIndex = object->GetRuntimeTypeIndex();
        if (runtimeTypeIndex >= static_cast<uint32_t>(m_ClassCount) ||
            static_cast<uint32_t>(message.messageIndex) >= static_cast<uint32_t>(m_MessageCount))
            return;
        const MessageHandler handler =
            m_Handlers[static_cast<size_t>(message.messageIndex) * m_ClassCount + runtimeTypeIndex];
        if (handler != nullptr)
            handler(object, message.messageIndex, data);
    }
    // A class's own handler, or the all-messages handler when the message goes to scripts and the
    // query answers yes.
    bool WillHandleMessage(Object* receiver, uint32_t runtimeTypeIndex, const MessageDef& message,
                           MessageData& data) const;

    const MessageDef* GetMessageByIndex(int index) const;
    int GetMessageCount() const { return m_MessageCount; }
    int GetFastMessageCount() const { return m_FastMessageCount; }
    int GetClassCount() const { return m_ClassCount; }

private:
    struct ClassEntry
    {
        dynamic_array<MessageHandler> handlers{kMemPermanent};
        dynamic_array<const TypeRecord*> parameterTypes{kMemPermanent};
        MessageHandler allMessagesHandler = nullptr;
        MessageQuery allMessagesQuery = nullptr;
    };

    ClassEntry& GetEntry(const TypeRecord* type);
    const TypeRecord* ResolveParameterType(const char* name);

    TypeRegistry* m_Registry = nullptr;
    const TypeRecord* m_BaseRecord = nullptr;
    MessageList* m_Messages = nullptr;
    dynamic_array<uint32_t> m_Bits{kMemPermanent};
    dynamic_array<MessageHandler> m_Handlers{kMemPermanent};
    dynamic_array<ClassEntry> m_Classes{kMemPermanent};
    // Records for parameter classes named by messages that no registered class answers.
    dynamic_array<TypeRecord*> m_NamedPlaceholders{kMemPermanent};
    int m_ClassCount = 0;
    int m_MessageCount = 0;
    int m_FastMessageCount = 0;
    bool m_Built = false;
};

// The process's table. Inline, so that senders reach it without a call.
inline MessageDispatchTable& GetMessageHandler()
{
    static MessageDispatchTable s_Table;
    return s_Table;
}
