#pragma once

#include "Classes/Display/DisplayConnection.h"
#include "Runtime/Core/Containers/DynamicArray.h"

class AppControllerEngine;
namespace uikit
{
class Screen;
struct Notification;
} // namespace uikit

// The process's display connections by screen (compared by identity): follows screens connecting and
// disconnecting, tells the engine which screens exist and fans frame start, end and present out to
// every display with a surface.
class DisplayManager
{
public:
    // A second call is a contract failure.
    static void Initialize();
    // Created on first use.
    static DisplayManager& Instance();
    static bool Exists();
    // Destroys the instance and its connections (tests).
    static void DestroyForTests();

    // Who hears that the display list changed; the application controller's engine.
    void SetEngine(AppControllerEngine* engine) { m_Engine = engine; }

    void RegisterScreen(uikit::Screen* screen);
    int displayCount() const { return static_cast<int>(m_Displays.size()); }
    bool displayAvailable(const uikit::Screen* screen) const { return display(screen) != nullptr; }
    DisplayConnection* display(const uikit::Screen* screen) const;
    DisplayConnection* mainDisplay() const { return m_MainDisplay; }
    void UpdateDisplayListInPlimo();

    // Each connection with a surface, in registration order.
    template <class Visit>
    void EnumerateDisplays(Visit visit) const;
    void StartFrameRendering();
    void EndFrameRendering();
    void Present();

    DisplayManager();
    ~DisplayManager();

private:
    static void ScreenDidConnect(void* self, const uikit::Notification& notification);
    static void ScreenDidDisconnect(void* self, const uikit::Notification& notification);

    struct Entry
    {
        const uikit::Screen* screen;
        DisplayConnection* connection;
    };
    dynamic_array<Entry> m_Displays{kMemDefault};
    DisplayConnection* m_MainDisplay = nullptr;
    AppControllerEngine* m_Engine = nullptr;
};

// The C entry points of the displays, for the engine and the graphics back ends.
int DisplayCount();
bool IsDisplayAvailable(const uikit::Screen* screen);
inline int MainDisplayIndex()
{
    return 0;
}
// A connection's view and surface, made on the first request: an external screen gets its window and
// rendering view only when the engine first asks for its size.
void ActivateDisplay(DisplayConnection* connection);
void DisplayRenderingSize(const uikit::Screen* screen, int* width, int* height);
void* MainDisplayGLESContext();
void DisplaysStartFrame();
void DisplaysEndFrame();
void DestroyDisplayEngineSurfaces();

template <class Visit>
void DisplayManager::EnumerateDisplays(Visit visit) const
{
    for (const Entry& entry : m_Displays)
    {
        if (entry.connection->surface() != nullptr)
            visit(*entry.connection);
    }
}
