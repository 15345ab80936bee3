#pragma once

#include "Platform/Brenic/ObjectModel.h"

// Composite formatting and the text form of objects, culture-invariant: "{index[,alignment][:format]}"
// items, "{{" and "}}" for braces; standard numeric formats C-less (D, E, F, G, N, P, R, X with an
// optional precision) and the simple custom ones made of '0', '#', ',' and '.'.

namespace brenic
{
// The object's text: strings themselves, numbers and booleans in invariant form, otherwise the class's
// ToString when it lists one, else the class's full name; the empty string for null.
Ref<System::String> ObjectToString(Ref<System::Object> value);
// The same with a format (null: the plain form); raises FormatException for a format the value rejects.
Ref<System::String> FormatObject(Ref<System::Object> value, Ref<System::String> format);
// String.Format (format, args): raises ArgumentNullException for either null, FormatException for a
// malformed format or an index outside the arguments.
Ref<System::String> FormatComposite(Ref<System::String> format, Ref<Array<Ref<System::Object>>> args);
} // namespace brenic
