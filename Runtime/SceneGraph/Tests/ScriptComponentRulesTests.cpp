/*
 * Checks the rules that AddComponent and CheckRemovable apply to script components, with no
 * scripting runtime behind them. InstallFakeScripting fills a ScriptComponentAccess table with
 * lambdas that read FakeScriptClass records, so a class, its script object and the void* handle
 * are the same pointer. The records are shared by the tests: a case edits their fields, adds
 * scripts through AddScript and compares the error text, and TearDown puts the edited fields back.
 * The table has to be installed before a script is added and stays in place until the game object
 * is destroyed.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObjectQueries.h"
#include "Runtime/SceneGraph/GameObjects/ScriptComponentAccess.h"
#include "Runtime/SceneGraph/Tests/TestEngineClasses.h"
#include "Runtime/SceneGraph/Tests/TestObjects.h"

#include <cstring>
#include <gtest/gtest.h>

// A stand-in for the script component and the scripting layer's classes.
class MonoBehaviour : public PlainBehaviour
{
    PLIMO_DECLARE_OBJECT_CLASS(MonoBehaviour, PlainBehaviour)
public:
    MonoBehaviour(MemLabelIdentifier label, ObjectCreationMode mode) : PlainBehaviour(label, mode) {}
    // A FakeScriptClass as an untyped handle, null until setScript stores one. getDisplayName and
    // getFullClassName dereference it without a null test, so it must be set before either is
    // called.
    void* scriptClass = nullptr;
};
PLIMO_REGISTER_CLASS(MonoBehaviour, 114);

namespace
{
// The base pointers form a chain that ends in null; the lambdas walking it rely on that end to
// stop. The starting values describe a class that can be added.
struct FakeScriptClass
{
    FakeScriptClass(const char* className, const char* classNamespace, FakeScriptClass* baseClass)
        : name(className), ns(classNamespace), base(baseClass)
    {
    }
    const char* name;
    const char* ns;
    FakeScriptClass* base;
    // When false, getScriptObject answers null for the class although the class handle itself
    // stays valid.
    bool hasScriptObject = true;
    // 0 is accepted; ScriptStatusRefusals lists the negative values and the message each one leads
    // to.
    int status = 0;
    bool editor = false;
    // Also takes effect on derived classes, since getDisallowMultipleClass searches up the base
    // chain.
    bool disallowMultiple = false;
    std::vector<FakeScriptClass*> required;
};

FakeScriptClass s_Native{"Collider", "PlimoEngine", nullptr};
FakeScriptClass s_NativeBox{"BoxCollider", "PlimoEngine", &s_Native};
FakeScriptClass s_Base{"BaseUnit", "", nullptr};
FakeScriptClass s_Unit{"Unit", "", &s_Base};
FakeScriptClass s_Other{"Other", "", nullptr};
// Serves both the lookup by name and the reset in TearDown. A record left out of it, such as
// s_Lonely below, is not found by name and keeps its changes.
FakeScriptClass* const s_All[] = {&s_Native, &s_NativeBox, &s_Base, &s_Unit, &s_Other};

FakeScriptClass* AsClass(void* handle)
{
    return static_cast<FakeScriptClass*>(handle);
}

void InstallFakeScripting()
{
    ScriptComponentAccess access;
    access.scriptComponentType = MonoBehaviour::GetClassTypeRecord();
    // Returns the first record in s_All order whose name matches and whose namespace is empty, or
    // null.
    access.findScriptClassByName = [](const char* name) -> void*
    {
        for (FakeScriptClass* klass : s_All)
        {
            if (std::strcmp(klass->name, name) == 0 && klass->ns[0] == '\0')
                return klass;
        }
        return nullptr;
    };
    // The script object is the class itself when it has one.
    access.getScriptObject = [](void* klass) -> void*
    { return AsClass(klass)->hasScriptObject ? klass : nullptr; };
    // The script lambdas can cast their argument straight to a class because getScriptObject
    // handed out the class pointer as the script.
    access.getScriptStatus = [](void* script) { return AsClass(script)->status; };
    access.isEditorScript = [](void* script) { return AsClass(script)->editor; };
    access.getScriptClassName = [](void* script) { return static_cast<const char*>(AsClass(script)->name); };
    access.getClassName = [](void* klass) { return static_cast<const char*>(AsClass(klass)->name); };
    access.getClassNamespace = [](void* klass) { return static_cast<const char*>(AsClass(klass)->ns); };
    // The walk starts at the class itself, so a class counts as its own subclass. For s_Unit
    // against s_Base the first step does not match, the second does, and the result is true;
    // s_Other runs out of bases and gives false.
    access.isSubclassOf = [](void* klass, void* base)
    {
        for (FakeScriptClass* c = AsClass(klass); c != nullptr; c = c->base)
        {
            if (c == base)
                return true;
        }
        return false;
    };
    // Returns the nearest class carrying the mark instead of a plain yes or no, so the refusal can
    // name it: with the mark on s_Base, asking for s_Unit yields s_Base.
    access.getDisallowMultipleClass = [](void* klass) -> void*
    {
        for (FakeScriptClass* c = AsClass(klass); c != nullptr; c = c->base)
        {
            if (c->disallowMultiple)
                return c;
        }
        return nullptr;
    };
    // Returns how many entries were written, not how many are required: three required types with
    // a capacity of 2 fill two slots and return 2.
    access.getRequiredTypes = [](void* klass, void** out, int capacity)
    {
        int count = 0;
        for (FakeScriptClass* required : AsClass(klass)->required)
        {
            if (count < capacity)
                out[count++] = required;
        }
        return count;
    };
    // Compares exact type records, so a type such as SphereCollider gets null even though it
    // derives from Collider.
    access.getScriptingClassOfNativeType = [](const TypeRecord* type) -> void*
    {
        if (type == BoxCollider::GetClassTypeRecord())
            return &s_NativeBox;
        return type == Collider::GetClassTypeRecord() ? &s_Native : nullptr;
    };
    // The casts here and below are unchecked: the component passed in has to be a MonoBehaviour.
    access.getComponentScriptClass = [](Component* component)
    { return static_cast<MonoBehaviour*>(component)->scriptClass; };
    access.setScript = [](Component* component, void*, void* klass)
    { static_cast<MonoBehaviour*>(component)->scriptClass = klass; };
    access.getDisplayName = [](Component* component)
    { return static_cast<const char*>(AsClass(static_cast<MonoBehaviour*>(component)->scriptClass)->name); };
    access.getFullClassName = [](Component* component)
    { return static_cast<const char*>(AsClass(static_cast<MonoBehaviour*>(component)->scriptClass)->name); };
    SetScriptComponentAccess(access);
}

class ScriptComponentRulesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The requirement pairs live outside the fixture, so they are rebuilt for each test
        // instead of relying on what an earlier one left.
        UseEngineComponentRules();
        InstallFakeScripting();
        gameObject = NewGameObjectWithTransform("Hero");
        gameObject->Activate();
    }
    void TearDown() override
    {
        // Destroyed first, while the access table can still answer for the attached scripts.
        DestroyGameObjectHierarchy(*gameObject);
        SetScriptComponentAccess(ScriptComponentAccess());
        // hasScriptObject is not reset because the tests change it only on s_Lonely, which is not
        // in this list.
        for (FakeScriptClass* klass : s_All)
        {
            klass->status = 0;
            klass->editor = false;
            klass->disallowMultiple = false;
            klass->required.clear();
        }
    }

    // Drops the component that AddComponent returns; callers judge the result by the error text
    // and by the component count.
    std::string AddScript(FakeScriptClass& klass)
    {
        core::string error;
        AddComponent(*gameObject, MonoBehaviour::GetClassTypeRecord(), &klass, &error);
        return error.c_str();
    }

    GameObject* gameObject = nullptr;
};

TEST_F(ScriptComponentRulesTest, ScriptStatusRefusals)
{
    struct Case
    {
        int status;
        bool editor;
        std::string message;
    };
    // Status -5 appears twice because the editor flag chooses its message: the Editor folder with
    // the flag set, the interface text without it. Status -3 reports the file name even with the
    // flag set.
    const Case cases[] = {
        {-3, true,
         "Can't add script behaviour Unit. The scripts file name does not match the name of the class "
         "defined in "
         "the script!"},
        {-5, true,
         "Can't add script behaviour Unit because it is an editor script. To attach a script it needs to be "
         "outside "
         "the 'Editor' folder."},
        {-5, false, "Can't add script behaviour Unit. The script can't be an interface!"},
        {-4, false, "Can't add script behaviour Unit. The script class can't be abstract!"},
        {-1, false,
         "Script Unit has not finished compilation yet. Please wait until compilation of the script has "
         "finished "
         "and try again."},
        {-6, false, "Can't add script behaviour Unit. Generic MonoBehaviours are not supported!"},
        {-2, false, "Can't add script behaviour Unit. The script needs to derive from MonoBehaviour!"},
    };
    for (const Case& c : cases)
    {
        s_Unit.status = c.status;
        s_Unit.editor = c.editor;
        EXPECT_EQ(AddScript(s_Unit), c.message);
    }
    // A refused script leaves nothing behind; the one component is the transform.
    EXPECT_EQ(gameObject->GetComponentCount(), 1);

    s_Unit.status = 0;
    EXPECT_EQ(AddScript(s_Unit), "");
    // Without the single-instance mark the same class may be added again: the transform and two
    // scripts make 3.
    EXPECT_EQ(AddScript(s_Unit), "");
    EXPECT_EQ(gameObject->GetComponentCount(), 3);
    Component* script = &gameObject->GetComponentAtIndex(1);
    EXPECT_STREQ(DescribeObject(script).c_str(), "Hero (Unit)");
    // A null last argument finds nothing, although two scripts of this type are attached.
    EXPECT_EQ(FindScriptOrComponent(*gameObject, MonoBehaviour::GetClassTypeRecord(), nullptr), nullptr);
}

TEST_F(ScriptComponentRulesTest, SingleInstanceAttribute)
{
    s_Unit.disallowMultiple = true;
    EXPECT_EQ(AddScript(s_Unit), "");
    EXPECT_EQ(AddScript(s_Unit),
              "Can't add 'Unit' to Hero because a 'Unit' is already added to the game object!");

    // Carried by a base class: both classes are named.
    s_Unit.disallowMultiple = false;
    // The s_Unit added above is still attached, so the next add is refused through its base class.
    s_Base.disallowMultiple = true;
    EXPECT_EQ(AddScript(s_Unit), "Can't add 'Unit' to Hero because a 'Unit' is already added to the game "
                                 "object!\nA GameObject can only contain one 'BaseUnit' component.");
    // s_Other does not derive from s_Base, so the mark there does not affect it.
    EXPECT_EQ(AddScript(s_Other), "");
}

TEST_F(ScriptComponentRulesTest, RequiredTypesOfScripts)
{
    // A script requiring an abstract engine class fails with the list of concrete ones.
    s_Unit.required = {&s_Native};
    // s_Native maps to the abstract Collider, which cannot be added on the script's behalf. The
    // message offers its concrete subclasses in alphabetical order.
    EXPECT_EQ(AddScript(s_Unit),
              "Adding component failed. Add required component of type 'BoxCollider' or "
              "'CapsuleCollider' or 'MeshCollider' or 'SphereCollider' to the game object 'Hero' "
              "first.");
    EXPECT_EQ(gameObject->GetComponentCount(), 1);

    // A script requiring another script pulls that one in first.
    s_Other.required = {&s_Base};
    EXPECT_EQ(AddScript(s_Other), "");
    // Stops the test on a wrong count, since the lines below index components 1 and 2.
    ASSERT_EQ(gameObject->GetComponentCount(), 3);
    EXPECT_EQ(static_cast<MonoBehaviour&>(gameObject->GetComponentAtIndex(1)).scriptClass, &s_Base);
    EXPECT_EQ(static_cast<MonoBehaviour&>(gameObject->GetComponentAtIndex(2)).scriptClass, &s_Other);

    // An engine class is satisfied by a derived component.
    EXPECT_NE(AddComponent(*gameObject, BoxCollider::GetClassTypeRecord()), nullptr);
    // s_Unit still requires s_Native, now met by the box collider: 3 components, the collider and
    // the script make 5.
    EXPECT_EQ(AddScript(s_Unit), "");
    EXPECT_EQ(gameObject->GetComponentCount(), 5);

    // A required script without a script object is dropped.
    static FakeScriptClass s_Lonely("Lonely", "", nullptr);
    s_Lonely.hasScriptObject = false;
    s_Other.required = {&s_Lonely};
    // Only s_Other itself is added, so the count goes from 5 to 6.
    EXPECT_EQ(AddScript(s_Other), "");
    EXPECT_EQ(gameObject->GetComponentCount(), 6);
}

TEST_F(ScriptComponentRulesTest, RemovingAScriptOthersDependOn)
{
    // Camera needs the transform; a script component's own removal names its script.
    AddScript(s_Unit);
    MonoBehaviour* script = static_cast<MonoBehaviour*>(&gameObject->GetComponentAtIndex(1));
    core::string error;
    EXPECT_TRUE(CheckRemovable(*script, &error));
    EXPECT_TRUE(error.empty());
    AddComponent(*gameObject, Camera::GetClassTypeRecord());
    // The camera added just before depends on the transform, so the transform may not be removed.
    EXPECT_FALSE(CheckRemovable(*gameObject->GetTransformComponent(), &error));
}
} // namespace
