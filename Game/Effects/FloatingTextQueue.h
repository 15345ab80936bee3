#pragma once

#include "Game/Core/GameBehaviour.h"
#include "Managed/PlimoEngine/Math/Colors.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

#include <cstdint>

// The short messages above a combatant (damage numbers, misses, amounts): at most one is shown per
// interval, so that they never overlap, each by a pooled popup of the prefab in the look of its style.
// Callers pass style 1 for critical hits and 0 otherwise. Nothing queued is ever dropped.

namespace Marrowtide
{
class RisingText;
class UnitBounds;

class FloatingTextStyle : public System::Object
{
    PLIMO_CLASS(FloatingTextStyle, System::Object)
public:
    void Ctor();

    float size;
    PlimoEngine::Color color;
};

struct QueuedText
{
    PLIMO_VALUE_TYPE(QueuedText)
public:
    static QueuedText New(int32_t style, brenic::Ref<System::String> text) { return QueuedText{style, text}; }

    int32_t style;
    brenic::Ref<System::String> text;
};

struct DelayedText
{
    PLIMO_VALUE_TYPE(DelayedText)
public:
    static DelayedText New(int32_t style, brenic::Ref<System::String> text, float delay)
    {
        return DelayedText{style, text, delay};
    }

    int32_t style;
    brenic::Ref<System::String> text;
    // Seconds left.
    float delay;
};

class FloatingTextQueue : public GameBehaviour
{
    PLIMO_CLASS(FloatingTextQueue, GameBehaviour)
public:
    using TextQueue = System::Collections::Generic::Queue<QueuedText>;
    using DelayedList = System::Collections::Generic::List<DelayedText>;

    // Outside the styles a message shows white at this size.
    static constexpr float kDefaultSize = 40.0f;

    void Ctor();
    void Enqueue(brenic::Ref<System::String> text, int32_t style);
    // Queued once the summed frame times reach the delay.
    void EnqueueDelayed(brenic::Ref<System::String> text, int32_t style, float delay);
    // Ignores the interval.
    void ShowNow(brenic::Ref<System::String> text, int32_t style);
    PlimoEngine::Vector3 GetAnchorPoint();

    brenic::Ref<UnitBounds> anchor;
    brenic::Ref<RisingText> popupPrefab;
    brenic::Ref<brenic::Array<brenic::Ref<FloatingTextStyle>>> styles;
    float interval;
    brenic::Ref<TextQueue> queue;
    brenic::Ref<DelayedList> delayed;
    float timer;

private:
    void Update();
    void UpdateDelayed();
    void UpdateQueue();

    friend struct brenic::Describe<FloatingTextQueue>;
};
} // namespace Marrowtide
