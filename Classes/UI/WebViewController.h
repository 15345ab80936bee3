#pragma once

#include "Platform/UIKit/WebViews.h"

// A web page over the whole key window with a "Close" button below it, for the platform layer to show;
// closing it resumes the player. The frames are fixed, in points, for a 320-point-wide portrait screen.
class WebViewController : public uikit::ViewController, public uikit::WebViewDelegate
{
public:
    WebViewController();
    ~WebViewController() override;
    WebViewController(const WebViewController&) = delete;
    WebViewController& operator=(const WebViewController&) = delete;

    // Shows the page over the key window, with the status bar.
    void Load(const char* url);
    // The close button: both views go, the status bar hides and the player runs again.
    void Action(uikit::Button& sender);

    void WebViewDidFailLoad(uikit::WebView& view, const char* localizedDescription) override;

    uikit::WebView* webView() const { return m_webView; }
    uikit::Button* closeButton() const { return m_closeButton; }

private:
    uikit::WebView* m_webView;
    uikit::Button* m_closeButton;
};
