#include "Game/Items/ItemStore.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/Describe.h"

#include <string>

using brenic::Ref;
using Marrowtide::ItemStore;

// Writes how many units of its kind the store holds when the scene starts and after every change.
class StockLog : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(StockLog, PlimoEngine::MonoBehaviour)
public:
    Ref<ItemStore> store;
    int32_t kind;

    void OnChanged(Ref<ItemStore>, Ref<Marrowtide::StackItem>) { Write(); }

private:
    // After the characters' Awake, which files their stacks.
    void Start()
    {
        Write();
        store->add_Changed(brenic::NewDelegate<ItemStore::ChangeHandler>(
            Ref<System::Object>(this), brenic::FindMethod(brenic::ClassOf<StockLog>(), "OnChanged", 2)));
    }
    void Write() { LogLine("Stock " + std::to_string(store->CountOf(kind))); }
};

PLIMO_DESCRIBE(StockLog, kMarrowtideTestsImage, "", "StockLog")
{
    d.Field("store", &StockLog::store, brenic::kFieldPublic).Field("kind", &StockLog::kind, brenic::kFieldPublic);
    d.Method("OnChanged", &StockLog::OnChanged);
}
