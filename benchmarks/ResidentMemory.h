#pragma once

#include <cstdio>
#include <unistd.h>

/** The resident set of this process in MB, from /proc/self/statm; 0 when it cannot be read. */
inline double residentMegabytes()
{
    long pages = 0, resident = 0;
    if (auto* file = std::fopen ("/proc/self/statm", "r"))
    {
        if (std::fscanf (file, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose (file);
    }
    return (double)resident * (double)sysconf (_SC_PAGESIZE) / (1024.0 * 1024.0);
}
