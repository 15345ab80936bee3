/*
 * Checks the table that gives shader tag texts small numeric ids, ignoring letter case. Initialize
 * hands out ids 1 to 26 for built-in tags and light modes, so the first new text in these tests
 * gets 27. The threaded tests race registrations against each other and then check that no id was
 * doubled or skipped.
 */
#include "Runtime/ShaderProperties/ShaderTagRegistry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace
{
// A table of its own shows the ids of a fresh process.
class FreshShaderTagTable : public testing::Test
{
protected:
    FreshShaderTagTable() { tags->Initialize(); }
    ~FreshShaderTagTable() override { tags->Cleanup(); }

    std::unique_ptr<ShaderTagTable> tags = std::make_unique<ShaderTagTable>();
};

TEST_F(FreshShaderTagTable, BuiltinTagsAndLightModesGetTheirIds)
{
    // Enum values count from 0 and ids from 1, because id 0 stands for no tag.
    for (int i = 0; i < kBuiltinShaderTagCount; ++i)
        EXPECT_EQ(tags->GetBuiltin(BuiltinShaderTag(i)), i + 1) << i;
    // The ids are not in sequence: a light mode whose text is already a built-in tag shares that
    // tag's id, as with 4 for "Vertex".
    const ShaderTagID lightModes[kShaderLightModeCount] = {18, 4, 5, 6, 19, 20, 21, 22, 2, 3, 23, 24, 25, 26};
    for (int i = 0; i < kShaderLightModeCount; ++i)
        EXPECT_EQ(tags->GetLightMode(i), lightModes[i]) << i;
    struct Case
    {
        const char* text;
        ShaderTagID id;
    } cases[] = {
        {"LightMode", 1},      {"lightmode", 1}, {"Vertex", 4}, {"VERTEX", 4},
        {"vertexlm", 5},       {"Queue", 8},     {"TRUE", 7},   {"ForwardBase", 19},
        {"NeverExecuted", 26}, {"<INVALID>", 0}, {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tags->GetOrCreateID(c.text), c.id) << c.text;
}

// Registering "OPAQUE" finds id 27 and leaves its name as "Opaque". Id 29 is one past the last one
// given out, and it reads as unknown just like a negative id.
TEST_F(FreshShaderTagTable, NamesAreTheFirstRegisteredTexts)
{
    EXPECT_EQ(tags->GetOrCreateID("Opaque"), 27);
    EXPECT_EQ(tags->GetOrCreateID("OPAQUE"), 27);
    EXPECT_EQ(tags->GetOrCreateID("Transparent"), 28);
    struct Case
    {
        ShaderTagID id;
        const char* name;
    } cases[] = {
        {0, ""},        {4, "Vertex"},         {2, "SHADOWCASTER"},   {18, "ALWAYS"},
        {27, "Opaque"}, {29, "<unknown tag>"}, {-5, "<unknown tag>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tags->GetName(c.id), core::string(c.name)) << c.id;
}

TEST_F(FreshShaderTagTable, ThreadsRegisteringOneNewTextGetOneId)
{
    std::atomic<bool> go{false};
    ShaderTagID ids[4] = {};
    // Letter case differs per thread: still one tag.
    const char* texts[4] = {"RacedTag", "RACEDTAG", "racedtag", "RacedTag"};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&, t]
            {
                // The threads wait until all four exist, so that their registrations overlap as
                // much as possible.
                while (!go.load())
                    std::this_thread::yield();
                ids[t] = tags->GetOrCreateID(texts[t]);
            });
    go = true;
    for (std::thread& thread : threads)
        thread.join();
    for (ShaderTagID id : ids)
        EXPECT_EQ(id, 27);
    // Getting 28 shows that the threads that lost the race did not use up ids.
    EXPECT_EQ(tags->GetOrCreateID("NextTag"), 28);
}

TEST_F(FreshShaderTagTable, ThreadsRegisteringTwoNewTextsGetTwoIds)
{
    std::atomic<bool> go{false};
    ShaderTagID ids[4] = {};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&, t]
            {
                while (!go.load())
                    std::this_thread::yield();
                ids[t] = tags->GetOrCreateID(t % 2 == 0 ? "EvenTag" : "OddTag");
                // The name must be readable as soon as the id is returned, even while other
                // threads are still registering.
                EXPECT_NE(tags->GetName(ids[t]), core::string("<unknown tag>"));
            });
    go = true;
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(ids[0], ids[2]);
    EXPECT_EQ(ids[1], ids[3]);
    EXPECT_NE(ids[0], ids[1]);
    // Either text may win the lower id, so the sum is checked: 27 and 28 in any order.
    EXPECT_EQ(ids[0] + ids[1], 27 + 28);
    EXPECT_EQ(tags->GetOrCreateID("NextTag"), 29);
}
} // namespace
