/*
 * Collects messages as they are constructed, numbers them, and turns per-class handler
 * registrations into flat lookup arrays. The order is Initialize, then the Register calls, then
 * BuildSupportedBits, because handlers are filed under message indices that Initialize assigns and
 * sending reads only the arrays built last. Both arrays share one layout, indexed by message times
 * class count plus class. Clear drops everything and undoes the parameter types that were resolved
 * by name.
 */
#include "Runtime/SceneGraph/Messages/MessageDispatchTable.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/SceneGraph/Messages/BuiltinMessages.h"
#include "Runtime/SceneGraph/Messages/ObjectLinkList.h"
#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
// A plain pointer with a constant initialiser is already null before any constructor runs, so
// messages in any unit can enter the list whatever order the units are initialised in.
MessageList* s_MessageList = nullptr;

void AppendToList(MessageList& list, MessageDef* message)
{
    list.push_back(message);
}

// Accepts null: two nulls are equal, and null differs from any text, even an empty one.
bool SameText(const char* a, const char* b)
{
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr)
        return false;
    return std::strcmp(a, b) == 0;
}

void LogError(const core::string& message)
{
    LogReport(kLogModeError, 0, "%s", message.c_str());
}
} // namespace

MessageList& GetMessageList()
{
    // Made by the first message's static initialiser; lives as long as the messages do.
    if (s_MessageList == nullptr)
        s_MessageList = PLIMO_NEW(MessageList, kMemPermanent)(kMemDynamicArray);
    return *s_MessageList;
}

MessageDef::MessageDef(const char* name_, int options_, const TypeRecord* parameterType_,
                       const char* parameterClassName_)
    : MessageDef(GetMessageList(), name_, options_, parameterType_, parameterClassName_)
{
}

MessageDef::MessageDef(const char* name_, int options_, MessageParameterTypeName parameterTypeName_,
                       const char* parameterClassName_)
    : MessageDef(GetMessageList(), name_, options_, nullptr, parameterClassName_)
{
    // Has to be set in the body, because the constructor delegated to has just set it to null.
    parameterTypeName = parameterTypeName_.name;
}

// The other constructors end up here. Index -1 marks a message as not yet numbered, which makes
// RegisterClassCallback and WillHandleMessage turn it down. The list keeps the bare address, so
// the message must outlive the list's use of it.
MessageDef::MessageDef(MessageList& list, const char* name_, int options_, const TypeRecord* parameterType_,
                       const char* parameterClassName_)
    : name(name_), parameterClassName(parameterClassName_), messageIndex(-1), parameterType(parameterType_),
      options(options_), parameterTypeName(nullptr)
{
    AppendToList(list, this);
}

// A registered type wins over a placeholder. Each missing name must map to one record, because
// parameter types are later compared by address and two placeholders for one class would look like
// a conflict.
const TypeRecord* MessageDispatchTable::ResolveParameterType(const char* name)
{
    if (m_Registry != nullptr)
    {
        if (const TypeRecord* registered = m_Registry->FindTypeByName(name))
            return registered;
    }
    // Messages naming the same missing class share one placeholder.
    for (TypeRecord* placeholder : m_NamedPlaceholders)
    {
        if (std::strcmp(placeholder->className, name) == 0)
            return placeholder;
    }
    TypeRecord* placeholder = PLIMO_NEW(TypeRecord, kMemBaseObject);
    placeholder->className = name;
    m_NamedPlaceholders.push_back(placeholder);
    return placeholder;
}

void MessageDispatchTable::Initialize(TypeRegistry* registry, const TypeRecord* baseRecord,
                                      MessageList* messages)
{
    LinkBuiltinMessages();
    m_Registry = registry;
    m_BaseRecord = baseRecord;
    m_Messages = messages != nullptr ? messages : &GetMessageList();
    MessageList& list = *m_Messages;

    for (MessageDef* message : list)
    {
        // Names are resolved before the check below, which compares parameterType pointers; a
        // message defined once by record and once by name then matches if both lead to the same
        // record.
        if (message->parameterTypeName != nullptr)
            message->parameterType = ResolveParameterType(message->parameterTypeName);
    }

    // Compares each message with the first earlier one of the same name, then stops. With three
    // definitions the third is checked against the first, not the second. Conflicts are only
    // logged: every definition stays in the list and gets its own index.
    for (size_t i = 0; i < list.size(); ++i)
    {
        const MessageDef& message = *list[i];
        for (size_t j = 0; j < i; ++j)
        {
            const MessageDef& earlier = *list[j];
            if (std::strcmp(earlier.name, message.name) != 0)
                continue;
            if (earlier.parameterType != message.parameterType)
                LogError(core::string("There are conflicting definitions of the message: ") + message.name +
                         ". The parameter of one message has to be the same across all definitions of that "
                         "message.");
            if (!SameText(earlier.parameterClassName, message.parameterClassName))
                LogError(core::string("There are conflicting definitions of the message: ") + message.name +
                         ". The parameter of one message has to be the same across all definitions of that "
                         "message.");
            if (earlier.options != message.options)
                LogError(core::string("There are conflicting options of the message: ") + message.name);
            break;
        }
    }

    // Sorts the list in place, so the process's own list changes order too. Stability keeps
    // definitions with equal names and speed in their previous order.
    std::stable_sort(list.begin(), list.end(),
                     [](const MessageDef* a, const MessageDef* b)
                     {
                         if (a->IsFast() != b->IsFast())
                             return a->IsFast();
                         return std::strcmp(a->name, b->name) < 0;
                     });

    // Since the fast messages lead the list, their indices are exactly 0 to m_FastMessageCount -
    // 1.
    m_FastMessageCount = 0;
    for (size_t i = 0; i < list.size(); ++i)
    {
        list[i]->messageIndex = static_cast<int>(i);
        if (list[i]->IsFast())
            ++m_FastMessageCount;
    }
}

// Grows the table to the base class's whole index range at once, rather than step by step. With a
// base at index 0, a descendantCount of 50 and a type at index 12, the size becomes max(13, 50) =
// 50. Don't hold the returned reference across another call, since growth may move the entries.
MessageDispatchTable::ClassEntry& MessageDispatchTable::GetEntry(const TypeRecord* type)
{
    size_t needed = type->runtimeTypeIndex + 1;
    if (m_BaseRecord != nullptr && m_BaseRecord->IsRegistered())
        needed = std::max<size_t>(needed, m_BaseRecord->runtimeTypeIndex + m_BaseRecord->descendantCount);
    if (m_Classes.size() < needed)
        m_Classes.resize_initialized(needed);
    return m_Classes[type->runtimeTypeIndex];
}

// Silently ignores unregistered types and unnumbered messages. Registering the same pair again
// replaces the earlier handler. Senders see the change only after BuildSupportedBits. A null
// parameterType means the handler's parameter is not checked.
void MessageDispatchTable::RegisterClassCallback(const TypeRecord* type, const MessageDef& message,
                                                 MessageHandler handler, const TypeRecord* parameterType)
{
    if (type == nullptr || !type->IsRegistered() || message.messageIndex < 0)
        return;
    ClassEntry& entry = GetEntry(type);
    const size_t index = static_cast<size_t>(message.messageIndex);
    // Both arrays grow together, so an index valid in handlers is valid in parameterTypes.
    if (entry.handlers.size() <= index)
    {
        entry.handlers.resize_initialized(index + 1, nullptr);
        entry.parameterTypes.resize_initialized(index + 1, nullptr);
    }
    entry.handlers[index] = handler;
    entry.parameterTypes[index] = parameterType;
}

void MessageDispatchTable::RegisterAllMessagesHandler(const TypeRecord* type, MessageHandler handler,
                                                      MessageQuery query)
{
    if (type == nullptr || !type->IsRegistered())
        return;
    ClassEntry& entry = GetEntry(type);
    entry.allMessagesHandler = handler;
    entry.allMessagesQuery = query;
}

// Copies inherited handlers down into each class entry, sizes the flat arrays, then fills in a bit
// and a handler for each pair of class and message that is handled.
void MessageDispatchTable::BuildSupportedBits()
{
    if (m_Messages == nullptr)
        return;
    // Classes without any registration need a row as well, or they would have nowhere to receive
    // inherited handlers.
    if (m_BaseRecord != nullptr && m_BaseRecord->IsRegistered())
    {
        const size_t needed = m_BaseRecord->runtimeTypeIndex + m_BaseRecord->descendantCount;
        if (m_Classes.size() < needed)
            m_Classes.resize_initialized(needed);
    }

    // Nearest ancestor first, so a class takes the closest base's handler for each message it lacks.
    for (size_t i = 0; i < m_Classes.size(); ++i)
    {
        const TypeRecord* type =
            m_Registry != nullptr ? m_Registry->GetRuntimeType(static_cast<uint32_t>(i)) : nullptr;
        if (type == nullptr)
            continue;
        ClassEntry& entry = m_Classes[i];
        // Only empty slots are filled, so a class's own handler stays and a nearer base beats a
        // farther one. It does not matter whether an ancestor was processed before: what it
        // inherited came from its own nearest bases, giving the same result.
        for (const TypeRecord* ancestor = type->base; ancestor != nullptr; ancestor = ancestor->base)
        {
            if (!ancestor->IsRegistered() || ancestor->runtimeTypeIndex >= m_Classes.size())
                continue;
            const ClassEntry& from = m_Classes[ancestor->runtimeTypeIndex];
            if (entry.handlers.size() < from.handlers.size())
            {
                entry.handlers.resize_initialized(from.handlers.size(), nullptr);
                entry.parameterTypes.resize_initialized(from.handlers.size(), nullptr);
            }
            for (size_t m = 0; m < from.handlers.size(); ++m)
            {
                if (entry.handlers[m] == nullptr && from.handlers[m] != nullptr)
                {
                    entry.handlers[m] = from.handlers[m];
                    // The expected parameter type travels with its handler, so the check below
                    // also covers inherited handlers.
                    entry.parameterTypes[m] = from.parameterTypes[m];
                }
            }
            // Handler and query are taken as a pair, so a query never answers for another class's
            // handler.
            if (entry.allMessagesHandler == nullptr && from.allMessagesHandler != nullptr)
            {
                entry.allMessagesHandler = from.allMessagesHandler;
                entry.allMessagesQuery = from.allMessagesQuery;
            }
        }
    }

    m_ClassCount = static_cast<int>(m_Classes.size());
    m_MessageCount = static_cast<int>(m_Messages->size());
    const size_t bitCount = static_cast<size_t>(m_ClassCount) * m_MessageCount;
    m_Bits.clear();
    // Rounds up to whole 32-bit words: 70 bits need (70 + 31) / 32 = 3. Clearing first makes a
    // rebuild start from zeroes instead of keeping old bits.
    m_Bits.resize_initialized((bitCount + 31) / 32, 0u, true);
    m_Handlers.clear();
    m_Handlers.resize_initialized(bitCount, nullptr, true);

    for (int i = 0; i < m_ClassCount; ++i)
    {
        const ClassEntry& entry = m_Classes[i];
        for (int j = 0; j < m_MessageCount; ++j)
        {
            const MessageDef& message = *(*m_Messages)[j];
            const bool hasOwn =
                static_cast<size_t>(j) < entry.handlers.size() && entry.handlers[j] != nullptr;
            // A handler for the specific message takes precedence; the all-messages handler is
            // considered only for messages with kSendToScripts.
            bool handles = hasOwn || (entry.allMessagesHandler != nullptr && message.SendsToScripts());
            if (hasOwn)
            {
                const TypeRecord* expected = entry.parameterTypes[j];
                // Types are compared by address, so a derived parameter class does not match its
                // base. A mismatch leaves the pair unhandled, without falling back to the
                // all-messages handler.
                if (expected != nullptr && expected != message.parameterType)
                {
                    char text[4096];
                    std::snprintf(
                        text, sizeof(text),
                        "The message: %s in the class with type index: %d uses a parameter type that is "
                        "different from the message's parameter type: %s != %s.",
                        message.name, i, expected->className,
                        message.parameterType != nullptr ? message.parameterType->className : "null");
                    LogReport(kLogModeError, 0, "%s", text);
                    handles = false;
                }
            }
            if (handles)
            {
                // The classes of one message lie next to each other. With 100 classes, message 2
                // and class 5 give 2 * 100 + 5 = 205, which is bit 13 of word 6.
                const size_t bit = static_cast<size_t>(j) * m_ClassCount + i;
                m_Bits[bit >> 5] |= 1u << (bit & 31);
                m_Handlers[bit] = hasOwn ? entry.handlers[j] : entry.allMessagesHandler;
            }
        }
    }
    m_Built = true;
}

// Also run by the destructor. The messages have to be reset before the placeholders are deleted
// and before m_Messages is dropped, as the loop needs the list.
void MessageDispatchTable::Clear()
{
    if (m_Messages != nullptr)
    {
        // Names resolved to our placeholders must not outlive them.
        for (MessageDef* message : *m_Messages)
        {
            // Types passed in directly stay as they are. The name is kept, so a later Initialize
            // can resolve it again.
            if (message->parameterTypeName != nullptr)
                message->parameterType = nullptr;
        }
    }
    for (TypeRecord* placeholder : m_NamedPlaceholders)
        PLIMO_DELETE(placeholder, kMemBaseObject);
    m_NamedPlaceholders.clear_dealloc();
    m_Registry = nullptr;
    m_BaseRecord = nullptr;
    m_Messages = nullptr;
    m_Bits.clear_dealloc();
    m_Handlers.clear_dealloc();
    m_Classes.clear_dealloc();
    m_ClassCount = 0;
    m_MessageCount = 0;
    m_Built = false;
}

// Reads the class entry rather than the bits, because an all-messages handler needs its query
// asked for this particular receiver. A handler for the message itself answers yes without a
// query; an all-messages handler with no query answers no.
bool MessageDispatchTable::WillHandleMessage(Object* receiver, uint32_t runtimeTypeIndex,
                                             const MessageDef& message, MessageData& data) const
{
    if (runtimeTypeIndex >= m_Classes.size() || message.messageIndex < 0)
        return false;
    const ClassEntry& entry = m_Classes[runtimeTypeIndex];
    const size_t index = static_cast<size_t>(message.messageIndex);
    if (index < entry.handlers.size() && entry.handlers[index] != nullptr)
        return true;
    return entry.allMessagesHandler != nullptr && message.SendsToScripts() &&
           entry.allMessagesQuery != nullptr && entry.allMessagesQuery(receiver, message.messageIndex, data);
}

const MessageDef* MessageDispatchTable::GetMessageByIndex(int index) const
{
    // Without an Initialize in effect this falls back to the process's list, where a position need
    // not be a message's final index.
    const MessageList& list = m_Messages != nullptr ? *m_Messages : GetMessageList();
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        return nullptr;
    return list[index];
}
