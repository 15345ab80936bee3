/*
 * Feeds property list text to PropertyList and checks both ways of reading it: by key with a
 * fallback value, and by node index through Find, Child and the typed readers. The damaged inputs
 * and the missing file check the failure side, where the caller gets false and a reason in the
 * error string.
 */
#include "Platform/UIKit/PropertyList.h"

#include <gtest/gtest.h>

#include <string>

using namespace uikit;

namespace
{
// Holds one value of each kind the tests read, plus a string that starts like a number and a
// nested dictionary, so that lookups can go wrong in visible ways.
const char* const kInfo = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>CFBundleShortVersionString</key><string>1.2</string>
  <key>UIStatusBarHidden</key><false/>
  <key>Plimo_LoadingActivityIndicatorStyle</key><integer>-1</integer>
  <key>Scale</key><real>2.5</real>
  <key>UISupportedInterfaceOrientations</key>
  <array><string>UIInterfaceOrientationPortrait</string><string>UIInterfaceOrientationLandscapeLeft</string></array>
  <key>Nested</key><dict><key>inner</key><true/></dict>
</dict>
</plist>)";

bool Parse(PropertyList& list, const std::string& text, core::string& error)
{
    return list.ParseXML(text.data(), text.size(), error);
}
} // namespace

TEST(PropertyList, ReadsTheValueKinds)
{
    PropertyList list;
    core::string error;
    ASSERT_TRUE(Parse(list, kInfo, error)) << error.c_str();
    EXPECT_STREQ(list.GetString("CFBundleShortVersionString"), "1.2");
    // The fallback is the opposite of the stored value, so false can only come from the list. The
    // absent key below shows the fallback itself.
    EXPECT_FALSE(list.GetBool("UIStatusBarHidden", true));
    EXPECT_TRUE(list.GetBool("Absent", true));
    EXPECT_EQ(list.GetInteger("Plimo_LoadingActivityIndicatorStyle", 7), -1);
    EXPECT_EQ(list.GetInteger("CFBundleShortVersionString", 7), 7) << "a string is no integer";
    // 2.5 has an exact binary form, so comparing doubles for equality is sound here.
    EXPECT_EQ(list.Real(list.Find(PropertyList::kRoot, "Scale")), 2.5);
    const int orientations = list.Find(PropertyList::kRoot, "UISupportedInterfaceOrientations");
    ASSERT_EQ(list.ChildCount(orientations), 2);
    EXPECT_STREQ(list.Text(list.Child(orientations, 1)), "UIInterfaceOrientationLandscapeLeft");
    // Valid child indices are 0 and 1; one past the end gives kNone.
    EXPECT_EQ(list.Child(orientations, 2), PropertyList::kNone);
    const int nested = list.Find(PropertyList::kRoot, "Nested");
    EXPECT_TRUE(list.Bool(list.Find(nested, "inner")));
    EXPECT_EQ(list.Find(nested, "UIStatusBarHidden"), PropertyList::kNone) << "keys are per dictionary";
}

TEST(PropertyList, DamagedTextLeavesAnEmptyDictionaryAndAReason)
{
    const std::string deep = std::string(200, '[');
    std::string nested = "<plist>";
    // Builds 100 arrays inside one another, each properly closed. The text is well formed, yet the
    // parser must refuse it.
    for (int i = 0; i < 100; ++i)
        nested += "<array>";
    for (int i = 0; i < 100; ++i)
        nested += "</array>";
    nested += "</plist>";
    // The last entry points into nested's own buffer, so nested must not change or go away while
    // the cases are in use.
    const char* const cases[] = {
        "",
        "not xml at all",
        "<plist></plist>",
        "<other><dict/></other>",
        "<plist><dict><key>a</key></dict></plist>",
        "<plist><dict><string>no key</string></dict></plist>",
        "<plist><dict><key>n</key><integer>12x</integer></dict></plist>",
        "<plist><dict><key>n</key><unknown/></dict></plist>",
        "<plist><dict><key>a</key><string>unterminated</dict></plist>",
        nested.c_str(),
    };
    for (const char* text : cases)
    {
        PropertyList list;
        core::string error;
        EXPECT_FALSE(Parse(list, text, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        // After a failed parse the root must still be a dictionary, with no entry read before the
        // damage left in it. Callers can then look up keys and get their fallbacks.
        EXPECT_EQ(list.Kind(PropertyList::kRoot), kPlistDictionary) << text;
        EXPECT_EQ(list.ChildCount(PropertyList::kRoot), 0) << text;
    }
}

TEST(PropertyList, ExternalEntitiesAreNotExpanded)
{
    const std::string text = R"(<?xml version="1.0"?>
<!DOCTYPE plist [<!ENTITY secret SYSTEM "file:///etc/passwd">]>
<plist><dict><key>k</key><string>&secret;</string></dict></plist>)";
    PropertyList list;
    core::string error;
    // The result is ignored because the parser may either refuse the text or drop the entity. What
    // counts is that the file's content does not turn up in the value.
    Parse(list, text, error);
    const char* value = list.GetString("k");
    EXPECT_TRUE(value == nullptr || std::string(value).find("root") == std::string::npos);
}

TEST(PropertyList, AMissingFileIsAnError)
{
    PropertyList list;
    core::string error;
    EXPECT_FALSE(list.ReadFile("/nonexistent/Info.plist", error));
    // The reason must name the path, so that a log line alone tells which file was not found.
    EXPECT_NE(std::string(error.c_str()).find("/nonexistent/Info.plist"), std::string::npos);
}
