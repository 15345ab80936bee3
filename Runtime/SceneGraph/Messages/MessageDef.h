#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"

struct TypeRecord;
struct MessageDef;

typedef dynamic_array<MessageDef*> MessageList;

enum MessageOptions : int
{
    kMessageNoOptions = 0,
    kSendToScripts = 1 << 0,
    kDontSendToDisabled = 1 << 2,
    kFastMessage = 1 << 3,
};

// Names a parameter class of a higher layer (or one the build lacks); the dispatch table resolves it
// when it numbers the messages.
struct MessageParameterTypeName
{
    const char* name;
};

// A named, process-wide message. Each is a static object of the unit that defines it and enters the
// process's message list as it is constructed; the dispatch table numbers them at start-up.
struct MessageDef
{
    MessageDef(const char* name, int options, const TypeRecord* parameterType = nullptr,
               const char* parameterClassName = nullptr);
    MessageDef(const char* name, int options, MessageParameterTypeName parameterTypeName,
               const char* parameterClassName = nullptr);
    // Enters a list of the caller's own instead of the process's.
    MessageDef(MessageList& list, const char* name, int options, const TypeRecord* parameterType = nullptr,
               const char* parameterClassName = nullptr);

    MessageDef(const MessageDef&) = delete;
    MessageDef& operator=(const MessageDef&) = delete;

    const char* name;
    const char* parameterClassName;
    int messageIndex;
    const TypeRecord* parameterType;
    int options;
    const char* parameterTypeName;

    bool IsFast() const { return (options & kFastMessage) != 0; }
    bool SendsToScripts() const { return (options & kSendToScripts) != 0; }
};

// Every MessageDef of the process, in construction order until the table sorts it.
MessageList& GetMessageList();
