#include "Runtime/ScriptSerialization/Tests/ScriptSerializationTestSupport.h"

#include "Platform/Brenic/Runtime.h"
#include "Runtime/Mono/Scripting/ManagedCall.h"
#include "Runtime/Mono/Scripting/ScriptingClass.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/Scripting/ScriptingRuntimeServices.h"
#include "Runtime/Mono/ScriptingManager/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager/ScriptingManager.h"
#include "Runtime/ScriptSerialization/Commands/TransferCommandTables.h"
#include "Runtime/ScriptSerialization/Running/TransferScriptObject.h"
#include "Runtime/ScriptSerialization/Tests/ScriptSerializationTestClasses.h"
#include "Runtime/SceneGraph/Objects/ManagedObjectHandle.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"
#include "Runtime/Transfer/CacheIO/CacheWriterBase.h"
#include "Runtime/Transfer/Transfer/BlockReadTransfer.h"
#include "Runtime/Transfer/Transfer/BlockWriteTransfer.h"
#include "Runtime/Transfer/TypeTree/TypeTreeBuildTransfer.h"
#include "Runtime/Transfer/TypeTree/TypeTreeReadTransfer.h"

#include <cstdio>

void SetUpScriptSerializationEnvironment()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    brenic::Initialize();
    SetScriptingHandleHooks(MakeBrenicScriptingHandleHooks());
    Scripting::OverrideFatalScriptExceptions(false);
    RegisterStaticClasses();
    GetTypeRegistry().AssignRuntimeTypeIndices();

    static ScriptingManager manager(kMemManager);
    const ScriptingImagePtr images[] = {&kSerializationEngineImage, &kSerializationTestImage};
    SetScriptingManager(&manager);
    manager.SetAssemblyImages(images, 2);
    manager.FillCommonClasses();
    manager.BuildEngineTypeTables();
    FillCoreScriptingClasses();
    InitializeTransferCommandTables();
    InstallScriptLayerTransfers();
}

ScriptingObjectPtr NewScriptInstance(ScriptingClassPtr klass)
{
    ScriptingObjectPtr object = ScriptingObjectNew(klass);
    ScriptingObjectRunDefaultConstructor(object, nullptr);
    return object;
}

dynamic_array<uint8_t> WriteScript(ScriptingObjectPtr instance, uint32_t options, MonoScriptCache* cache)
{
    dynamic_array<uint8_t> bytes(kMemSerialization);
    MemoryCacheWriter cacher(bytes);
    BlockWriteTransfer transfer(options);
    transfer.SetCacheWriter(cacher);
    TransferScriptObject(transfer, instance, ScriptingObjectGetClass(instance), cache);
    transfer.CompleteWriting();
    return bytes;
}

namespace
{
template <bool kSwap>
bool ReadWith(const dynamic_array<uint8_t>& bytes, ScriptingObjectPtr instance, uint32_t options,
              MonoScriptCache* cache)
{
    dynamic_array<uint8_t> copy(bytes);
    MemoryCacheReader cacher(copy);
    BlockReadTransfer<kSwap> transfer(options);
    transfer.SetCacheReader(cacher, 0, copy.size());
    TransferScriptObject(transfer, instance, ScriptingObjectGetClass(instance), cache);
    const bool failed = transfer.HasError();
    transfer.EndReading();
    return failed;
}
} // namespace

bool ReadScript(const dynamic_array<uint8_t>& bytes, ScriptingObjectPtr instance, bool swapped, uint32_t options,
                MonoScriptCache* cache)
{
    return swapped ? ReadWith<true>(bytes, instance, options, cache) : ReadWith<false>(bytes, instance, options, cache);
}

void BuildScriptTypeTree(ScriptingObjectPtr instance, TypeTree& tree)
{
    tree.Reset();
    ScriptingClassPtr klass = ScriptingObjectGetClass(instance);
    TypeTreeBuildTransfer transfer(tree, 0);
    transfer.BeginTransfer("Base", ScriptingClassGetName(klass), nullptr, 0);
    TransferScriptObject(transfer, instance, klass, nullptr);
    transfer.EndTransfer();
}

bool ReadScriptByTree(const TypeTree& stored, const dynamic_array<uint8_t>& bytes, ScriptingObjectPtr instance,
                      uint32_t options, MonoScriptCache* cache)
{
    dynamic_array<uint8_t> copy(bytes);
    MemoryCacheReader cacher(copy);
    TypeTreeReadTransfer transfer;
    transfer.Init(stored.Root(), cacher, 0, copy.size(), options, kMemTempAlloc);
    ConversionFunction conversion;
    if (transfer.BeginTransfer("Base", "Base", &conversion, true) != 0)
    {
        TransferScriptObject(transfer, instance, ScriptingObjectGetClass(instance), cache);
        transfer.EndTransfer();
    }
    const bool failed = transfer.HasError();
    transfer.EndReading();
    return failed;
}

ByteFixture& ByteFixture::Raw(const void* data, size_t size)
{
    const size_t at = m_Bytes.size();
    m_Bytes.resize_initialized(at + size, 0);
    if (size != 0)
        std::memcpy(m_Bytes.data() + at, data, size);
    return *this;
}

ByteFixture& ByteFixture::Align()
{
    while (m_Bytes.size() % 4 != 0)
        m_Bytes.push_back(0);
    return *this;
}

ByteFixture& ByteFixture::String(const std::string& text)
{
    Int(static_cast<int32_t>(text.size()));
    Raw(text.data(), text.size());
    return Align();
}

std::string HexOf(const dynamic_array<uint8_t>& bytes)
{
    std::string text;
    char digits[4];
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        std::snprintf(digits, sizeof digits, i % 4 == 3 ? "%02x " : "%02x", bytes[i]);
        text += digits;
    }
    return text;
}

ScriptingClassPtr FuzzedScriptClass(int index)
{
    using namespace SerializationTests;
    const ScriptingClassPtr classes[kFuzzedScriptClassCount] = {
        brenic::ClassOf<AllRows>(), brenic::ClassOf<Arrays>(),   brenic::ClassOf<Scalars>(),
        brenic::ClassOf<Wrapped>(), brenic::ClassOf<References>(), brenic::ClassOf<Buffered>(),
        brenic::ClassOf<TwoBools>(), brenic::ClassOf<CycleScript>()};
    return classes[index % kFuzzedScriptClassCount];
}

namespace
{
template <typename E>
ManagedArray<E> SeedArray(int32_t length)
{
    return ManagedArray<E>::FromObject(
        reinterpret_cast<ScriptingObjectPtr>(ScriptingArrayNew(brenic::ClassOf<E>(), sizeof(E), length)));
}

ManagedString SeedText(const char* text)
{
    return ManagedString::FromObject(reinterpret_cast<ScriptingObjectPtr>(ScriptingStringNew(text)));
}
} // namespace

void FillFuzzSeedInstance(ScriptingObjectPtr instance)
{
    using namespace SerializationTests;
    ScriptingClassPtr klass = ScriptingObjectGetClass(instance);
    if (klass == brenic::ClassOf<AllRows>())
    {
        brenic::Ref<AllRows> s = brenic::Ref<AllRows>::FromObject(instance);
        s->text = SeedText("seed");
        s->ints = SeedArray<int32_t>(3);
        s->points = SeedArray<SerializationStandIn::Vector3>(2);
        s->texts = SeedArray<ManagedString>(2);
        s->texts->Data()[0] = SeedText("a");
        s->curves = SeedArray<brenic::Ref<SerializationStandIn::AnimationCurve>>(1);
        s->intList = brenic::Ref<System::Collections::Generic::List<int32_t>>::FromObject(
            NewScriptInstance(brenic::ClassOf<System::Collections::Generic::List<int32_t>>()));
        s->intList->Add(5);
        s->nodes = SeedArray<brenic::Ref<Node>>(2);
        s->pairs = SeedArray<Pair>(2);
    }
    else if (klass == brenic::ClassOf<Arrays>())
    {
        brenic::Ref<Arrays> s = brenic::Ref<Arrays>::FromObject(instance);
        s->ints = SeedArray<int32_t>(4);
        s->shorts = SeedArray<int16_t>(3);
        s->chars = SeedArray<char16_t>(2);
    }
    else if (klass == brenic::ClassOf<Scalars>())
    {
        brenic::Ref<Scalars>::FromObject(instance)->text = SeedText("text");
    }
    else if (klass == brenic::ClassOf<References>())
    {
        brenic::Ref<References>::FromObject(instance)->assets = SeedArray<brenic::Ref<SerializationStandIn::TestAsset>>(2);
    }
}
