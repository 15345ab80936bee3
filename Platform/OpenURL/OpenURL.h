#pragma once

// Stands in for the platform's open-URL operation. The URL is recorded; when an opener program is
// configured it runs with the URL as its one argument (an argument vector, never a shell command line);
// the opener hands the URL on and returns.

void OpenURLFromEngine(const char* url);
// The engine's entry point of Application.OpenURL: the URL goes to the platform's opener.
void PlatformOpenURL(const char* url);
// The last URL handed over, for tests; empty before the first.
const char* GetLastOpenedURL();
// The program that opens URLs (for example "/usr/bin/xdg-open"); null or empty opens nothing.
void SetURLOpener(const char* program);
