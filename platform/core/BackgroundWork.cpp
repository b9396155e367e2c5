#include "BackgroundWork.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>
#endif
#include <algorithm>
#include <cstdio>
#include <thread>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace kelvanor {

int usableCores()
{
#ifndef _WIN32
    // A process bound to fewer cores (taskset, a container) gains nothing from more threads.
    cpu_set_t cores;
    if (::sched_getaffinity(0, sizeof cores, &cores) == 0)
        return std::max(1, CPU_COUNT(&cores));
#endif
    return std::max(1, int(std::thread::hardware_concurrency()));
}

int idleCores()
{
    const int usable = usableCores();
#ifdef __linux__
    // The fourth field counts the tasks running or ready to run, the caller included.
    if (std::FILE* file = std::fopen("/proc/loadavg", "r")) {
        double averages[3] = {};
        int ready = 0;
        int total = 0;
        const bool read = std::fscanf(file, "%lf %lf %lf %d/%d", &averages[0], &averages[1], &averages[2], &ready,
                                      &total) == 5;
        std::fclose(file);
        if (read)
            return std::clamp(usable - (ready - 1), 0, usable);
    }
#endif
    return usable;
}

void lowerThreadPriority()
{
#ifdef _WIN32
    ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_LOWEST);
#else
    // On Linux a nice value belongs to the thread; it also lowers its disk priority.
    ::setpriority(PRIO_PROCESS, id_t(::gettid()), 19);
#endif
}

void returnFreedMemory()
{
#ifdef __GLIBC__
    // A decoder thread's arena keeps its freed pages otherwise.
    ::malloc_trim(0);
#endif
}

} // namespace kelvanor
