#pragma once
// Two processes at once, for what two programs of one user do to the same files.

#include <functional>

namespace kelvanor::test {

// Runs inChild in a forked child and here in this process, both released at
// the same moment. True when the child ran to its end without an exception.
bool runTogether(const std::function<void()>& inChild, const std::function<void()>& here);

} // namespace kelvanor::test
