#include "Platform/UIKit/WebViews.h"

#include <cstring>

namespace uikit
{
namespace
{
// The kit refuses texts that cannot be URLs: empty ones and those with spaces or control characters.
bool IsURL(const char* text)
{
    if (text == nullptr || *text == '\0')
        return false;
    for (const char* c = text; *c != '\0'; ++c)
        if (static_cast<unsigned char>(*c) <= ' ')
            return false;
    return true;
}
} // namespace

void WebView::LoadRequest(const char* url)
{
    m_RequestURL = IsURL(url) ? url : "";
    m_HTML.clear();
    if (delegate != nullptr)
        delegate->WebViewDidStartLoad(*this);
}

void WebView::LoadHTMLString(const char* html, const char* /*baseURL*/)
{
    m_HTML = html != nullptr ? html : "";
    if (delegate != nullptr)
        delegate->WebViewDidStartLoad(*this);
}

void WebView::FinishLoad()
{
    if (delegate != nullptr)
        delegate->WebViewDidFinishLoad(*this);
}

void WebView::FailLoad(const char* localizedDescription)
{
    if (delegate != nullptr)
        delegate->WebViewDidFailLoad(*this, localizedDescription != nullptr ? localizedDescription : "");
}

void Button::SetTitle(const char* title, uint32_t state)
{
    // Only the normal state is kept: the platform layer sets no other.
    if (state == kControlStateNormal)
        m_NormalTitle = title != nullptr ? title : "";
}

const core::string& Button::title(uint32_t /*state*/) const
{
    return m_NormalTitle;
}

void Button::AddTarget(void* target, Action action, uint32_t events)
{
    m_Target = target;
    m_Action = action;
    m_Events = events;
}

void Button::SendActions(uint32_t events)
{
    if (m_Action != nullptr && (m_Events & events) != 0)
        m_Action(m_Target, *this);
}
} // namespace uikit
