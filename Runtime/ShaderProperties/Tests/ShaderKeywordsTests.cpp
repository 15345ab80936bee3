/*
 * Checks the keyword table, which gives each keyword text a small index, and ShaderKeywordSet,
 * which turns a space-separated string into a set of those indices and back. The table starts with
 * 32 built-in keywords and holds at most 256; later names share the last index and are reported.
 * It must be initialised before it gives out indices, and threads may register names at the same
 * time. The last test covers the process-wide ShaderPassContext, which holds a keyword set beside
 * a property sheet and some flags.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/ShaderProperties/ShaderKeywords.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/ShaderProperties/Tests/SheetTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Each test gets its own initialised table with just the built-in keywords, so the first new name
// gets index 32 whatever other tests registered.
class FreshShaderKeywordTable : public testing::Test
{
protected:
    FreshShaderKeywordTable() { keywords->Initialize(); }
    ~FreshShaderKeywordTable() override { keywords->Cleanup(); }

    std::unique_ptr<ShaderKeywordTable> keywords = std::make_unique<ShaderKeywordTable>();
};

TEST_F(FreshShaderKeywordTable, BuiltinKeywordsHaveFixedIndices)
{
    struct Case
    {
        const char* name;
        int index;
    } cases[] = {
        {"SPOT", 0}, {"SHADOWS_SOFT", 8}, {"FOG_LINEAR", 16}, {"_EMISSION", 19}, {"EDITOR_VISUALIZATION", 31},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(keywords->GetOrCreate(c.name), c.index) << c.name;
        EXPECT_STREQ(keywords->GetName(c.index), c.name);
    }
    EXPECT_EQ(keywords->GetCount(), 32);
    EXPECT_EQ(keywords->GetOrCreate("MY_FIRST_KEYWORD"), 32);
    // Keywords are exact: another letter case is another keyword.
    EXPECT_EQ(keywords->GetOrCreate("spot"), 33);
    // 33 was the last index given out, so 34 is the first free one; it and -1 give an empty text,
    // not null.
    EXPECT_STREQ(keywords->GetName(34), "");
    EXPECT_STREQ(keywords->GetName(-1), "");
}

TEST_F(FreshShaderKeywordTable, PastTheLimitNamesFoldIntoIndex255AndAreReportedOncePerName)
{
    std::vector<std::string> names;
    // Fills the free places 32 to 255, so the next new name is the first that does not fit.
    for (int i = keywords->GetCount(); i < ShaderKeywordTable::kMaxKeywords; ++i)
    {
        names.push_back("LIMIT_KEYWORD_" + std::to_string(i));
        EXPECT_EQ(keywords->GetOrCreate(names.back().c_str()), i);
    }
    std::string list;
    std::vector<std::string> all;
    for (int i = 0; i < ShaderKeywordTable::kMaxKeywords; ++i)
        all.push_back(keywords->GetName(i));
    // The report lists the keywords in byte order, each after a space, so the expected text is
    // built the same way.
    std::sort(all.begin(), all.end());
    for (const std::string& name : all)
        list += " " + name;

    LogCapture log;
    // Index 255 already belongs to the last name that fitted, so an overflowing name becomes an
    // alias of it. The second call returns the same index without a second report.
    EXPECT_EQ(keywords->GetOrCreate("OVER_THE_LIMIT"), 255);
    EXPECT_EQ(keywords->GetOrCreate("OVER_THE_LIMIT"), 255);
    EXPECT_EQ(keywords->GetCount(), 256);
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(
        log.Entries()[0].message,
        "Maximum number (256) of shader keywords exceeded, keyword OVER_THE_LIMIT will be ignored.\nYou will "
        "have to delete some shaders or make them use less keywords.\nKeywords used in project now:" +
            list);
    EXPECT_EQ(log.Entries()[0].logType, kLogTypeError);
    // A different name over the limit gets a report of its own.
    EXPECT_EQ(keywords->GetOrCreate("ALSO_OVER_THE_LIMIT"), 255);
    EXPECT_EQ(log.Entries().size(), 2u);
    // Registered names keep their own index.
    EXPECT_EQ(keywords->GetOrCreate("SPOT"), 0);
    EXPECT_EQ(keywords->GetOrCreate(names.front().c_str()), 32);
    EXPECT_EQ(log.Entries().size(), 2u);
}

TEST_F(FreshShaderKeywordTable, StringsSplitAtSpacesAndComeBackSortedAndSingleSpaced)
{
    ShaderKeywordSet reference;
    // The two built-in keywords have indices 16 and 19, which the checks below look for.
    reference.FromString("FOG_LINEAR _EMISSION", *keywords);
    EXPECT_EQ(reference.Count(), 2);
    EXPECT_TRUE(reference.IsEnabled(16));
    EXPECT_TRUE(reference.IsEnabled(19));
    const char* sameSet[] = {"_EMISSION FOG_LINEAR", "  FOG_LINEAR   _EMISSION ",
                             "_EMISSION  FOG_LINEAR _EMISSION"};
    for (const char* text : sameSet)
    {
        ShaderKeywordSet set;
        // A leftover bit: FromString must replace the contents, since merely adding to them would
        // leave 200 enabled and break the comparison.
        set.Enable(200);
        set.FromString(text, *keywords);
        EXPECT_TRUE(set == reference) << text;
    }
    core::string text;
    reference.ToString(text, *keywords);
    EXPECT_EQ(text, core::string("FOG_LINEAR _EMISSION"));

    ShaderKeywordSet empty;
    empty.Enable(3);
    for (const char* blank : {"", "   "})
    {
        empty.FromString(blank, *keywords);
        EXPECT_EQ(empty.Count(), 0);
    }
    // text still holds the previous result, so this also shows that ToString overwrites its
    // output.
    empty.ToString(text, *keywords);
    EXPECT_EQ(text, core::string());

    // Longer than the stack scratch: names past it still split correctly.
    std::string longText;
    std::vector<std::string> expected;
    // Each name has 42 or 43 characters plus two spaces, so 56 names pass 2500. With the 32
    // built-ins that is 88, well below the limit, so none fold together. The letter repeats after
    // 26 names; the number keeps them distinct.
    for (int i = 0; longText.size() < 2500; ++i)
    {
        const std::string name = "K" + std::string(40, char('A' + i % 26)) + std::to_string(i);
        longText += name + "  ";
        expected.push_back(name);
    }
    ASSERT_GE(longText.size(), 2500u);
    ShaderKeywordSet many;
    many.FromString(longText.c_str(), *keywords);
    EXPECT_EQ(many.Count(), int(expected.size()));
    dynamic_array<core::string> names(kMemTempAlloc);
    many.ToSortedNames(names, *keywords);
    // Byte order differs from the order of creation: the name for 26 starts with A again and sorts
    // before the one for 1.
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(names.size(), expected.size());
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(names[i], core::string(expected[i].c_str()));
}

TEST_F(FreshShaderKeywordTable, ThreadsRegisteringOneNewKeywordGetOneIndex)
{
    std::atomic<bool> go{false};
    int indices[4] = {-1, -1, -1, -1};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&, t]
            {
                while (!go.load())
                    std::this_thread::yield();
                indices[t] = keywords->GetOrCreate("RACED_KEYWORD");
            });
    go = true;
    for (std::thread& thread : threads)
        thread.join();
    // The table held only the built-ins, so the single new index is 32, whichever thread won.
    for (int index : indices)
        EXPECT_EQ(index, 32);
    EXPECT_EQ(keywords->GetCount(), 33);
}

TEST_F(FreshShaderKeywordTable, ThreadsRegisteringTwoNewKeywordsGetTwoIndices)
{
    std::atomic<bool> go{false};
    int indices[4] = {-1, -1, -1, -1};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&, t]
            {
                while (!go.load())
                    std::this_thread::yield();
                indices[t] = keywords->GetOrCreate(t % 2 == 0 ? "RACED_EVEN" : "RACED_ODD");
                EXPECT_STRNE(keywords->GetName(indices[t]), "");
            });
    go = true;
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(indices[0], indices[2]);
    EXPECT_EQ(indices[1], indices[3]);
    // Either name may come first, but together they take 32 and 33, so the sum is fixed.
    EXPECT_EQ(indices[0] + indices[1], 32 + 33);
    EXPECT_EQ(keywords->GetCount(), 34);
}

// An uninitialised table answers -1, and FromString drops such keywords instead of enabling a bit
// for them.
TEST(ShaderKeywordTable, NothingRegistersBeforeInitialize)
{
    ShaderKeywordTable keywords;
    EXPECT_EQ(keywords.GetOrCreate("SPOT"), -1);
    ShaderKeywordSet set;
    set.FromString("SPOT FOG_LINEAR", keywords);
    EXPECT_EQ(set.Count(), 0);
    EXPECT_STREQ(keywords.GetName(0), "");
}

TEST(ShaderPassContext, CreatedOnceCopiedWholeAndDestroyed)
{
    ShaderPassContext* context = ShaderPassContext::Create();
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(GetDefaultPassContext(), context);
    // A second Create returns the existing context, so it does not reset one already in use.
    EXPECT_EQ(ShaderPassContext::Create(), context);
    EXPECT_EQ(context->leadingValue, 0u);
    EXPECT_EQ(context->keywords.Count(), 0);
    EXPECT_EQ(context->properties.GetPropertyCount(), 0);
    EXPECT_EQ(context->properties.GetRefCount(), 1);
    EXPECT_EQ(context->properties.GetMemoryLabel(), kMemShader);
    EXPECT_TRUE(context->properties.GetFlag());
    EXPECT_TRUE(context->applyStencilState);
    EXPECT_FALSE(context->jobifiedRendering);

    context->leadingValue = 9;
    context->keywords.Enable(5);
    context->properties.SetFloat(Id("_GlobalFloat"), 2.0f);
    context->applyStencilState = false;
    context->jobifiedRendering = true;
    ShaderPassContext copy;
    // A property the source lacks: CopyFrom must remove it, or the flat forms compared below would
    // differ.
    copy.properties.SetFloat(Id("_Stale"), 1.0f);
    copy.CopyFrom(*context);
    EXPECT_EQ(copy.leadingValue, 9u);
    EXPECT_TRUE(copy.keywords == context->keywords);
    EXPECT_EQ(Flat(copy.properties), Flat(context->properties));
    EXPECT_FALSE(copy.applyStencilState);
    EXPECT_TRUE(copy.jobifiedRendering);

    // Comes last because context points to the destroyed object from here on.
    ShaderPassContext::Destroy();
    EXPECT_EQ(GetDefaultPassContext(), nullptr);
}
} // namespace
