/*
 * Reads the process's working set and converts bytes to kilobytes; 0 on failure.
 */
#include "tools/render/resident_memory.h"

#include <windows.h>

#include <psapi.h>

long residentKilobytes() {
    PROCESS_MEMORY_COUNTERS counters{};
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
    return long(counters.WorkingSetSize / 1024);
}
