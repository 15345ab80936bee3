#include "Runtime/Mono/Scripting/ScriptingClass.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"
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
        calls.push_back(oldInstanceID);
        auto found = mapping.find(oldInstanceID);
        return found != mapping.end() ? found->second : oldInstanceID;
    }
    std::map<int32_t, int32_t> mapping;
    std::vector<int32_t> calls;
};

void Remap(ScriptingObjectPtr instance, RecordingRemap& functor, bool writeBack, uint32_t options = 0)
{
    ReferenceRemapTransfer transfer(options, &functor, writeBack);
    TransferScriptObject(transfer, instance, ScriptingObjectGetClass(instance), nullptr);
}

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
        refs->assets = NewTestArray<Ref<S::TestAsset>>(3);
        refs->assets->Data()[0] = from.wrapper;
        refs->assets->Data()[2] = from.wrapper;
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
    gone.Destroy();
    RecordingRemap functor;
    Remap(refs.GetObject(), functor, false);
    EXPECT_EQ(functor.calls, std::vector<int32_t>{0});
    EXPECT_FALSE(refs->asset);
}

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
    EXPECT_FALSE(numbers->part) << "not visited";
    EXPECT_EQ(buffered->inner.buffer.FixedElementField, 5);
}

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
        EXPECT_EQ(GetCallbackLog().after != 0, c.after != 0) << c.options << c.writeBack;
    }
}
