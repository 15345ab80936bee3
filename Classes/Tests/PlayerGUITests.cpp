#include "Classes/Tests/PlayerTestBundles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// With graphics each frame's render step repaints every active display's GUI after its cameras, and
// the input stage feeds the queued GUI events; the sample has no OnGUI script yet, so both pass through
// the module without a word.
TEST(PlayerGUI, RenderedFramesRunTheGUIStagesQuietly)
{
    setenv("LSAN_OPTIONS", "suppressions=" PLIMO_LSAN_MESA_SUPPRESSIONS, 1);
    setenv("GALLIUM_DRIVER", "llvmpipe", 1);
    setenv("LP_NUM_THREADS", "2", 1);
    const PlayerRun run = RunPlayer(fs::path(PLIMO_SAMPLE_BUNDLE), "-frames 3");
    ASSERT_EQ(0, run.status) << run.output;
    for (const char* unwanted : {"GUIClip", "GUI Error", "IMGUI module is stripped", "GUI dispatch nested"})
        EXPECT_EQ(run.output.find(unwanted), std::string::npos) << unwanted << "\n" << run.output;
}
