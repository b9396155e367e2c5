// How much of the machine a render may take for itself.

#include "BackgroundWork.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace kelvanor {
namespace {

// A second decoder on a core that others want only competes with them.
TEST(IdleCores, NoneWhileEveryUsableCoreIsBusy)
{
    const int usable = usableCores();
    EXPECT_LE(idleCores(), usable);
    std::atomic<bool> stop = false;
    std::vector<std::jthread> busy;
    for (int i = 0; i < usable; ++i)
        busy.emplace_back([&stop] {
            while (!stop.load(std::memory_order_relaxed)) {
            }
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(idleCores(), 0);
    stop = true;
}

} // namespace
} // namespace kelvanor
