#include "Classes/EngineClasses/StandInSettingsManagers.h"

PLIMO_REGISTER_CLASS(GraphicsSettings, 30);
PLIMO_REGISTER_CLASS(QualitySettings, 47);
