#include "Classes/EngineClasses/StandInSettingsManagers.h"

PLIMO_REGISTER_CLASS(GraphicsSettings, 30);
