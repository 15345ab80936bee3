/*
 * Checks WebViewController against a real key window and the shared Application. One test follows
 * a page from construction through Load to a tap on Close, watching the overlay and the status
 * bar. The other makes a load fail and reads the HTML put in its place.
 */
#include "Classes/UI/WebViewController.h"
#include "Platform/UIKit/Application.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class WebViewControllerTest : public testing::Test
{
protected:
    // The window has to be key before a test calls Load, because the overlay is expected to become
    // its subview.
    void SetUp() override { window.MakeKeyAndVisible(); }
    void TearDown() override { uikit::Application::Shared().ResetForTests(); }

    uikit::Window window{{0, 0, 320, 480}};
};

// Looks at the direct parent only, so a view nested deeper in the window gives false.
bool InWindow(const uikit::Window& window, const uikit::View* view)
{
    return view->superview() == &window;
}
} // namespace

TEST_F(WebViewControllerTest, APageShowsOverTheKeyWindowAndCloseTakesItAway)
{
    WebViewController controller;
    uikit::WebView& web = *controller.webView();
    uikit::Button& close = *controller.closeButton();
    // The two views tile the 480-point window: the page covers 16 to 448 and the button 448 to
    // 480.
    EXPECT_EQ(16.0, web.frame().y);
    EXPECT_EQ(432.0, web.frame().height);
    EXPECT_EQ(448.0, close.frame().y);
    EXPECT_EQ(32.0, close.frame().height);
    EXPECT_TRUE(web.scalesPageToFit);
    EXPECT_EQ(1.0, web.backgroundColor.red);
    EXPECT_EQ(0.0, close.backgroundColor.alpha);
    EXPECT_EQ(uikit::kButtonTypeRoundedRect, close.buttonType());
    EXPECT_STREQ("Close", close.title(uikit::kControlStateNormal).c_str());
    EXPECT_FALSE(InWindow(window, &web));

    // Hidden beforehand so that both changes are visible: Load has to show the bar and Close has
    // to hide it again.
    uikit::Application::Shared().statusBarHidden = true;
    controller.Load("https://example.invalid/help.html");
    EXPECT_TRUE(InWindow(window, &web));
    EXPECT_TRUE(InWindow(window, &close));
    EXPECT_FALSE(uikit::Application::Shared().statusBarHidden);
    EXPECT_STREQ("https://example.invalid/help.html", web.requestURL().c_str());

    // Tapping Close also resumes the player; without a running one that changes nothing.
    close.SendActions(uikit::kControlEventTouchUpInside);
    EXPECT_FALSE(InWindow(window, &web));
    EXPECT_FALSE(InWindow(window, &close));
    EXPECT_TRUE(uikit::Application::Shared().statusBarHidden);
}

TEST_F(WebViewControllerTest, AFailedLoadShowsTheErrorInRed)
{
    WebViewController controller;
    controller.Load("https://example.invalid/");
    controller.webView()->FailLoad("The Internet connection appears to be offline.");
    EXPECT_EQ(std::string("<html><center><font size=+5 color='red'>An error occurred:<br>The Internet connection "
                          "appears to be offline.</font></center></html>"),
              controller.webView()->html().c_str());
    // The overlay stays until Close.
    EXPECT_TRUE(InWindow(window, controller.webView()));
}
