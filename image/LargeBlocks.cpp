// libjpeg takes its big buffers (a progressive picture's coefficients, tens of
// megabytes) through jpeg_get_large, which the shared library calls through
// its symbol table, so that this definition replaces its plain malloc. Such a
// buffer gets a mapping of its own in huge pages where the system allows:
// filling it then costs a page fault every 2 MiB instead of every 4 KiB, and
// it goes back to the system as soon as it is freed. Linux only.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

#include <sys/mman.h>

#include <cstdio> // jpeglib.h needs FILE
#include <jpeglib.h>

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::size_t kPage = 4096;

// libjpeg frees a block with a size a little below the one it asked for, so
// the blocks mapped here are known by their address. Two decoders may run at once.
std::mutex mappingsMutex;
std::vector<std::pair<void*, std::size_t>> mappings;

// A mapping of length bytes that starts on a huge-page boundary, or nullptr.
void* mapAligned(std::size_t length)
{
    const std::size_t spare = length + kHugePage;
    void* base = ::mmap(nullptr, spare, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(base);
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
    if (aligned > start)
        ::munmap(base, aligned - start);
    if (const std::uintptr_t end = aligned + length; end < start + spare)
        ::munmap(reinterpret_cast<void*>(end), start + spare - end);
    ::madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

} // namespace

extern "C" void* jpeg_get_large(j_common_ptr, std::size_t size)
{
    if (size < kHugePage)
        return std::malloc(size);
    const std::size_t length = (size + kPage - 1) & ~(kPage - 1);
    void* block = mapAligned(length);
    if (!block)
        return nullptr;
    try {
        const std::lock_guard lock(mappingsMutex);
        mappings.emplace_back(block, length);
    } catch (...) {
        ::munmap(block, length);
        return nullptr;
    }
    return block;
}

extern "C" void jpeg_free_large(j_common_ptr, void* object, std::size_t)
{
    {
        const std::lock_guard lock(mappingsMutex);
        const auto mapping = std::find_if(mappings.begin(), mappings.end(),
                                          [object](const auto& m) { return m.first == object; });
        if (mapping != mappings.end()) {
            ::munmap(mapping->first, mapping->second);
            mappings.erase(mapping);
            return;
        }
    }
    std::free(object);
}
