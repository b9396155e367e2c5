#include "BackgroundWork.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#include <unistd.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace kelvanor {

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
