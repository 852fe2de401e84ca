/*
 * Converts statm's second field, resident pages, to kilobytes; 0 if it cannot be read.
 */
#include "tools/render/resident_memory.h"

#include <fstream>

#include <unistd.h>

long residentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}
