#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"

// Stands in for the default notification centre: observers registered by name (and optionally by
// sender) are called synchronously, in registration order, on the thread that posts.
namespace uikit
{
class PropertyList;

struct Notification
{
    const char* name;
    const void* object;
    // Null when the notification carries none.
    const PropertyList* userInfo;
};

typedef void (*NotificationHandler)(void* observer, const Notification& notification);

class NotificationCenter
{
public:
    // Observers beyond this many for one post are not called.
    static constexpr size_t kMaxObserversPerPost = 64;

    static NotificationCenter& Default();

    // Names are kept as given: pass constants. A null sender hears the name from any sender. The same
    // observer, name and handler twice is called twice, as the platform does.
    void AddObserver(void* observer, const char* name, NotificationHandler handler,
                     const void* sender = nullptr);
    void RemoveObserver(void* observer);
    void RemoveObserver(void* observer, const char* name);
    void Post(const char* name, const void* object, const PropertyList* userInfo = nullptr);
    bool IsObserving(const void* observer, const char* name) const;

    void Reset() { m_Observers.clear(); }

private:
    struct Entry
    {
        void* observer;
        const char* name;
        NotificationHandler handler;
        const void* sender;
    };
    dynamic_array<Entry> m_Observers{kMemDefault};
};

// Names the application and the screens post.
extern const char* const kUIApplicationDidFinishLaunchingNotification;
extern const char* const kUIApplicationDidBecomeActiveNotification;
extern const char* const kUIApplicationWillResignActiveNotification;
extern const char* const kUIApplicationDidEnterBackgroundNotification;
extern const char* const kUIApplicationWillEnterForegroundNotification;
extern const char* const kUIApplicationWillTerminateNotification;
extern const char* const kUIApplicationDidReceiveMemoryWarningNotification;
extern const char* const kUIScreenDidConnectNotification;
extern const char* const kUIScreenDidDisconnectNotification;
} // namespace uikit
