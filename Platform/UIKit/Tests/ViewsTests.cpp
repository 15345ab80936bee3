#include "Platform/UIKit/Views.h"

#include <gtest/gtest.h>

namespace
{
class MaskController : public uikit::ViewController
{
public:
    explicit MaskController(uint32_t supported) : m_Supported(supported) {}
    uint32_t SupportedInterfaceOrientations() const override { return m_Supported; }

private:
    uint32_t m_Supported;
};
} // namespace

// A root controller that supports only the other shape than the window's gets the window turned a
// quarter; one that supports the window's shape keeps its view as it was.
TEST(Window, ARootControllerOfTheOtherShapeSeesTheWindowTurned)
{
    struct Case
    {
        double width;
        double height;
        uint32_t mask;
        double viewWidth;
        double viewHeight;
    };
    const Case cases[] = {
        {1136, 640, 1u << 1, 640, 1136},            // portrait only on a landscape window
        {1136, 640, 1u << 2, 640, 1136},            // upside down only
        {1136, 640, (1u << 1) | (1u << 3), 1136, 640}, // either shape
        {1136, 640, 1u << 4, 1136, 640},            // landscape left on a landscape window
        {640, 1136, 1u << 3, 1136, 640},            // landscape right on a portrait window
        {1136, 640, 0, 1136, 640},                  // nothing supported: left alone
    };
    for (const Case& c : cases)
    {
        uikit::Window window({0, 0, c.width, c.height});
        uikit::View view({0, 0, c.width, c.height});
        MaskController controller(c.mask);
        controller.view = &view;
        window.SetRootViewController(&controller);
        EXPECT_EQ(c.viewWidth, view.bounds().width) << c.mask;
        EXPECT_EQ(c.viewHeight, view.bounds().height) << c.mask;
        EXPECT_EQ(c.viewWidth, view.layer().bounds.width) << c.mask;
        window.SetRootViewController(nullptr);
    }
}
