/*
 * Counts its own updates and, on the one that atFrame names, writes a single line with the
 * textures of both reticle materials. Textures turns one material into text, and Update decides
 * when.
 */
#include "Game/Core/TypedOperations.h"
#include "Game/Interface/TargetingReticle.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <string>

using brenic::Ref;
namespace M = Marrowtide;
namespace PE = PlimoEngine;

// Writes, some frames into the scene, the textures the targeting reticle's two materials still hold: the
// scene's load is over by then, and with it the unloading of what nothing uses.
class ReticleWatch : public PE::MonoBehaviour
{
    PLIMO_CLASS(ReticleWatch, PE::MonoBehaviour)
public:
    Ref<M::TargetingReticle> reticle;
    // Counted in this component's updates, not the engine's frame number: with frames starting at
    // 0, a value of 5 logs in the fifth Update.
    int32_t atFrame;

private:
    void Update()
    {
        // The count is raised on every call, and the equality lets just one through.
        if (++frames != atFrame)
            return;
        LogLine("Reticle mark " + Textures(reticle->markerMaterial) + ", aim " + Textures(reticle->aimMaterial));
    }
    static std::string Textures(Ref<PE::Material> material)
    {
        std::string names;
        // The fixed order tells the two names apart: a main texture A without an overlay gives "A
        // and none".
        for (const char* property : {"_MainTex", M::TargetingReticle::kOverlayTexture})
        {
            Ref<PE::Texture> texture = material->GetTexture(brenic::Strings::FromUtf8(property));
            names += (names.empty() ? "" : " and ") +
                     std::string(M::Exists(texture) ? brenic::Strings::ToUtf8(texture->get_name()).c_str() : "none");
        }
        return names;
    }

    int32_t frames;
    friend struct brenic::Describe<ReticleWatch>;
};

PLIMO_DESCRIBE(ReticleWatch, kMarrowtideTestsImage, "", "ReticleWatch")
{
    d.Field("reticle", &ReticleWatch::reticle, brenic::kFieldPublic)
        .Field("atFrame", &ReticleWatch::atFrame, brenic::kFieldPublic)
        .Field("frames", &ReticleWatch::frames);
}
