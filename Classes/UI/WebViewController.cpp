/*
 * Shows one web page with a close button on top of the key window and hands control back to the
 * player afterwards. Load attaches both views and starts the request; Action detaches them, so the
 * same controller can be loaded again. The controller owns both views for its whole life, whether
 * or not they are on screen.
 */
#include "Classes/UI/WebViewController.h"

#include "Platform/UIKit/Application.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/PlayerLoop/Startup/PlatformEntryPoints.h"


namespace
{
// The page covers y 16 to 448, exactly where the button starts; the button ends at 480.
const uikit::Rect kWebViewFrame = {0, 16, 320, 432};
const uikit::Rect kCloseButtonFrame = {0, 448, 320, 32};

void CloseTapped(void* target, uikit::Button& sender)
{
    // The target is the pointer given to AddTarget in the constructor.
    static_cast<WebViewController*>(target)->Action(sender);
}
} // namespace

WebViewController::WebViewController()
    : m_webView(PLIMO_NEW(uikit::WebView, kMemDefault)(kWebViewFrame)),
      m_closeButton(PLIMO_NEW(uikit::Button, kMemDefault)(uikit::kButtonTypeRoundedRect, kCloseButtonFrame))
{
    m_webView->backgroundColor = uikit::Color::White();
    m_webView->scalesPageToFit = true;
    m_webView->delegate = this;
    m_closeButton->SetTitle("Close", uikit::kControlStateNormal);
    m_closeButton->backgroundColor = uikit::Color::Clear();
    m_closeButton->AddTarget(this, &CloseTapped, uikit::kControlEventTouchUpInside);
}

WebViewController::~WebViewController()
{
    // Detached before deletion, so the window's view tree keeps no deleted view.
    m_webView->RemoveFromSuperview();
    m_closeButton->RemoveFromSuperview();
    PLIMO_DELETE(m_webView, kMemDefault);
    PLIMO_DELETE(m_closeButton, kMemDefault);
}

void WebViewController::Load(const char* url)
{
    // Without a key window nothing is attached, yet the status bar still appears and the request
    // still starts.
    if (uikit::Window* window = uikit::Application::Shared().keyWindow())
    {
        window->AddSubview(m_webView);
        window->AddSubview(m_closeButton);
    }
    uikit::Application::Shared().statusBarHidden = false;
    m_webView->LoadRequest(url);
}

void WebViewController::Action(uikit::Button&)
{
    m_webView->RemoveFromSuperview();
    m_closeButton->RemoveFromSuperview();
    uikit::Application::Shared().statusBarHidden = true;
    // Resumes a player paused while the page was shown; a running one stays as it is.
    SetPlayerPause(false, true);
}

void WebViewController::WebViewDidFailLoad(uikit::WebView& view, const char* localizedDescription)
{
    const core::string html =
        Format("<html><center><font size=+5 color='red'>An error occurred:<br>%s</font></center></html>",
                     localizedDescription);
    view.LoadHTMLString(html.c_str(), nullptr);
}
