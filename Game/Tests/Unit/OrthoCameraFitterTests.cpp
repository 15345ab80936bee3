/*
 * Checks how a fitter turns a screen's pixels into an orthographic size and when it writes that
 * size to its cameras. The first test asks SizeFor directly for fixed screens. The second lets
 * frames run so that the component does the writing itself, and takes its expected value from
 * SizeFor.
 */
#include "Game/Interface/OrthoCameraFitter.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Managed/PlimoEngine/Core/Application.h"

#include <gtest/gtest.h>

// The HUD cameras' size from the screen's pixels.

using brenic::Ref;
using Marrowtide::OrthoCameraFitter;
namespace PE = PlimoEngine;

namespace GameOrthoCameraFitterTests
{
TEST(OrthoCameraFitter, SizeFollowsTheHeightUpToTheReferenceWidthWithinTheLimits)
{
    struct Case
    {
        int32_t width, height;
        float size;
    };
    Ref<PE::GameObject> object = NewObject("Fitter");
    Ref<OrthoCameraFitter> fitter = object->AddComponent<OrthoCameraFitter>();
    // The expected sizes are half the height, scaled by 1136 / width on wider screens, then held
    // within 320 to 384: 1500 x 1000 gives 500 * 1136 / 1500 = 378.67, 1334 x 750 gives 319.3 and
    // is raised to 320, 2048 x 1536 gives 426 and is lowered to 384.
    for (const Case& c : {Case{1136, 640, 320}, Case{960, 640, 320}, Case{1024, 768, 384}, Case{2048, 1536, 384},
                          Case{1334, 750, 320}, Case{1136, 700, 350}, Case{1500, 1000, 378.666656f}})
        EXPECT_FLOAT_EQ(fitter->SizeFor(c.width, c.height), c.size) << c.width << " x " << c.height;
    PE::Object::DestroyImmediate(object);
}

TEST(OrthoCameraFitter, StartFitsEveryListedCameraAndAnEmptyListChangesNothing)
{
    Ref<PE::GameObject> object = NewObject("Fitter");
    Ref<PE::Camera> first = NewObject("First")->AddComponent<PE::Camera>();
    Ref<PE::Camera> second = NewObject("Second")->AddComponent<PE::Camera>();
    first->set_orthographicSize(7);
    second->set_orthographicSize(7);
    Ref<OrthoCameraFitter> empty = object->AddComponent<OrthoCameraFitter>();
    empty->cameras = brenic::NewArrayOf<Ref<PE::Camera>>(0);
    RunFrames(1);
    EXPECT_EQ(first->get_orthographicSize(), 7.0f);

    Ref<OrthoCameraFitter> fitter = object->AddComponent<OrthoCameraFitter>();
    // The list has to be filled before the next frame runs, since that frame starts the component.
    fitter->cameras = brenic::NewArrayOf<Ref<PE::Camera>>(2);
    (*fitter->cameras)[0] = first;
    (*fitter->cameras)[1] = second;
    RunFrames(1);
    const float expected = fitter->SizeFor(PE::Screen::get_width(), PE::Screen::get_height());
    EXPECT_EQ(first->get_orthographicSize(), expected);
    EXPECT_EQ(second->get_orthographicSize(), expected);
    if (PE::Screen::get_width() == 1136 && PE::Screen::get_height() == 640)
        EXPECT_EQ(expected, 320.0f);

    first->set_orthographicSize(7);
    RunFrames(2);
    EXPECT_EQ(first->get_orthographicSize(), 7.0f) << "an unchanged screen is not fitted again";
    PE::Object::DestroyImmediate(first->get_gameObject());
    PE::Object::DestroyImmediate(second->get_gameObject());
    PE::Object::DestroyImmediate(object);
}
} // namespace GameOrthoCameraFitterTests
