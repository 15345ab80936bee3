/*
 * Delivers animation events to the script components of a game object. FireEventsInWindow works
 * out which events of a clip lie between two playback times, loops included, and hands each to
 * FireEvent. That calls the method named by the event on each matching script, with an argument
 * ChooseArgument picks from the method's parameter class. The managed runtime is reached through a
 * table of hooks, and nothing is called unless the table is complete. Sender details sit in
 * mutable fields of the event only during delivery.
 */
#include "Runtime/Animation/Clips/AnimationEvents.h"

#include "Runtime/Animation/Animator/AnimatorInfo.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Scripting/AnimationScriptingClasses.h"
#include "Runtime/Animation/Scripting/AnimationScriptingHooks.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/SceneGraph/GameObjects/Component.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/GameObjects/ScriptComponentAccess.h"
#include "Runtime/SceneGraph/Objects/Object.h"

#include <cmath>
#include <cstring>

namespace
{
// The managed AnimationEvent's payload, from the end of the object header.
constexpr size_t kObjectHeaderSize = 16;
// These offsets must match the managed class's field layout, since values are written as raw
// bytes. The state info at 56 takes 36 bytes and ends at 92, where the clip info starts; the
// assertion below fails the build if either struct changes size.
enum ManagedEventOffset : size_t
{
    kEventTime = 0,
    kEventFunctionName = 8,
    kEventData = 16,
    kEventObjectReference = 24,
    kEventFloat = 32,
    kEventInt = 36,
    kEventMessageOptions = 40,
    kEventSource = 44,
    kEventStateSender = 48,
    kEventStateInfo = 56,
    kEventClipInfo = 92,
};
static_assert(sizeof(AnimatorStateInfo) == 36 && sizeof(AnimatorClipInfoValue) == 8);

enum EventSource : int32_t
{
    kSourceNone = 0,
    kSourceLegacy = 1,
    kSourceAnimator = 2,
};

// Offsets count from behind the 16-byte header, so kEventFloat at 32 lands on byte 48 of the
// object.
template <typename T>
void Put(void* object, size_t offset, const T& value)
{
    std::memcpy(static_cast<char*>(object) + kObjectHeaderSize + offset, &value, sizeof value);
}

void* NewManagedEvent(const AnimationScriptingHooks& hooks, void* eventClass, const AnimationEvent& event)
{
    void* managed = hooks.newObject(eventClass);
    if (managed == nullptr)
        return nullptr;
    Put(managed, kEventTime, event.time);
    Put(managed, kEventFunctionName, hooks.newString(event.functionName.c_str()));
    Put(managed, kEventData, hooks.newString(event.data.c_str()));
    Object* referenced = event.objectReferenceParameter;
    Put(managed, kEventObjectReference, referenced != nullptr ? hooks.wrapperOf(*referenced) : nullptr);
    Put(managed, kEventFloat, event.floatParameter);
    Put(managed, kEventInt, event.intParameter);
    Put(managed, kEventMessageOptions, event.messageOptions);
    // A legacy sender wins over clip info when both are set.
    const int32_t source = event.stateSender != nullptr        ? kSourceLegacy
                           : event.animatorClipInfo != nullptr ? kSourceAnimator
                                                               : kSourceNone;
    Put(managed, kEventSource, source);
    // The legacy state's wrapper arrives with the legacy Animation component's scripting.
    Put(managed, kEventStateSender, static_cast<void*>(nullptr));
    // Either info is written only when present; otherwise its bytes stay as newObject left them.
    if (event.animatorStateInfo != nullptr)
        Put(managed, kEventStateInfo, *event.animatorStateInfo);
    if (event.animatorClipInfo != nullptr)
        Put(managed, kEventClipInfo, *event.animatorClipInfo);
    return managed;
}

// The argument a method of one parameter of that class receives; false when none fits.
struct EventArgument
{
    float floatValue;
    int32_t intValue;
    void* pointer;
};

// Floats, ints and enums are passed by address, so storage must outlive the call to the method;
// strings, events and objects are passed as the pointer itself. The basic types and the event
// class are matched by identity, engine objects by inheritance.
bool ChooseArgument(const AnimationScriptingHooks& hooks, const AnimationEvent& event, void* parameter,
                    EventArgument& storage, void*& argument)
{
    if (parameter == nullptr)
        return false;
    if (parameter == hooks.coreClass(kAnimationCoreFloat))
    {
        storage.floatValue = event.floatParameter;
        argument = &storage.floatValue;
        return true;
    }
    if (parameter == hooks.coreClass(kAnimationCoreInt))
    {
        storage.intValue = event.intParameter;
        argument = &storage.intValue;
        return true;
    }
    if (parameter == hooks.coreClass(kAnimationCoreString))
    {
        argument = hooks.newString(event.data.c_str());
        return true;
    }
    const AnimationScriptingClasses* classes = GetAnimationScriptingClasses();
    if (classes != nullptr && classes->animationEvent != nullptr && parameter == classes->animationEvent)
    {
        argument = NewManagedEvent(hooks, parameter, event);
        return true;
    }
    void* engineObject = hooks.coreClass(kAnimationCoreEngineObject);
    if (engineObject != nullptr && hooks.isSubclassOf(parameter, engineObject))
    {
        Object* referenced = event.objectReferenceParameter;
        if (referenced == nullptr)
        {
            // An unset reference suits a parameter of any engine object class, and the method
            // receives null.
            argument = nullptr;
            return true;
        }
        // A script's wrapper is its instance, whose class is the script class.
        void* wrapper = hooks.wrapperOf(*referenced);
        // A referenced object of the wrong class falls through to the enum test and from there
        // normally to false, so the caller reports it instead of passing a mismatched object.
        if (wrapper != nullptr && hooks.isSubclassOf(hooks.classOf(wrapper), parameter))
        {
            argument = wrapper;
            return true;
        }
    }
    if (hooks.isEnum(parameter))
    {
        storage.intValue = event.intParameter;
        argument = &storage.intValue;
        return true;
    }
    return false;
}

void ClearSenders(const AnimationEvent& event)
{
    event.stateSender = nullptr;
    event.animatorStateInfo = nullptr;
    event.animatorClipInfo = nullptr;
}

// Checking the whole table once lets the code after it call hooks without testing each pointer.
bool HooksInstalled(const AnimationScriptingHooks& h)
{
    return h.scriptClassOf != nullptr && h.scriptInstanceOf != nullptr && h.findMethod != nullptr &&
           h.parameterCount != nullptr && h.parameterClass != nullptr && h.coreClass != nullptr &&
           h.classOf != nullptr && h.isSubclassOf != nullptr && h.isEnum != nullptr && h.className != nullptr &&
           h.wrapperOf != nullptr && h.newObject != nullptr && h.newString != nullptr && h.invoke != nullptr;
}
} // namespace

// Returns false only when the component has no game object or that object is inactive. True does
// not mean that a method ran: missing hooks, no matching method or an unsuitable parameter also
// end in true.
bool FireEvent(const AnimationEvent& event, Component& component, void* state,
               const AnimatorStateInfo* stateInfo, const AnimatorClipInfoValue* clipInfo)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return false;
    const AnimationScriptingHooks& hooks = GetAnimationScriptingHooks();
    const TypeRecord* scriptType = GetScriptComponentAccess().scriptComponentType;
    if (!HooksInstalled(hooks) || scriptType == nullptr)
        return true;
    const char* name = event.functionName.c_str();
    // A method may add components: the count is read again at every step. Immediate destruction is
    // refused during the calls, so none goes away under the walk.
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Component& script = gameObject->GetComponentAtIndex(i);
        if (script.GetTypeRecord() != scriptType)
            continue;
        void* klass = hooks.scriptClassOf(script);
        void* method = klass != nullptr ? hooks.findMethod(klass, name) : nullptr;
        // A script without the method is passed over silently, and the walk goes on after a match,
        // so several scripts can receive one event.
        if (method == nullptr)
            continue;
        void* instance = hooks.scriptInstanceOf(script);
        if (instance == nullptr)
            continue;
        // Set before ChooseArgument, because NewManagedEvent copies these fields into the managed
        // event. They are set anew for each script since ClearSenders runs after each one.
        event.stateSender = state;
        event.animatorStateInfo = stateInfo;
        event.animatorClipInfo = clipInfo;

        EventArgument storage{};
        void* argument = nullptr;
        const int32_t parameters = hooks.parameterCount(method);
        // The count is tested first, so a method with several parameters is rejected without
        // looking at their classes. The error affects this script alone; the next one is still
        // tried.
        if (parameters > 1 ||
            (parameters == 1 && !ChooseArgument(hooks, event, hooks.parameterClass(method, 0), storage, argument)))
        {
            LogReport(kLogModeError, component.GetInstanceID(),
                      "Failed to call AnimationEvent %s of class %s.\nThe function must have either 0 or 1 "
                      "parameters and the parameter can only be: string, float, int, enum, Object and "
                      "AnimationEvent.",
                      name, hooks.className(klass));
            ClearSenders(event);
            continue;
        }
        // The former mask is put back rather than cleared, so an event fired from inside another
        // event's method does not lift the outer restriction.
        const uint32_t previous = SetDisallowedCallsMask(kDisallowImmediateDestruction);
        hooks.invoke(method, instance, parameters == 1 ? &argument : nullptr, script.GetInstanceID());
        SetDisallowedCallsMask(previous);
        ClearSenders(event);
    }
    return true;
}

// Playing forward, the window excludes previousTime and includes currentTime, so an event on the
// border of two successive windows fires once. With a looping clip of length 1 and an event at
// 0.25, moving from 1.9 to 2.3 gives three cycles, and the event fires in the third at 2.25.
void FireEventsInWindow(const AnimationClip& clip, const AnimationEventWindow& window, Component& animator)
{
    const float a = window.currentTime;
    const float b = window.previousTime;
    const dynamic_array<AnimationEvent>& events = clip.m_Events;
    if (a == b || events.empty())
        return;
    const float length = clip.GetAverageDuration();
    double cycles = 1.0;
    if (!(a < length) && clip.IsLooping() && length > 0.0f)
    {
        // Counts the loops begun by time a: at 2.3 with length 1 that is floor(2.3) + 1 = 3. A NaN
        // time fails the next test and returns before the integer conversion.
        cycles = std::floor(static_cast<double>(a) / length) + 1.0;
        if (!(cycles >= 1.0))
            return;
    }
    const int64_t count = static_cast<int64_t>(cycles);
    const size_t eventCount = events.size();

    if (a > b)
    {
        // The sign bit is tested, so a speed of negative zero also fires nothing in a forward
        // window.
        if (std::signbit(window.speed))
            return;
        // Loops that end a whole loop before the window starts fire nothing: they are skipped rather than
        // walked, so a long-running state costs no more than a fresh one.
        int64_t first = 0;
        if (count > 1)
        {
            // With length 2, the last event at 1.5 and b = 100, this is floor(49.25) - 1 = 48, and
            // that loop's last event lies at 97.5, before the window. Subtracting one leaves a
            // spare loop, as the times below are computed in float.
            const double ahead = std::floor((static_cast<double>(b) - events[eventCount - 1].time) / length) - 1.0;
            if (ahead > 0.0)
                first = ahead < static_cast<double>(count) ? static_cast<int64_t>(ahead) : count;
        }
        for (int64_t i = first; i < count; ++i)
        {
            const bool lastLoop = i == count - 1 && count >= 2;
            for (const AnimationEvent& event : events)
            {
                // At an exact loop end, an event at time 0 belongs to the loop about to begin.
                // Moving from 0.9 to 1.0 with length 1 makes two cycles, and the second puts it at
                // 1.0, inside the window; the flag decides whether it fires.
                if (event.time == 0.0f && lastLoop && !window.fireTimeZeroOnLastLoop)
                    continue;
                const float t = length * static_cast<float>(i) + event.time;
                // Events are sorted by time, so the rest of this loop lies past the window as
                // well.
                if (t > a)
                    break;
                if (t > b)
                    FireEvent(event, animator, nullptr, window.stateInfo, window.clipInfo);
            }
        }
        return;
    }

    // Playing backward mirrors the borders: the lower time a is included and b is not. Events are
    // walked from last to first, so they fire in the order playback passes them.
    for (int64_t i = 0; i < count; ++i)
    {
        bool belowWindow = false;
        for (size_t e = eventCount; e-- > 0;)
        {
            const AnimationEvent& event = events[e];
            const float t = event.time - length * static_cast<float>(i);
            if (t >= a && t < b)
                FireEvent(event, animator, nullptr, window.stateInfo, window.clipInfo);
            if (t <= a)
            {
                // If even the last event of this loop is at or below a, later loops cannot reach
                // the window and the search ends. Otherwise only this loop is finished.
                belowWindow = e == eventCount - 1;
                break;
            }
        }
        // Later loops lie lower still.
        if (belowWindow)
            return;
    }
}
