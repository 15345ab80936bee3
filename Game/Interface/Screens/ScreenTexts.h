#pragma once

#include "Platform/Brenic/ObjectModel.h"

#include <cstdint>

// The number formats the screens fill with their values and the paging rule every paged list keeps. Their
// words (action names, bonus and weight formats, refusals, the sound switch) are the game's lines, asked
// for by key (TextLines).

namespace Marrowtide
{
namespace ScreenTexts
{
// Page labels, counts had and needed, experience and threshold, loads.
inline constexpr const char* kPairFormat = "{0}/{1}";
// A weight: whole part, then the tenths digit.
inline constexpr const char* kTenthsFormat = "{0}.{1}";
inline constexpr const char* kPlusFormat = "+{0}";
inline constexpr const char* kTitleFormat = "- {0} -";
inline constexpr const char* kNoMapLine = "MapScreen: the scene has no explored map";

brenic::Ref<System::String> Format(brenic::Ref<System::String> format, int32_t value);
brenic::Ref<System::String> Format(brenic::Ref<System::String> format, brenic::Ref<System::String> value);
brenic::Ref<System::String> Format(brenic::Ref<System::String> format, int32_t first, int32_t second);
brenic::Ref<System::String> Format(const char* format, int32_t value);
brenic::Ref<System::String> Format(const char* format, brenic::Ref<System::String> value);
brenic::Ref<System::String> Format(const char* format, int32_t first, int32_t second);
brenic::Ref<System::String> Format(const char* format, brenic::Ref<System::String> first,
                                   brenic::Ref<System::String> second);
brenic::Ref<System::String> Pair(int32_t first, int32_t second);
// The whole part (toward zero) and the first decimal digit of x.
void SplitTenths(float x, int32_t& whole, int32_t& digit);
brenic::Ref<System::String> FormatTenths(float x);

// The ceiling of n / size and at least 1.
int32_t PageCount(int32_t count, int32_t size);
int32_t ClampPage(int32_t page, int32_t pages);
} // namespace ScreenTexts
} // namespace Marrowtide
