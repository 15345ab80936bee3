#include "Game/Core/MarrowtideImage.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Platform/Brenic/Testing/ClassLayoutCheck.h"

#include <gtest/gtest.h>

// Every field of the game's classes is described, so that scene data and the collector see them all.
TEST(MarrowtideLayout, EveryClassOfTheImageIsDescribed)
{
    EXPECT_GT(BrenicTesting::ExpectClassLayoutsDescribed(&kMarrowtideImage), 3);
    BrenicTesting::ExpectClassLayoutsDescribed(&kGameUnitTestImage);
    BrenicTesting::ExpectClassLayoutsDescribed(&kMarrowtideTestsImage);
}
