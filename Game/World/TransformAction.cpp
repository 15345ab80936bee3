/*
 * Describes the base of timed actions to the runtime: target carries the public flag, running does
 * not, and Begin is listed beside the running accessors.
 */
#include "Game/World/TransformAction.h"

#include "Game/Core/MarrowtideImage.h"
#include "Platform/Brenic/Describe.h"

using Marrowtide::TransformAction;
PLIMO_DESCRIBE(TransformAction, kMarrowtideImage, "", "TransformAction")
{
    d.Field("target", &TransformAction::target, brenic::kFieldPublic)
        .Field("running", &TransformAction::running);
    d.Method("get_Running", &TransformAction::get_Running);
    d.Method("set_Running", &TransformAction::set_Running);
    d.Method("Begin", &TransformAction::Begin);
}
