#include "SampleData/Scripts/PlimoSampleImage.h"
#include "Managed/PlimoEngine/AI/Navigation.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Platform/Brenic/Describe.h"

#include <cstdint>

namespace PlimoSample
{
using PlimoEngine::Vector3;

// Walks the NavMeshAgent of its game object round the way points its scene sets, for ever: `points`
// holds x, y, z of each in turn. The next point is asked for once the agent is within `reach` of the one
// it walks to, measured over the ground, so that it keeps its pace round the corners.
class LoopWalker : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(LoopWalker, PlimoEngine::MonoBehaviour)
public:
    void Ctor()
    {
        reach = 0.3f;
        next = 0;
    }
    brenic::Ref<brenic::Array<float>> points;
    float reach;

private:
    int32_t Count() { return points ? int32_t(points->GetLength() / 3) : 0; }
    Vector3 Point(int32_t index) { return Vector3{(*points)[3 * index], (*points)[3 * index + 1], (*points)[3 * index + 2]}; }

    void Start()
    {
        if (Count() > 0)
            GetComponent<PlimoEngine::AI::NavMeshAgent>()->SetDestination(Point(next));
    }
    void Update()
    {
        if (Count() == 0)
            return;
        const Vector3 at = get_transform()->get_position(), target = Point(next);
        const float dx = at.x - target.x, dz = at.z - target.z;
        if (dx * dx + dz * dz > reach * reach)
            return;
        next = (next + 1) % Count();
        GetComponent<PlimoEngine::AI::NavMeshAgent>()->SetDestination(Point(next));
    }
    int32_t next;
    friend struct brenic::Describe<LoopWalker>;
};
} // namespace PlimoSample

PLIMO_DESCRIBE(PlimoSample::LoopWalker, kPlimoSampleImage, "PlimoSample", "LoopWalker")
{
    using W = PlimoSample::LoopWalker;
    d.Field("points", &W::points, brenic::kFieldPublic);
    d.Field("reach", &W::reach, brenic::kFieldPublic);
    d.Field("next", &W::next);
}
