#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Runtime/Core/Logging/LogMessage.h"

#include <cmath>

namespace PlimoPlayerTests
{
using PlimoEngine::Vector3;

// Moves its game object along a wave from where it starts: in its n-th Update by (advance * n,
// amplitude * sin(0.25 n), 0), up to and including Update stopAtFrame (0: never stops). Each move is
// logged as "TrailPathMover <name> moved at <Time.time>".
class TrailPathMover : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(TrailPathMover, PlimoEngine::MonoBehaviour)
public:
    float advance;
    float amplitude;
    int32_t stopAtFrame;

private:
    void Start() { m_Start = get_transform()->get_position(); }
    void Update()
    {
        ++m_Frames;
        if (stopAtFrame > 0 && m_Frames > stopAtFrame)
            return;
        Vector3 at = m_Start;
        at.x += advance * float(m_Frames);
        at.y += amplitude * std::sin(0.25f * float(m_Frames));
        get_transform()->set_position(at);
        const core::string name = brenic::Strings::ToUtf8(get_gameObject()->get_name());
        ConsolePrintf("TrailPathMover %s moved at %.4f\n", name.c_str(),
                      static_cast<double>(PlimoEngine::Time::get_time()));
    }

    Vector3 m_Start;
    int32_t m_Frames;
    friend struct brenic::Describe<TrailPathMover>;
};
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::TrailPathMover, kPlimoPlayerTestsImage, "PlimoPlayerTests", "TrailPathMover")
{
    using S = PlimoPlayerTests::TrailPathMover;
    d.Field("advance", &S::advance, brenic::kFieldPublic)
        .Field("amplitude", &S::amplitude, brenic::kFieldPublic)
        .Field("stopAtFrame", &S::stopAtFrame, brenic::kFieldPublic)
        .Field("m_Frames", &S::m_Frames, brenic::kFieldPrivate);
}
