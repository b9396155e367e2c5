#include "BackgroundWork.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>
#endif
#include <algorithm>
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
