#pragma once

#include "Runtime/Core/Strings/CoreString.h"

#include <cstddef>
#include <cstdint>

// Results of the game centre on their way to managed code: each names a static method of the managed
// platform class and carries its arguments. Results may be queued from any thread; the player loop
// delivers the oldest one each frame on the main thread.

// No callback: what a call without one carries.
inline constexpr uint32_t kNoGameCenterCallback = 0xffffffffu;

struct GameCenterArgument
{
    enum Kind
    {
        kInt,
        kText,
        kNullText,
        // A new empty array of the achievement or score records.
        kNoAchievements,
        kNoScores,
    };
    Kind kind;
    int32_t value;
    core::string text;
};

struct PendingGameCenterCall
{
    enum
    {
        kMaxArguments = 2
    };
    // A static string.
    const char* method;
    // Calls made for a caller pass its callback object first (null when it gave none). The token (a
    // strong handle on that object) belongs to the record; the deliverer releases it.
    bool hasCallback;
    uint32_t callback;
    GameCenterArgument arguments[kMaxArguments];
    int32_t argumentCount;

    // A call without a callback argument.
    explicit PendingGameCenterCall(const char* methodName);
    PendingGameCenterCall(const char* methodName, uint32_t callbackToken);
    PendingGameCenterCall& AddInt(int32_t value);
    // Null queues a null text.
    PendingGameCenterCall& AddText(const char* text);
    PendingGameCenterCall& AddEmpty(GameCenterArgument::Kind kind);
};

void QueueGameCenterCall(const PendingGameCenterCall& call);
// Moves the oldest queued call into the argument; false when none waits.
bool TakeGameCenterCall(PendingGameCenterCall& call);
size_t CountQueuedGameCenterCalls();
