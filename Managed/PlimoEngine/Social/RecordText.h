#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"
#include "Runtime/Core/Strings/CoreString.h"

#include <cstdint>

// The text of a social record's ToString: values joined with labels and separators. Lives on the
// caller's stack only.
namespace PlimoEngine::SocialPlatforms
{
class RecordText
{
public:
    RecordText() : m_Text(kMemString) {}
    RecordText& Label(const char* label);
    RecordText& Separate(const char* separator) { return Label(separator); }
    // A null text adds nothing.
    RecordText& Add(brenic::Ref<System::String> text);
    RecordText& Add(bool value);
    RecordText& Add(int64_t value);
    RecordText& Add(double value);
    // The civil date and time of the ticks: "yyyy-MM-dd HH:mm:ss".
    RecordText& Add(System::DateTime date);
    brenic::Ref<System::String> Finish() const;

private:
    core::string m_Text;
};
} // namespace PlimoEngine::SocialPlatforms
