/*
 * Takes one reading of how a character's body is lit by the scene's light probes, logs it and ends
 * the run. It goes from the player to the first body renderer, crosses from the managed object to
 * the engine's own renderer, and uses the probe cell stored there to look up a tetrahedron and
 * work out the weights. Each missing link on the way gives a short line of its own instead.
 */
#include "Game/Characters/CharacterAnimator.h"
#include "Game/Characters/PlayerCharacter.h"
#include "Game/Player/PlayerUnit.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Rendering/Renderer.h"
#include "Platform/Brenic/Describe.h"
#include "Runtime/Cameras/Renderers/Renderer.h"
#include "Runtime/Lighting/Probes/LightProbes.h"
#include "Runtime/Lighting/Settings/LightmapSettings.h"
#include "Runtime/RenderLoops/Lighting/LightProbeData.h"
#include "Runtime/SceneGraph/Objects/Object.h"

#include <cstdio>
#include <string>

using brenic::Ref;
namespace M = Marrowtide;
namespace PE = PlimoEngine;

// In the frame given, after the player's character has been drawn, reports how its body's renderer is lit:
// whether it blends the scene's light probes, how many probes the scene holds, and the tetrahedron the
// drawing found for it with the body's centre's weights in it ("Body probes: usage 1 of 234, cell 17,
// weights ..., inside"), then quits.
class CharacterProbeLog : public PE::MonoBehaviour
{
    PLIMO_CLASS(CharacterProbeLog, PE::MonoBehaviour)
public:
    Ref<M::PlayerUnit> player;
    int32_t atFrame;

private:
    void Update()
    {
        // Runs at the first Update at or past atFrame, so a frame number that was skipped still
        // gets its report.
        if (PE::Time::get_frameCount() < atFrame)
            return;
        // Disabled and told to quit before anything is looked up, so the early returns below also
        // end the run, and a later Update cannot write a second report.
        set_enabled(false);
        PE::Application::Quit();
        Ref<M::PlayerCharacter> character = player->get_Character();
        if (!PE::Object::op_Implicit(character) || !character->animator || !character->animator->bodyRenderers ||
            character->animator->bodyRenderers->GetLength() == 0)
        {
            LogLine("Body probes: no body");
            return;
        }
        Ref<PE::Renderer> body = (*character->animator->bodyRenderers)[0];
        // The instance ID links the two sides: the managed renderer gives its number, and the
        // engine's object table gives back the object it stands for.
        Renderer* renderer = ObjectCast<Renderer>(::Object::IDToPointer(body->GetInstanceID()));
        const LightProbes* probes = GetSceneLightProbes();
        if (renderer == nullptr || probes == nullptr)
        {
            LogLine(std::string("Body probes: ") + (renderer ? "no probes" : "no renderer"));
            return;
        }
        const LightProbeData& data = probes->GetRenderData();
        const int32_t cell = renderer->GetLightProbeIndex();
        std::string line = "Body probes: usage " + std::to_string(renderer->GetLightProbeUsage()) + " of " +
                           std::to_string(probes->GetProbeCount()) + ", cell " + std::to_string(cell);
        // Weights need a real tetrahedron: a negative cell, one past the end of the table, or one
        // with a negative fourth index leaves the line without them. The fourth index is tested
        // because it picks the corner position used next.
        if (cell >= 0 && size_t(cell) < data.tetrahedra.size() && data.tetrahedra[size_t(cell)].indices[3] >= 0)
        {
            const LightProbeTetrahedron& t = data.tetrahedra[size_t(cell)];
            // The matrix works on offsets from the fourth corner, so the body's centre is measured
            // from there.
            const Vector3f d = renderer->GetWorldAABB().m_Center - data.positions[size_t(t.indices[3])];
            float w[4];
            for (int r = 0; r < 3; ++r)
                w[r] = t.matrix.Get(r, 0) * d.x + t.matrix.Get(r, 1) * d.y + t.matrix.Get(r, 2) * d.z;
            // The four weights add up to 1, so the last is what the other three leave. Weights
            // 0.2, 0.3 and 0.4 leave 0.1, which is inside; 0.5, 0.4 and 0.3 leave -0.2, which is
            // outside.
            w[3] = 1.0f - w[0] - w[1] - w[2];
            char weights[96];
            std::snprintf(weights, sizeof weights, ", weights %.2f %.2f %.2f %.2f", w[0], w[1], w[2], w[3]);
            // The small margin lets a centre lying on a face count as inside in spite of rounding:
            // -0.0005 passes, -0.01 does not.
            const bool inside = w[0] >= -0.001f && w[1] >= -0.001f && w[2] >= -0.001f && w[3] >= -0.001f;
            line += std::string(weights) + (inside ? ", inside" : ", outside");
        }
        LogLine(line);
    }

    friend struct brenic::Describe<CharacterProbeLog>;
};

PLIMO_DESCRIBE(CharacterProbeLog, kMarrowtideTestsImage, "", "CharacterProbeLog")
{
    d.Field("player", &CharacterProbeLog::player, brenic::kFieldPublic)
        .Field("atFrame", &CharacterProbeLog::atFrame, brenic::kFieldPublic);
    d.Method("Update", &CharacterProbeLog::Update);
}
