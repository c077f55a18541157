#pragma once

#include <string>

#include "platform/win32/windows_api.h"

// UTF-8 text as the wide calls take it; empty for text that is not UTF-8.
std::wstring Widen(const char* text);

// "<what> failed", then ": <the system's message for error>" when it has one.
std::string Failure(const char* what, DWORD error);
