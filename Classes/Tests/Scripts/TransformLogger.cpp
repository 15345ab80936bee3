/*
 * Splits a comma-separated list into scene paths in each late update and looks every object up
 * again by path, so one that appears or goes away between frames is reported as it stands then.
 * Each non-empty path gives one log line stamped with the engine's frame count, also when its
 * object is missing. The quit check follows the loop, so the poses of the last frame are logged
 * before the run is asked to end.
 */
#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Runtime.h"

#include <cstdio>
#include <string>

namespace PlimoPlayerTests
{
// Logs, in every late update (after the animation stages of the frame), the local pose of each transform
// its paths name (comma-separated scene paths) and, last on the line, its world position, and quits at
// frame quitAtFrame.
class TransformLogger : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(TransformLogger, PlimoEngine::MonoBehaviour)
public:
    void Ctor() { quitAtFrame = 3; }
    brenic::Ref<System::String> paths;
    int32_t quitAtFrame;

private:
    void LateUpdate()
    {
        const int32_t frame = PlimoEngine::Time::get_frameCount();
        const std::string all = brenic::Strings::ToUtf8(paths).c_str();
        size_t start = 0;
        // The bound is <= because start may equal the size: for "A," the second pass starts at 2,
        // takes an empty path, which is skipped, and sets start to 3, which ends the loop. Blanks
        // are not trimmed, so "A, B" looks up " B".
        while (start <= all.size())
        {
            const size_t comma = all.find(',', start);
            const std::string path = all.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            start = comma == std::string::npos ? all.size() + 1 : comma + 1;
            if (!path.empty())
                LogPose(frame, path);
        }
        // The test is for equality, so a quitAtFrame the frame count has already passed does not
        // end the run.
        if (frame == quitAtFrame)
            PlimoEngine::Application::Quit();
    }

    void LogPose(int32_t frame, const std::string& path)
    {
        brenic::Ref<PlimoEngine::GameObject> found = PlimoEngine::GameObject::Find(brenic::Strings::FromUtf8(path.c_str()));
        // snprintf cuts a line with a very long path at 511 characters instead of overrunning the
        // buffer.
        char line[512];
        if (!found)
            std::snprintf(line, sizeof line, "frame %d %s missing", frame, path.c_str());
        else
        {
            brenic::Ref<PlimoEngine::Transform> transform = found->get_transform();
            const PlimoEngine::Vector3 p = transform->get_localPosition();
            const PlimoEngine::Quaternion r = transform->get_localRotation();
            const PlimoEngine::Vector3 w = transform->get_position();
            std::snprintf(line, sizeof line,
                          "frame %d %s p (%.4f, %.4f, %.4f) r (%.4f, %.4f, %.4f, %.4f) w (%.4f, %.4f, %.4f)", frame,
                          path.c_str(), p.x, p.y, p.z, r.x, r.y, r.z, r.w, w.x, w.y, w.z);
        }
        PlimoEngine::Debug::Log(brenic::Strings::FromUtf8(line));
    }
};
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::TransformLogger, kPlimoPlayerTestsImage, "PlimoPlayerTests", "TransformLogger")
{
    d.Field("paths", &PlimoPlayerTests::TransformLogger::paths, brenic::kFieldPublic);
    d.Field("quitAtFrame", &PlimoPlayerTests::TransformLogger::quitAtFrame, brenic::kFieldPublic);
}
