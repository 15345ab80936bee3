/*
 * Checks the pass that visits object references in a script and can replace them. Each test fills
 * a script, runs Remap with a RecordingRemap, then looks at two things: the IDs the functor was
 * asked about, in order, and what the script holds afterwards. Most behaviour depends on the
 * write-back flag, so several tests run the same steps with it off and on. The callback test also
 * uses the shared callback log, which it clears for each case.
 */
#include "Runtime/Mono/Scripting/ScriptingClass.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"
#include "Runtime/PlayerLoop/IMGUI/GUIStyle.h"
#include "Runtime/ScriptSerialization/Commands/TransferCommandList.h"
#include "Runtime/ScriptSerialization/Running/TransferScriptObject.h"
#include "Runtime/ScriptSerialization/Tests/ScriptSerializationTestClasses.h"
#include "Runtime/ScriptSerialization/Tests/ScriptSerializationTestSupport.h"
#include "Runtime/Transfer/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/Transfer/TransferFlags.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace SerializationTests;
namespace S = SerializationStandIn;
using brenic::Ref;

namespace
{
// Maps IDs by a table (others pass unchanged) and records every call.
class RecordingRemap : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t oldInstanceID, uint32_t) override
    {
        // Recorded before the lookup, so null references, seen as 0, and IDs without a mapping are
        // in the list too.
        calls.push_back(oldInstanceID);
        auto found = mapping.find(oldInstanceID);
        return found != mapping.end() ? found->second : oldInstanceID;
    }
    std::map<int32_t, int32_t> mapping;
    std::vector<int32_t> calls;
};

// Runs one pass over the instance by its own runtime class. The functor is asked in either mode;
// writeBack decides whether its answers are stored in the script.
void Remap(ScriptingObjectPtr instance, RecordingRemap& functor, bool writeBack, uint32_t options = 0)
{
    ReferenceRemapTransfer transfer(options, &functor, writeBack);
    TransferScriptObject(transfer, instance, ScriptingObjectGetClass(instance), nullptr);
}

// A native asset with its managed wrapper, destroyed at the end of the scope or earlier through
// Destroy. The ID is kept separately so that it can still be read once the object is gone.
struct RemapAssetObject
{
    RemapAssetObject()
    {
        object = Object::CreateObjectOfType(SerializedTestAsset::GetClassTypeRecord(), 0, kMemBaseObject);
        id = object->GetInstanceID();
        wrapper = Ref<S::TestAsset>::FromObject(Scripting::GetOrCreateScriptingWrapper(object));
    }
    ~RemapAssetObject() { Destroy(); }
    void Destroy()
    {
        if (object != nullptr)
            Object::DestroyAndFree(object);
        // Makes a second call do nothing, which matters because the destructor calls Destroy again
        // after a test has done so itself.
        object = nullptr;
    }
    Object* object;
    int32_t id;
    Ref<S::TestAsset> wrapper;
};
} // namespace

TEST(ScriptRemap, ReferencesAreRemappedAndStoredBackWithWriteBack)
{
    RemapAssetObject from;
    RemapAssetObject to;
    for (bool writeBack : {false, true})
    {
        Ref<References> refs = NewScript<References>();
        refs->asset = from.wrapper;
        // Index 1 stays null, to show that an empty slot is still reported, as 0, and stays null
        // when stored back, since 0 has no mapping.
        refs->assets = NewTestArray<Ref<S::TestAsset>>(3);
        refs->assets->Data()[0] = from.wrapper;
        refs->assets->Data()[2] = from.wrapper;
        // A second reference to the same array, to prove below that elements are replaced in place
        // and not in a new array.
        ManagedArray<Ref<S::TestAsset>> array = refs->assets;
        RecordingRemap functor;
        functor.mapping[from.id] = to.id;
        Remap(refs.GetObject(), functor, writeBack);
        // Every reference, null ones as 0, in field and index order.
        EXPECT_EQ(functor.calls, (std::vector<int32_t>{from.id, from.id, 0, from.id})) << writeBack;
        const ScriptingObjectPtr expected = (writeBack ? to : from).wrapper.GetObject();
        EXPECT_EQ(refs->asset.GetObject(), expected) << writeBack;
        EXPECT_EQ(refs->assets.Get(), array.Get()) << "the array is kept";
        EXPECT_EQ(refs->assets->Data()[0].GetObject(), expected) << writeBack;
        EXPECT_FALSE(refs->assets->Data()[1]);
        EXPECT_EQ(refs->assets->Data()[2].GetObject(), expected) << writeBack;
    }
}

TEST(ScriptRemap, DestroyedObjectsBecomeNullEvenWithoutWriteBack)
{
    RemapAssetObject gone;
    Ref<References> refs = NewScript<References>();
    refs->asset = gone.wrapper;
    // The wrapper is still set in the field but its native object no longer exists. The functor is
    // therefore asked about 0 instead of the old ID.
    gone.Destroy();
    RecordingRemap functor;
    Remap(refs.GetObject(), functor, false);
    EXPECT_EQ(functor.calls, std::vector<int32_t>{0});
    EXPECT_FALSE(refs->asset);
}

// The functor is not needed for this: an array without elements gives it nothing to map. Only the
// field changes, from null to an array of length 0.
TEST(ScriptRemap, NullArraysBecomeEmptyOnlyWithWriteBack)
{
    for (bool writeBack : {false, true})
    {
        Ref<References> refs = NewScript<References>();
        RecordingRemap functor;
        Remap(refs.GetObject(), functor, writeBack);
        EXPECT_EQ(static_cast<bool>(refs->assets), writeBack);
        if (writeBack)
        {
            EXPECT_EQ(refs->assets->GetLength(), 0);
        }
    }
}

TEST(ScriptRemap, ListsHoldOnlyWhatCanReferenceObjects)
{
    struct Case
    {
        ScriptingClassPtr klass;
        size_t commands;
    };
    // Numbers only; a nested class of numbers adds nothing. A nested fixed buffer stays and does nothing.
    const Case cases[] = {{brenic::ClassOf<NumbersOnly>(), 0}, {brenic::ClassOf<Buffered>(), 2}};
    for (const Case& c : cases)
    {
        TransferCommandList list;
        ASSERT_TRUE(BuildCommandListOfClass(kCommandListKeyReferencesOnlyRemap, c.klass, list));
        EXPECT_EQ(list.commands.size(), c.commands) << ScriptingClassGetName(c.klass);
    }
    Ref<NumbersOnly> numbers = NewScript<NumbersOnly>();
    Ref<Buffered> buffered = NewScript<Buffered>();
    buffered->inner.buffer.FixedElementField = 5;
    RecordingRemap functor;
    Remap(numbers.GetObject(), functor, true);
    Remap(buffered.GetObject(), functor, true);
    EXPECT_TRUE(functor.calls.empty());
    // The part field was null and stays so. With no commands for the class, nothing creates an
    // instance for it, unlike the null node in a write.
    EXPECT_FALSE(numbers->part) << "not visited";
    EXPECT_EQ(buffered->inner.buffer.FixedElementField, 5);
}

// The two callbacks follow different switches. The one before runs unless the skip option is set,
// whatever writeBack says; the one after runs exactly when writeBack is on, even with the skip
// option.
TEST(ScriptRemap, CallbacksFollowTheOptionAndWriteBack)
{
    struct Case
    {
        uint32_t options;
        bool writeBack;
        int before;
        int after;
    };
    const Case cases[] = {
        {0, false, 1, 0},
        {0, true, 1, 1},
        {kSkipSerializationCallbacks, true, 0, 1},
        {kSkipSerializationCallbacks, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        Ref<AllRows> rows = NewScript<AllRows>();
        RecordingRemap functor;
        GetCallbackLog() = CallbackLog();
        Remap(rows.GetObject(), functor, c.writeBack, c.options);
        // The class's own callbacks; its null node field receives an instance only on the way.
        EXPECT_GE(GetCallbackLog().before, c.before) << c.options << c.writeBack;
        if (c.before == 0)
        {
            EXPECT_EQ(GetCallbackLog().before, 0);
        }
        // Only zero against non-zero is compared, because nested instances may add their own calls
        // to the log.
        EXPECT_EQ(GetCallbackLog().after != 0, c.after != 0) << c.options << c.writeBack;
    }
}

TEST(ScriptRemap, StylesHaveTheirNineReferencesVisitedInOrder)
{
    for (bool writeBack : {false, true})
    {
        Ref<Styles> styles = NewScript<Styles>();
        styles->style = Ref<S::GUIStyle>::FromObject(NewScriptInstance(brenic::ClassOf<S::GUIStyle>()));
        GUIStyle& style = *static_cast<GUIStyle*>(styles->style->m_Ptr);
        FillTestStyle(style, 1);
        styles->styles = NewTestArray<Ref<S::GUIStyle>>(2);
        // The same style object stands in the field and in the array, so it is visited twice in
        // one pass.
        styles->styles->Data()[0] = styles->style;
        RecordingRemap functor;
        // Backgrounds are 100 + state, the font 150.
        functor.mapping[103] = 12;
        functor.mapping[150] = 34;
        Remap(styles.GetObject(), functor, writeBack);

        std::vector<int32_t> single;
        // Eight backgrounds, 100 to 107, then the font: the nine IDs of one filled style, in
        // visiting order.
        for (int32_t i = 0; i < 8; ++i)
            single.push_back(100 + i);
        single.push_back(150);
        // The single style, the null one as a new style's nine zeros, then the array's elements in
        // order (the first is the same style, already remapped when written back).
        std::vector<int32_t> expected = single;
        expected.insert(expected.end(), 9, 0);
        std::vector<int32_t> first = single;
        if (writeBack)
        {
            // The first visit has already stored 12 and 34 in the shared style, so the second
            // visit reports those. Neither has a mapping, so both pass unchanged and the checks
            // below find them in place.
            first[3] = 12;
            first[8] = 34;
        }
        expected.insert(expected.end(), first.begin(), first.end());
        // The null element at index 1 is visited as a new style. That makes 36 calls in all, and
        // styleList adds none in either mode.
        expected.insert(expected.end(), 9, 0);
        EXPECT_EQ(functor.calls, expected) << writeBack;
        EXPECT_EQ(style.m_Focused.m_Background, writeBack ? 12 : 103) << writeBack;
        EXPECT_EQ(style.m_Font, writeBack ? 34 : 150) << writeBack;
        // References without a mapping and the name, which is no reference, must come through the
        // pass unchanged.
        EXPECT_EQ(style.m_Hover.m_Background, 101);
        EXPECT_EQ(style.m_Name, "style 1");
        // Null styles, single or element, hold new styles after any pass; a null list stays null
        // without write-back.
        ASSERT_TRUE(styles->unset) << writeBack;
        EXPECT_EQ(static_cast<GUIStyle*>(styles->unset->m_Ptr)->m_Font, 0);
        EXPECT_TRUE(styles->styles->Data()[1]) << writeBack;
        EXPECT_EQ(static_cast<bool>(styles->styleList), writeBack);
    }
}
