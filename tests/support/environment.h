// Setting a variable of the test's own environment, which Windows' C library spells otherwise.
#pragma once

#include <cstdlib>

inline void setEnvironment(const char* name, const char* value) {
#ifdef _WIN32
    _putenv_s(name, value);
#else
    setenv(name, value, 1);
#endif
}
