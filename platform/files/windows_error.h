// The system's own words for a Windows error code, as one line of UTF-8.
#pragma once

#include <string>

#include <windows.h>

std::string windowsErrorText(DWORD code);
