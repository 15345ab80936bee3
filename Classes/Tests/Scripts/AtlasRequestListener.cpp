#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/U2D/SpriteAtlasManager.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Runtime.h"

namespace PlimoPlayerTests
{
// Listens on SpriteAtlasManager.atlasRequested from its Awake and logs each requested tag; it loads no
// atlas, as the player has none.
class AtlasRequestListener : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(AtlasRequestListener, PlimoEngine::MonoBehaviour)
public:
    static void OnAtlasRequested(brenic::Ref<System::String> tag,
                                 brenic::Ref<PlimoEngine::U2D::SpriteAtlasAction>)
    {
        const core::string text = "AtlasRequestListener: " + brenic::Strings::ToUtf8(tag);
        PlimoEngine::Debug::Log(brenic::Ref<System::Object>::FromObject(brenic::NewString(text.c_str())));
    }

private:
    void Awake()
    {
        using PlimoEngine::U2D::RequestAtlasCallback;
        // As managed code touching the static field would: the class initialiser runs first.
        brenic::EnsureClassInitialized(brenic::ClassOf<PlimoEngine::U2D::SpriteAtlasManager>());
        PlimoEngine::U2D::SpriteAtlasManager::atlasRequested = brenic::NewDelegate<RequestAtlasCallback>(
            nullptr, brenic::FindMethod(brenic::ClassOf<AtlasRequestListener>(), "OnAtlasRequested", 2));
    }
    void OnDestroy() { PlimoEngine::U2D::SpriteAtlasManager::atlasRequested = nullptr; }
};
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::AtlasRequestListener, kPlimoPlayerTestsImage, "PlimoPlayerTests",
               "AtlasRequestListener")
{
    d.Method("OnAtlasRequested", &PlimoPlayerTests::AtlasRequestListener::OnAtlasRequested);
}
