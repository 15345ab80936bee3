#pragma once

#include <cstdint>

namespace Marrowtide
{
// The HUD buttons the lessons point at, by their index among the battle HUD's buttons.
constexpr int32_t kTutorialFirstButton = 0;
constexpr int32_t kTutorialSecondButton = 1;
constexpr int32_t kTutorialEndTurnButton = 2;
constexpr int32_t kTutorialStatisticsButton = 3;
} // namespace Marrowtide
