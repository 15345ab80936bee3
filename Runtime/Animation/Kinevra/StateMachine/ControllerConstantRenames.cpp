/*
 * Registers older field names of controller and state records, so data stored under them can still
 * be matched; a static flag turns repeated calls into no-ops.
 */
#include "Runtime/Animation/Kinevra/StateMachine/ControllerConstant.h"

#include "Runtime/Transfer/TypeTree/TypeTreeReadTransfer.h"

namespace kinevra
{
void RegisterControllerConstantRenames()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    RegisterFieldNameConversion("ControllerConstant", "m_HumanLayerCount", "m_LayerCount");
    RegisterFieldNameConversion("ControllerConstant", "m_HumanLayerArray", "m_LayerArray");
    RegisterFieldNameConversion("StateConstant", "m_ID", "m_PathID");
}
} // namespace kinevra
