/*
 * Checks how attributes are found along a script class's chain of bases, how the array, redirect
 * and delegate helpers treat ordinary and bad input, and whether the classes of two images have
 * described layouts. The attribute cases run on small script classes shared by several tests.
 * Where a call must fail, RaisedClass runs it and yields the class of the raised exception, which
 * is compared with the expected class record.
 */
#include "Managed/PlimoEngine/Core/AttributeHelperEngine.h"
#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Managed/PlimoEngine/Core/ScriptingAttributes.h"
#include "Managed/PlimoEngine/Core/SmallUtilities.h"
#include "Managed/PlimoEngine/Tests/TestScripts.h"
#include "Managed/PlimoEngine/Tests/TestSupport.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/ClassLibrary/Threading.h"
#include "Platform/Brenic/Testing/ClassLayoutCheck.h"

#include <gtest/gtest.h>

#include <vector>

using namespace PlimoEngineTests;
using namespace PlimoEngineTesting;
using brenic::ClassOf;
using brenic::Ref;
using brenic::TypeObjectOf;
using PlimoEngine::AttributeHelperEngine;

namespace
{
// Turns a type array into class records so that a whole result can be compared with one vector. A
// null slot becomes a null entry, but a null array becomes an empty vector, just as an empty array
// does.
std::vector<brenic::ClassRecord*> Classes(Ref<brenic::Array<Ref<System::Type>>> types)
{
    std::vector<brenic::ClassRecord*> classes;
    for (int32_t i = 0; types && i < types->GetLength(); ++i)
        classes.push_back(types->Data()[i] ? types->Data()[i]->GetRecord() : nullptr);
    return classes;
}
} // namespace

TEST(PlimoEngineAttributes, RequiredComponentsKeepTheShortcutOnlyRightBelowMonoBehaviour)
{
    const struct
    {
        Ref<System::Type> type;
        // Order, repeats and nulls all count. Walker expects three entries of which two are null,
        // Deep expects one, and DeepOnPair expects four with Rigid and Collider listed twice, so
        // duplicates are not merged.
        std::vector<brenic::ClassRecord*> expected;
    } cases[] = {
        // One attribute naming one class, right below MonoBehaviour: all three slots, nulls included.
        {TypeObjectOf<Walker>(), {ClassOf<Rigid>(), nullptr, nullptr}},
        // The same two levels below: the named class only.
        {TypeObjectOf<Deep>(), {ClassOf<Rigid>()}},
        // Own attributes first, then the base's, nulls left out.
        {TypeObjectOf<DeepOnPair>(),
         {ClassOf<Collider>(), ClassOf<Rigid>(), ClassOf<Rigid>(), ClassOf<Collider>()}},
        {TypeObjectOf<DeepPair>(), {ClassOf<Rigid>(), ClassOf<Collider>(), nullptr}},
    };
    for (const auto& c : cases)
    {
        // Every case fails on the same line, so the class name in the trace tells which one it
        // was.
        SCOPED_TRACE(c.type->GetRecord()->name);
        EXPECT_EQ(Classes(AttributeHelperEngine::GetRequiredComponents(c.type)), c.expected);
    }
    // Tests the reference itself, because Classes would show a null array and an empty one alike.
    // A type without requirements gives null, and so does a null type.
    EXPECT_FALSE(AttributeHelperEngine::GetRequiredComponents(TypeObjectOf<DeepBase>()));
    EXPECT_FALSE(AttributeHelperEngine::GetRequiredComponents(TypeObjectOf<PlimoEngine::MonoBehaviour>()));
    EXPECT_FALSE(AttributeHelperEngine::GetRequiredComponents(nullptr));
}

TEST(PlimoEngineAttributes, SingleComponentEditModeAndExecutionOrderFollowTheWalk)
{
    EXPECT_EQ(AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(TypeObjectOf<SingleLeaf>()),
              TypeObjectOf<SingleBase>())
        << "the most basic carrier, not the most derived";
    // The middle class gives the same answer as the leaf, so the search goes on to the base
    // whichever class it starts from.
    EXPECT_EQ(AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(TypeObjectOf<SingleMid>()),
              TypeObjectOf<SingleBase>());
    EXPECT_FALSE(AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(TypeObjectOf<Walker>()));
    EXPECT_FALSE(AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(nullptr));

    // The child and the base both count, so the mark is found through inheritance as well.
    EXPECT_TRUE(AttributeHelperEngine::CheckIsEditorScript(TypeObjectOf<EditorChild>()));
    EXPECT_TRUE(AttributeHelperEngine::CheckIsEditorScript(TypeObjectOf<EditorBase>()));
    EXPECT_FALSE(AttributeHelperEngine::CheckIsEditorScript(TypeObjectOf<Walker>()));

    EXPECT_EQ(AttributeHelperEngine::GetDefaultExecutionOrderFor(TypeObjectOf<Ordered>()), -50);
    EXPECT_EQ(AttributeHelperEngine::GetDefaultExecutionOrderFor(TypeObjectOf<OrderedChild>()), -50)
        << "inherited";
    // Without the attribute the order is 0, which a caller cannot tell from an explicit order of
    // 0.
    EXPECT_EQ(AttributeHelperEngine::GetDefaultExecutionOrderFor(TypeObjectOf<Walker>()), 0);
    // A null type raises here, whereas the lookups for required components and for single
    // inclusion accept it and return null.
    EXPECT_EQ(RaisedClass([] { AttributeHelperEngine::GetDefaultExecutionOrderFor(nullptr); }),
              ClassOf<System::NullReferenceException>());
    EXPECT_FALSE(
        AttributeHelperEngine::FindAttributeOfType<PlimoEngine::RunInEditMode>(TypeObjectOf<Walker>()));
}

TEST(PlimoEngineAttributes, AttributeConstructorsFillTheirDefaults)
{
    Ref<PlimoEngine::ContextMenu> menu = brenic::New<PlimoEngine::ContextMenu>();
    // The constructor is called by name after New, and the fields it fills are read only
    // afterwards.
    menu->CtorPath(Text("Tools/Reset"));
    EXPECT_EQ(Utf8(menu->itemPath), "Tools/Reset");
    EXPECT_FALSE(menu->isValidation);
    EXPECT_EQ(menu->menuPriority, 1000000);
    Ref<PlimoEngine::Scripting::TypeRelocatedAttribute> relocated =
        brenic::New<PlimoEngine::Scripting::TypeRelocatedAttribute>();
    relocated->CtorNamespace(Text("Old.Place"));
    EXPECT_FALSE(relocated->isInDifferentAssembly);
    Ref<PlimoEngine::RequiredComponent> required = brenic::New<PlimoEngine::RequiredComponent>();
    // One type fills the first slot and leaves the other two null, the same shape that the Walker
    // case expects from GetRequiredComponents.
    required->CtorType(TypeObjectOf<Rigid>());
    EXPECT_EQ(required->type0, TypeObjectOf<Rigid>());
    EXPECT_FALSE(required->type1);
    EXPECT_FALSE(required->type2);
}

TEST(PlimoEngineUtilities, CastArrayKeepsNullsAndRaisesOnAStranger)
{
    // The two casts part ways on a null array: CastArray passes the null on, while
    // CastArrayChecked raises.
    EXPECT_FALSE(PlimoEngine::Resources::CastArray<Rigid>(nullptr));
    EXPECT_EQ(RaisedClass([] { PlimoEngine::Resources::CastArrayChecked<Rigid>(nullptr); }),
              ClassOf<System::NullReferenceException>());
    // Slots 0 and 2 get an object and slot 1 stays null, so one cast covers both kinds of element.
    Ref<brenic::Array<Ref<PlimoEngine::Object>>> objects = brenic::NewArrayOf<Ref<PlimoEngine::Object>>(3);
    objects->Data()[0] = brenic::New<Rigid>();
    objects->Data()[2] = brenic::New<Rigid>();
    Ref<brenic::Array<Ref<Rigid>>> rigid =
        PlimoEngine::Resources::CastArray<Rigid>(Ref<System::Array>(objects.Get()));
    ASSERT_EQ(rigid->GetLength(), 3);
    // The result is a real array of Rigid, not the Object array under another type, while its
    // elements are the same objects as in the source.
    EXPECT_EQ(rigid->GetClass()->elementClass, ClassOf<Rigid>());
    EXPECT_EQ(rigid->Data()[0], objects->Data()[0]);
    EXPECT_FALSE(rigid->Data()[1]);
    // Fills the slot that was null with an object of another class. The same array that was cast a
    // moment ago must now raise.
    objects->Data()[1] = brenic::New<Collider>();
    EXPECT_EQ(
        RaisedClass([&] { PlimoEngine::Resources::CastArray<Rigid>(Ref<System::Array>(objects.Get())); }),
        ClassOf<System::InvalidCastException>());
}

TEST(PlimoEngineUtilities, RedirectsResolveAgainstTheRequest)
{
    using PlimoEngineInternal::WebRequestUtils;
    const struct
    {
        // A redirect with a leading slash replaces path and query, so x=1 disappears. A relative
        // one replaces the last segment: c/d against /a/b gives /a/c/d, with port 8443 kept. The
        // step up in ../up leads from /a/ to the root, giving /up, and a full address replaces
        // everything.
        const char* base;
        const char* redirect;
        const char* expected;
    } cases[] = {
        {"http://example.com/a/b?x=1", "/next/page?y=2", "http://example.com/next/page?y=2"},
        {"https://example.com:8443/a/b", "c/d", "https://example.com:8443/a/c/d"},
        {"http://example.com/a/b", "https://other.org/x", "https://other.org/x"},
        {"http://example.com/a/b", "../up", "http://example.com/up"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.redirect);
        EXPECT_EQ(Utf8(WebRequestUtils::RedirectTo(Text(c.base), Text(c.redirect))), c.expected);
    }
    // An empty redirect does not mean the same address again; it raises, and with a different
    // exception than a null one.
    EXPECT_EQ(RaisedClass([] { WebRequestUtils::RedirectTo(Text("http://a/"), Text("")); }),
              ClassOf<System::IndexOutOfRangeException>());
    EXPECT_EQ(RaisedClass([] { WebRequestUtils::RedirectTo(Text("http://a/"), nullptr); }),
              ClassOf<System::NullReferenceException>());
    // hostPattern is a static read directly here, so the class has to be initialized first.
    brenic::EnsureClassInitialized(ClassOf<WebRequestUtils>());
    EXPECT_TRUE(WebRequestUtils::hostPattern->IsMatch(Text("http://example.com/a")));
}

TEST(PlimoEngineUtilities, DelegatesFromMethodsAndTheObjectStack)
{
    Ref<Walker> walker = brenic::New<Walker>();
    Ref<System::Reflection::MethodInfo> say = TypeObjectOf<Walker>()->GetMethod(Text("Say"), 0);
    // Binds the method to walker, so Invoke needs only the text. The result is typed as the base
    // Delegate, hence the cast before the call.
    Ref<System::Delegate> bound =
        PlimoEngineInternal::DelegateUtility::CreateDelegate(say, TypeObjectOf<WordsCallback>(), walker);
    EXPECT_EQ(Utf8(static_cast<WordsCallback*>(bound.Get())->Invoke(Text("again"))), "again");
    EXPECT_EQ(RaisedClass(
                  [&]
                  {
                      // Same method and same target, but a delegate type whose signature does not
                      // fit Say, so creation itself must fail rather than a later call.
                      PlimoEngineInternal::DelegateUtility::CreateDelegate(
                          say, TypeObjectOf<System::Threading::SendOrPostCallback>(), walker);
                  }),
              ClassOf<System::ArgumentException>());
    Ref<PlimoEngineInternal::ObjectStack> stack = brenic::New<PlimoEngineInternal::ObjectStack>();
    // A new stack already has 16 slots in its backing array.
    EXPECT_EQ(stack->_array->GetLength(), 16);
}

TEST(PlimoEngineLayout, EveryClassOfTheImageIsDescribed)
{
    // The lower bound keeps the check from passing on an image where few or no classes were found.
    EXPECT_GT(BrenicTesting::ExpectClassLayoutsDescribed(&kPlimoEngineImage), 30);
    BrenicTesting::ExpectClassLayoutsDescribed(&kPlimoEngineTestImage);
}
