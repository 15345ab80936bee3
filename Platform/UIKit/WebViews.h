#pragma once

#include "Platform/UIKit/Views.h"
#include "Runtime/Core/Strings/CoreString.h"

#include <cstdint>

// Stands in for the kit's web view and button: records of what they are asked to show and do. A web view
// renders no page; it keeps the request or HTML it was given, and the load's outcome is raised by tests.
namespace uikit
{
struct Color
{
    double red;
    double green;
    double blue;
    double alpha;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

class WebView;

// What a web view tells about its loads; defaults do nothing.
class WebViewDelegate
{
public:
    virtual ~WebViewDelegate() = default;
    virtual void WebViewDidStartLoad(WebView&) {}
    virtual void WebViewDidFinishLoad(WebView&) {}
    virtual void WebViewDidFailLoad(WebView&, const char* /*localizedDescription*/) {}
};

class WebView : public View
{
public:
    explicit WebView(const Rect& frame) : View(frame) {}
    Color backgroundColor = Color::Clear();
    bool scalesPageToFit = false;
    // Not retained.
    WebViewDelegate* delegate = nullptr;

    // A request for the URL (empty when the text is not one); the load starts at once.
    void LoadRequest(const char* url);
    void LoadHTMLString(const char* html, const char* baseURL);
    const core::string& requestURL() const { return m_RequestURL; }
    const core::string& html() const { return m_HTML; }

    // The current load's outcome, as the network would report it.
    void FinishLoad();
    void FailLoad(const char* localizedDescription);

private:
    core::string m_RequestURL;
    core::string m_HTML;
};

enum : int32_t
{
    kButtonTypeRoundedRect = 1,
};
enum : uint32_t
{
    kControlStateNormal = 0,
    kControlEventTouchUpInside = 64,
};

class Button : public View
{
public:
    Button(int32_t type, const Rect& frame) : View(frame), m_Type(type) {}
    int32_t buttonType() const { return m_Type; }
    Color backgroundColor = Color::White();
    void SetTitle(const char* title, uint32_t state);
    // The normal state's title stands for states without one.
    const core::string& title(uint32_t state) const;

    typedef void (*Action)(void* target, Button& sender);
    void AddTarget(void* target, Action action, uint32_t events);
    // What a touch ending inside the button does.
    void SendActions(uint32_t events);

private:
    int32_t m_Type;
    core::string m_NormalTitle;
    void* m_Target = nullptr;
    Action m_Action = nullptr;
    uint32_t m_Events = 0;
};
} // namespace uikit
