/*
 * Brings up the scripting runtime once, then lets tests push script instances through the
 * serializer and compare the results. Writing, reading, building a type tree and reading by a tree
 * all end in TransferScriptObject; only the transfer object handed to it differs. Expected bytes
 * are built by hand with ByteFixture and AppendStyle, apart from the transfer code they check. The
 * fuzzing helpers choose a script class by index and fill an instance with small non-empty data.
 * Everything that touches a managed class needs SetUpScriptSerializationEnvironment to have run.
 */
#include "Runtime/ScriptSerialization/Tests/ScriptSerializationTestSupport.h"

#include "Platform/Brenic/Runtime.h"
#include "Runtime/Core/Modules/IIMGUI.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Mono/Scripting/ManagedCall.h"
#include "Runtime/Mono/Scripting/ScriptingClass.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/Scripting/ScriptingRuntimeServices.h"
#include "Runtime/Mono/ScriptingManager/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager/ScriptingManager.h"
#include "Runtime/PlayerLoop/IMGUI/GUIStyle.h"
#include "Runtime/SceneGraph/Objects/ManagedObjectHandle.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"
#include "Runtime/ScriptSerialization/Commands/TransferCommandTables.h"
#include "Runtime/ScriptSerialization/Running/TransferScriptObject.h"
#include "Runtime/ScriptSerialization/Tests/ScriptSerializationTestClasses.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"
#include "Runtime/Transfer/CacheIO/CacheWriterBase.h"
#include "Runtime/Transfer/Transfer/BlockReadTransfer.h"
#include "Runtime/Transfer/Transfer/BlockWriteTransfer.h"
#include "Runtime/Transfer/TypeTree/TypeTreeBuildTransfer.h"
#include "Runtime/Transfer/TypeTree/TypeTreeReadTransfer.h"

#include <cstdio>

namespace
{
// The immediate-mode GUI module as scripting sees it: it reports the stand-in style class.
class StandInIMGUI : public IIMGUI
{
public:
    void* GetGUIStyleClass() override { return brenic::ClassOf<SerializationStandIn::GUIStyle>(); }
    bool CallOnGUI(int32_t, void*, int32_t, int32_t, void*, void*, int32_t) override { return false; }
    void AddGUIBehaviour(void*) override {}
    int32_t GetGUITargetDisplays(void*) override { return 1; }
};
// Has static storage because its address is handed to SetIIMGUI and must stay valid after setup
// returns.
StandInIMGUI s_IMGUI;
} // namespace

IIMGUI& GetStandInIMGUI()
{
    return s_IMGUI;
}

void SetUpScriptSerializationEnvironment()
{
    static bool done = false;
    if (done)
        return;
    // Set before the work starts, so a call that came back in during setup would return at once
    // instead of starting over.
    done = true;
    brenic::Initialize();
    SetScriptingHandleHooks(MakeBrenicScriptingHandleHooks());
    Scripting::OverrideFatalScriptExceptions(false);
    RegisterStaticClasses();
    // Indices can cover only the types known by now, so every class has to be registered before
    // this call.
    GetTypeRegistry().AssignRuntimeTypeIndices();

    // Static because SetScriptingManager receives its address, which must outlive this function.
    // As a local static it is also built here, after the runtime is up, and not at program start.
    static ScriptingManager manager(kMemManager);
    const ScriptingImagePtr images[] = {&kSerializationEngineImage, &kSerializationTestImage};
    SetScriptingManager(&manager);
    // The images go in before the class tables are filled, since those steps look for classes in
    // them. Both images are needed: one has the engine types, the other the test scripts.
    manager.SetAssemblyImages(images, 2);
    manager.FillCommonClasses();
    manager.BuildEngineTypeTables();
    FillCoreScriptingClasses();
    SetIIMGUI(&s_IMGUI);
    InitializeTransferCommandTables();
    InstallScriptLayerTransfers();
}

ScriptingObjectPtr NewScriptInstance(ScriptingClassPtr klass)
{
    ScriptingObjectPtr object = ScriptingObjectNew(klass);
    // Allocation alone does not run the constructor. Without this step a GUIStyle wrapper, for
    // example, would have no engine value in m_Ptr.
    ScriptingObjectRunDefaultConstructor(object, nullptr);
    return object;
}

// Serializes the instance by its run-time class, so a DerivedScript is written as such whatever
// type the caller holds it by.
dynamic_array<uint8_t> WriteScript(ScriptingObjectPtr instance, uint32_t options, MonoScriptCache* cache)
{
    dynamic_array<uint8_t> bytes(kMemSerialization);
    MemoryCacheWriter cacher(bytes);
    BlockWriteTransfer transfer(options);
    transfer.SetCacheWriter(cacher);
    TransferScriptObject(transfer, instance, ScriptingObjectGetClass(instance), cache);
    // Finishes the output while the writer is still alive; bytes must not be used before this.
    transfer.CompleteWriting();
    return bytes;
}

namespace
{
// Byte order is a template argument of the transfer, so each order is a separate instantiation and
// ReadScript picks one at run time.
template <bool kSwap>
bool ReadWith(const dynamic_array<uint8_t>& bytes, ScriptingObjectPtr instance, uint32_t options,
              MonoScriptCache* cache)
{
    // Reading works on a copy, so the caller's bytes stay as they were and can be read again, for
    // instance into a second instance.
    dynamic_array<uint8_t> copy(bytes);
    MemoryCacheReader cacher(copy);
    BlockReadTransfer<kSwap> transfer(options);
    transfer.SetCacheReader(cacher, 0, copy.size());
    TransferScriptObject(transfer, instance, ScriptingObjectGetClass(instance), cache);
    // Taken before EndReading closes the transfer, so the result describes the read itself.
    const bool failed = transfer.HasError();
    transfer.EndReading();
    return failed;
}
} // namespace

// Returns true when the read failed, not when it worked. With swapped set, bytes are taken as
// being in the opposite byte order. The instance is filled in place and may be partly changed
// after a failure.
bool ReadScript(const dynamic_array<uint8_t>& bytes, ScriptingObjectPtr instance, bool swapped, uint32_t options,
                MonoScriptCache* cache)
{
    return swapped ? ReadWith<true>(bytes, instance, options, cache) : ReadWith<false>(bytes, instance, options, cache);
}

void BuildScriptTypeTree(ScriptingObjectPtr instance, TypeTree& tree)
{
    // Drops what the tree held, so one tree can be used for several scripts in turn.
    tree.Reset();
    ScriptingClassPtr klass = ScriptingObjectGetClass(instance);
    TypeTreeBuildTransfer transfer(tree, 0);
    // The script's fields become children of this root, so the transfer must run between
    // BeginTransfer and EndTransfer. ReadScriptByTree opens the root by the same name, "Base".
    transfer.BeginTransfer("Base", ScriptingClassGetName(klass), nullptr, 0);
    TransferScriptObject(transfer, instance, klass, nullptr);
    transfer.EndTransfer();
}

// Reads bytes by the layout in stored, which may come from a different class than the instance
// has; that is how a changed set of fields can be tested. As in ReadScript, true means failure.
bool ReadScriptByTree(const TypeTree& stored, const dynamic_array<uint8_t>& bytes, ScriptingObjectPtr instance,
                      uint32_t options, MonoScriptCache* cache)
{
    dynamic_array<uint8_t> copy(bytes);
    MemoryCacheReader cacher(copy);
    TypeTreeReadTransfer transfer;
    transfer.Init(stored.Root(), cacher, 0, copy.size(), options, kMemTempAlloc);
    ConversionFunction conversion;
    // A zero result means the root was not entered: the instance is left alone, and EndTransfer is
    // skipped because nothing was begun. Whether that counts as a failure is up to HasError below.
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
    // The old size is where the new bytes go. Adding 3 bytes to a fixture of 4 copies them to
    // offsets 4 to 6 and leaves a size of 7.
    const size_t at = m_Bytes.size();
    m_Bytes.resize_initialized(at + size, 0);
    // memcpy must not be given a null pointer even for zero bytes, and an empty source may have
    // one.
    if (size != 0)
        std::memcpy(m_Bytes.data() + at, data, size);
    return *this;
}

ByteFixture& ByteFixture::Align()
{
    // Counts from the start of the fixture, not from the last value added: 9 bytes grow to 12, and
    // 12 stay 12.
    while (m_Bytes.size() % 4 != 0)
        m_Bytes.push_back(0);
    return *this;
}

// Writes the length, the characters without a terminator, then zero padding. From an aligned start
// "abcde" gives 4 + 5 + 3 = 12 bytes. The length counts bytes, so a character stored in two bytes
// counts twice, and the padding is not included.
ByteFixture& ByteFixture::String(const std::string& text)
{
    Int(static_cast<int32_t>(text.size()));
    Raw(text.data(), text.size());
    return Align();
}

std::string HexOf(const dynamic_array<uint8_t>& bytes)
{
    std::string text;
    // Exactly enough for two hex digits, the space after a fourth byte and the terminator.
    char digits[4];
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        // Groups the output by four bytes: 1, 2, 3, 4, 5 gives "01020304 05". A length that is a
        // multiple of four ends in a space, which an expected string has to include.
        std::snprintf(digits, sizeof digits, i % 4 == 3 ? "%02x " : "%02x", bytes[i]);
        text += digits;
    }
    return text;
}

ScriptingClassPtr FuzzedScriptClass(int index)
{
    using namespace SerializationTests;
    const ScriptingClassPtr classes[kFuzzedScriptClassCount] = {
        brenic::ClassOf<AllRows>(),  brenic::ClassOf<Arrays>(),      brenic::ClassOf<Scalars>(),
        brenic::ClassOf<Wrapped>(),  brenic::ClassOf<References>(),  brenic::ClassOf<Buffered>(),
        brenic::ClassOf<TwoBools>(), brenic::ClassOf<CycleScript>(), brenic::ClassOf<Styles>()};
    // The remainder wraps a large index back into the list; index must not be negative, since the
    // remainder would be too. Reordering the list changes which class a given index stands for,
    // and the count constant must match the entries.
    return classes[index % kFuzzedScriptClassCount];
}

namespace
{
// The element size is passed next to the class and must agree with it. For reference types E is
// the Ref, so sizeof gives the size of the handle and not of the object.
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

// Gives fuzzing a start with non-empty arrays and strings, so that there are lengths and contents
// to vary. The class must match exactly, and classes without a branch, such as Wrapped and
// Buffered, keep what their constructor set.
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
        // Only the first slot gets a string; the second stays null, so both cases are in one
        // array.
        s->texts->Data()[0] = SeedText("a");
        s->curves = SeedArray<brenic::Ref<SerializationStandIn::AnimationCurve>>(1);
        // The list has to be constructed before Add can be called on it, unlike the arrays, which
        // are ready once allocated.
        s->intList = brenic::Ref<System::Collections::Generic::List<int32_t>>::FromObject(
            NewScriptInstance(brenic::ClassOf<System::Collections::Generic::List<int32_t>>()));
        s->intList->Add(5);
        // Two null nodes, in contrast to the two zeroed Pair values on the next line.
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
    else if (klass == brenic::ClassOf<Styles>())
    {
        brenic::Ref<Styles> s = brenic::Ref<Styles>::FromObject(instance);
        s->style = brenic::Ref<SerializationStandIn::GUIStyle>::FromObject(
            NewScriptInstance(brenic::ClassOf<SerializationStandIn::GUIStyle>()));
        // The cast relies on the constructor run by NewScriptInstance, which stored an engine
        // GUIStyle in m_Ptr. The global name GUIStyle is that engine type, not the wrapper.
        FillTestStyle(*static_cast<GUIStyle*>(s->style->m_Ptr), 2);
        // Both slots stay null, so the seed has one filled style and two empty ones.
        s->styles = SeedArray<brenic::Ref<SerializationStandIn::GUIStyle>>(2);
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

// Gives the fields values that mostly differ from one another, so that swapped or skipped fields
// show up in a comparison. Fields such as m_FontStyle and m_Alignment are the same for every seed;
// two seeds differ in the name, among others.
void FillTestStyle(GUIStyle& style, int32_t seed)
{
    const float f = static_cast<float>(seed);
    style.m_Name = ("style " + std::to_string(seed)).c_str();
    for (int i = 0; i < GUIStyle::kStateCount; ++i)
    {
        // Seed 2 gives backgrounds 200, 201 and so on, and font 250, so references within a style
        // and between small seeds do not collide.
        style.GetState(i).m_Background = seed * 100 + i;
        style.GetState(i).m_TextColor = ColorRGBA(f + i, 0.5f, 0.25f * i, 1.0f - 0.125f * i);
    }
    // Each side follows its own formula: seed 2 with i = 3 gives 5, -3, 30 and 6, so two swapped
    // sides are noticed.
    for (int i = 0; i < GUIStyle::kRectOffsetCount; ++i)
        style.GetRectOffset(i) = RectOffset{seed + i, -i, 10 * i, seed * i};
    style.m_Font = seed * 100 + 50;
    style.m_FontSize = seed + 11;
    style.m_FontStyle = 2;
    style.m_Alignment = 4;
    // The two flags of each neighbouring pair, here and in the stretch fields, are opposite, so
    // swapping them changes the bytes.
    style.m_WordWrap = true;
    style.m_RichText = false;
    style.m_TextClipping = 1;
    style.m_ImagePosition = 3;
    style.m_ContentOffset = Vector2f(f, -f);
    // The one field set here that is not part of the stored form: AppendStyle does not write it
    // and StoredStyleDifference does not compare it.
    style.m_ClipOffset = Vector2f(99.0f, 98.0f);
    style.m_FixedWidth = 120.5f;
    style.m_FixedHeight = f * 2.0f;
    style.m_StretchWidth = false;
    style.m_StretchHeight = true;
}

// Spells out the stored form of a style by hand, and the order of the calls is the format. It must
// change together with the engine's own transfer of GUIStyle, or byte comparisons fail.
ByteFixture& AppendStyle(ByteFixture& bytes, const GUIStyle& style)
{
    bytes.String(style.m_Name.c_str()).Align();
    const GUIStyle& states = style;
    for (int i = 0; i < GUIStyle::kStateCount; ++i)
    {
        const ColorRGBA& c = states.GetState(i).m_TextColor;
        bytes.Reference(states.GetState(i).m_Background).Float(c.r).Float(c.g).Float(c.b).Float(c.a);
    }
    for (int i = 0; i < GUIStyle::kRectOffsetCount; ++i)
    {
        const RectOffset& o = states.GetRectOffset(i);
        bytes.Int(o.m_Left).Int(o.m_Right).Int(o.m_Top).Int(o.m_Bottom);
    }
    bytes.Reference(style.m_Font).Int(style.m_FontSize).Int(style.m_FontStyle).Int(style.m_Alignment);
    // Flags take one byte each and are padded only after the second: 1 + 1 + 2 = 4 bytes.
    bytes.Byte(style.m_WordWrap).Byte(style.m_RichText).Align();
    bytes.Int(style.m_TextClipping).Int(style.m_ImagePosition);
    bytes.Float(style.m_ContentOffset.x)
        .Float(style.m_ContentOffset.y)
        .Float(style.m_FixedWidth)
        .Float(style.m_FixedHeight);
    return bytes.Byte(style.m_StretchWidth).Byte(style.m_StretchHeight).Align();
}

// Returns the first stored field that differs, in stored order, such as "state 1" or "m_Font", and
// an empty string when none does. Later differences are not reported.
std::string StoredStyleDifference(const GUIStyle& a, const GUIStyle& b)
{
    const GUIStyle& x = a;
    const GUIStyle& y = b;
    if (x.m_Name != y.m_Name)
        return "m_Name";
    for (int i = 0; i < GUIStyle::kStateCount; ++i)
    {
        const GUIStyleState& s = x.GetState(i);
        const GUIStyleState& t = y.GetState(i);
        // Channels are compared exactly, with no tolerance. A NaN is unequal to itself, so a style
        // with a NaN channel differs even from its own copy.
        if (s.m_Background != t.m_Background || s.m_TextColor.r != t.m_TextColor.r ||
            s.m_TextColor.g != t.m_TextColor.g || s.m_TextColor.b != t.m_TextColor.b ||
            s.m_TextColor.a != t.m_TextColor.a)
            return "state " + std::to_string(i);
    }
    for (int i = 0; i < GUIStyle::kRectOffsetCount; ++i)
    {
        const RectOffset& o = x.GetRectOffset(i);
        const RectOffset& p = y.GetRectOffset(i);
        if (o.m_Left != p.m_Left || o.m_Right != p.m_Right || o.m_Top != p.m_Top || o.m_Bottom != p.m_Bottom)
            return "offset " + std::to_string(i);
    }
    // All comparisons are made while the table is built; the loop below only looks for the first
    // that failed. A new stored field needs a row here, or a difference in it goes unnoticed.
    const struct
    {
        const char* name;
        bool same;
    } fields[] = {
        {"m_Font", x.m_Font == y.m_Font},
        {"m_FontSize", x.m_FontSize == y.m_FontSize},
        {"m_FontStyle", x.m_FontStyle == y.m_FontStyle},
        {"m_Alignment", x.m_Alignment == y.m_Alignment},
        {"m_WordWrap", x.m_WordWrap == y.m_WordWrap},
        {"m_RichText", x.m_RichText == y.m_RichText},
        {"m_TextClipping", x.m_TextClipping == y.m_TextClipping},
        {"m_ImagePosition", x.m_ImagePosition == y.m_ImagePosition},
        {"m_ContentOffset", x.m_ContentOffset == y.m_ContentOffset},
        {"m_FixedWidth", x.m_FixedWidth == y.m_FixedWidth},
        {"m_FixedHeight", x.m_FixedHeight == y.m_FixedHeight},
        {"m_StretchWidth", x.m_StretchWidth == y.m_StretchWidth},
        {"m_StretchHeight", x.m_StretchHeight == y.m_StretchHeight},
    };
    for (const auto& field : fields)
    {
        if (!field.same)
            return field.name;
    }
    return "";
}
