#include "Managed/PlimoEngine/Core/SmallUtilities.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/ClassLibrary/Uri.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Exceptions.h"
#include "Platform/Brenic/InternalCalls.h"

using brenic::Ref;
using PlimoEngineInternal::WebRequestUtils;

Ref<System::Text::RegularExpressions::Regex> WebRequestUtils::hostPattern;

void WebRequestUtils::Cctor()
{
    // The scheme and host at the start of a URI.
    hostPattern = System::Text::RegularExpressions::Regex::New(
        brenic::Strings::FromUtf8("^[A-Za-z][A-Za-z0-9+.-]*://[^/?#]+"),
        System::Text::RegularExpressions::kRegexNone);
}

Ref<System::String> WebRequestUtils::RedirectTo(Ref<System::String> baseUri, Ref<System::String> redirectUri)
{
    if (redirectUri->GetLength() == 0)
        brenic::RaiseIndexOutOfRangeException();
    const int32_t kind =
        redirectUri->GetChars()[0] == '/' ? System::kUriRelative : System::kUriRelativeOrAbsolute;
    Ref<System::Uri> redirect = System::Uri::New(redirectUri, kind);
    if (redirect->get_IsAbsoluteUri())
        return redirectUri;
    Ref<System::Uri> base = System::Uri::New(baseUri, System::kUriAbsolute);
    return System::Uri::New(base, redirect)->get_AbsoluteUri();
}

Ref<PlimoEngine::Object> PlimoEngine::Resources::Load(Ref<System::String> path,
                                                      Ref<System::Type> systemTypeInstance)
{
    return Ref<PlimoEngine::Object>::FromObject(PLIMO_ICALL(
        "PlimoEngine.Resources::Load(System.String,System.Type)",
        System::Object * (*)(System::String*, System::Type*))(path.Get(), systemTypeInstance.Get()));
}

PLIMO_DESCRIBE(PlimoEngine::Resources, kPlimoEngineImage, "PlimoEngine", "Resources")
{
    d.Method("Load", static_cast<Ref<PlimoEngine::Object> (*)(Ref<System::String>, Ref<System::Type>)>(
                         &PlimoEngine::Resources::Load));
}

PLIMO_DESCRIBE(PlimoEngineInternal::DelegateUtility, kPlimoEngineImage, "PlimoEngineInternal",
               "DelegateUtility")
{
    d.Method("CreateDelegate", &PlimoEngineInternal::DelegateUtility::CreateDelegate);
}

PLIMO_DESCRIBE(PlimoEngineInternal::ObjectStack, kPlimoEngineImage, "PlimoEngineInternal", "ObjectStack")
{
}

PLIMO_DESCRIBE(WebRequestUtils, kPlimoEngineImage, "PlimoEngineInternal", "WebRequestUtils")
{
    d.StaticField("hostPattern", &WebRequestUtils::hostPattern);
    d.Method("RedirectTo", &WebRequestUtils::RedirectTo);
}
