/*
 * Checks the built-in GUI skin at two levels. The first case compares type trees, one built from
 * the JSON description and one generated from the loaded object, and starts no GUI pass. The other
 * two run BeginGUI on display 0 after the same preparation: statics reset, master event made
 * current, depth set to 1. They then read the skin through GUI::get_skin and look at the log,
 * since the fallback path differs from the normal one by an error message as well as by its
 * values.
 */
#include "Classes/Tests/Bindings/BindingTestEngine.h"
#include "Classes/Tests/Bindings/ManagedGUITestSupport.h"
#include "Classes/Tests/CaseInOwnProcess.h"
#include "Classes/Tests/PlayerTestBundles.h"
#include "Managed/PlimoEngine/GUI/GUISkin.h"
#include "Managed/PlimoEngine/GUI/GUIStyle.h"
#include "Managed/PlimoEngine/GUI/GUIUtility.h"
#include "Managed/PlimoEngine/GUI/RectOffset.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/PlayerLoop/IMGUI/DisplayGUIState.h"
#include "Runtime/PlayerLoop/IMGUI/GUIResources.h"
#include "Runtime/Serialization/Resources/BuiltinResourceManager.h"
#include "Runtime/Serialization/SerializedFile/LoadedSerializedFile.h"
#include "Runtime/Transfer/Transfer/TransferFlags.h"
#include "Runtime/Transfer/TypeTree/TypeTree.h"
#include "Tools/DataWriter/DataDescription.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

// The built-in GUI skin the sample's resources hold: laid out as the script class stores it, with its
// described styles, installed by every pass; and a bundle without it.

using brenic::Ref;
namespace PE = PlimoEngine;

namespace
{
// Prints a node before its children, two spaces deeper per level, so the dumps of two trees can be
// compared line by line. Byte size and the align flag are included because layouts can differ in
// these while names and types agree.
void Dump(const TypeTreeIterator& node, int depth, std::ostringstream& out)
{
    out << std::string(depth * 2, ' ') << node.Name() << ":" << node.Type() << " " << node.GetNode().m_ByteSize
        << ((node.GetNode().m_MetaFlag & kMetaAlignAfter) != 0 ? " aligned" : "") << "\n";
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        Dump(child, depth + 1, out);
}

std::string DumpTree(const TypeTree& tree)
{
    std::ostringstream out;
    Dump(tree.Root(), 0, out);
    return out.str();
}

// Asks the engine through the binding, not through GUI::get_skin, so the pass test has an
// independent result to compare with.
Ref<PE::GUISkin> BuiltinSkin()
{
    return brenic::CastClass<PE::GUISkin>(Ref<System::Object>::FromObject(
        BINDING("PlimoEngine.GUIUtility::Internal_GetDefaultSkin(System.Int32)", ScriptingObjectPtr(*)(int32_t))(0)));
}
} // namespace

TEST(BuiltinGUISkin, TheWrittenSkinHasTheClassLayout)
{
    DataDescription description;
    std::string error;
    ASSERT_TRUE(ParseDataDescription(ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "plimo default resources.json"),
                                     description, error))
        << error;
    const DescribedObject* written = nullptr;
    // The pointer leads into description.objects, so description must stay alive and unchanged
    // while it is used. With no match it stays null and the assertion below ends the case.
    for (const DescribedObject& object : description.objects)
        if (object.localIdentifier == 11000)
            written = &object;
    ASSERT_NE(written, nullptr);
    TypeTree writtenTree(kMemTypeTree);
    BuildDescribedTypeTree(*written, writtenTree);

    Object* skin = GetDefaultSkin(0);
    ASSERT_NE(skin, nullptr);
    TypeTree classTree(kMemTypeTree);
    GenerateTypeTreeForObject(*skin, classTree, 0);
    EXPECT_TRUE(CompareTypeTrees(classTree.Root(), writtenTree.Root()))
        << "class:\n" << DumpTree(classTree) << "written:\n" << DumpTree(writtenTree);
}

TEST(BuiltinGUISkin, PassesInstallTheBuiltInSkinWithItsStyles)
{
    ManagedGUIStaticsReset reset;
    PE::Event::Internal_MakeMasterEventCurrent(0);
    // Depth 1 marks display 0 as inside a pass; set it before the GUI calls below.
    GetGUIState(0).guiDepth = 1;
    LogCapture capture;
    PE::GUIUtility::BeginGUI(0, 1, 0);
    Ref<PE::GUISkin> skin = PE::GUI::get_skin();
    ASSERT_TRUE(skin);
    EXPECT_EQ(skin, BuiltinSkin());
    EXPECT_EQ(PE::GUISkin::current, skin);
    // Still null: with the built-in skin present no fallback skin is made.
    EXPECT_EQ(PE::GUI::s_FallbackSkin, nullptr);
    EXPECT_TRUE(capture.Entries().empty());

    // The described values, each slot under its name; the undescribed ones as a fresh style has them.
    const struct
    {
        const char* name;
        int32_t paddingLeft, marginTop;
        bool stretchWidth;
        float fixedHeight;
    } cases[] = {
        {"box", 4, 4, true, 0.0f},          {"Button", 6, 4, true, 0.0f},
        {"horizontalslider", -1, 4, true, 12.0f}, {"verticalScrollbarThumb", 0, 0, false, 0.0f},
        {"scrollview", 0, 0, true, 0.0f},
    };
    // The trace names the failing row. The slider row, with left padding -1 and height 12, shows
    // that a negative offset and a non-zero height come through unchanged.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<PE::GUIStyle> style = skin->FindStyle(brenic::Strings::FromUtf8(c.name));
        ASSERT_TRUE(style);
        EXPECT_EQ(style->get_padding()->get_left(), c.paddingLeft);
        EXPECT_EQ(style->get_margin()->get_top(), c.marginTop);
        EXPECT_EQ(style->get_stretchWidth(), c.stretchWidth);
        EXPECT_EQ(style->get_fixedHeight(), c.fixedHeight);
    }
    EXPECT_EQ(skin->get_button()->get_alignment(), 4);
    EXPECT_EQ(skin->get_settings()->get_cursorFlashSpeed(), 2.0f);
    EXPECT_EQ(skin->get_customStyles()->GetLength(), 0);
}

// Built-in resources without the skin, as a damaged bundle has them: one error, and the same empty skin
// in every pass. The resources are gone for the rest of the process, so the case has one of its own.
TEST(BuiltinGUISkin, WithoutItPassesUseOneEmptySkin)
{
    // True in the process that handed the case over: it returns here, before its own resources are
    // destroyed.
    if (RunCaseInOwnProcess())
        return;
    GetBuiltinResourceManager().DestroyAllResources();
    // Comes after the resources are gone, so that the pass below has to look the skin up again and
    // meets its absence.
    ResetGUIResources();
    {
        ManagedGUIStaticsReset reset;
        PE::Event::Internal_MakeMasterEventCurrent(0);
        GetGUIState(0).guiDepth = 1;
        LogCapture capture;
        PE::GUIUtility::BeginGUI(0, 1, 0);
        Ref<PE::GUISkin> skin = PE::GUI::get_skin();
        ASSERT_TRUE(skin);
        EXPECT_EQ(PE::GUISkin::current, skin);
        // The empty skin still answers a lookup of box with a style, whose left padding is 0 where
        // the built-in skin has 4.
        EXPECT_EQ(skin->FindStyle(brenic::Strings::FromUtf8("box"))->get_padding()->get_left(), 0);
        PE::GUIUtility::BeginGUI(0, 1, 0);
        EXPECT_EQ(PE::GUI::get_skin(), skin);
        // One entry after two passes: the second reuses the fallback skin and reports nothing.
        ASSERT_EQ(capture.Entries().size(), 1u);
        EXPECT_EQ(capture.Entries()[0].message, "The built-in GUI skin is missing; an empty skin is used instead.");
        PE::GUI::s_FallbackSkin = nullptr;
    }
}
