// libjpeg's large blocks, as this program hands them out: libjpeg frees a
// block with a size somewhat below the one it asked for.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio> // jpeglib.h needs FILE
#include <jpeglib.h>

// As libjpeg's memory manager declares them (its header is not installed).
extern "C" void* jpeg_get_large(j_common_ptr, std::size_t);
extern "C" void jpeg_free_large(j_common_ptr, void*, std::size_t);

namespace {

bool mapped(const void* address)
{
    const auto page = reinterpret_cast<std::uintptr_t>(address) & ~std::uintptr_t(::sysconf(_SC_PAGESIZE) - 1);
    return ::msync(reinterpret_cast<void*>(page), 1, MS_ASYNC) == 0 || errno != ENOMEM;
}

TEST(LargeBlocks, EverySizeIsUsableAndAHugeOneGoesBackWhenFreed)
{
    constexpr std::size_t kMiB = 1 << 20;
    for (const std::size_t size : {std::size_t(100), 2 * kMiB - 1, 2 * kMiB, 2 * kMiB + 4096 + 5, 48 * kMiB + 7}) {
        SCOPED_TRACE(size);
        auto* block = static_cast<unsigned char*>(jpeg_get_large(nullptr, size));
        ASSERT_NE(block, nullptr);
        std::memset(block, 0xA5, size);
        EXPECT_EQ(block[size - 1], 0xA5);
        // libjpeg gives back what it used, without the slack it asked for.
        jpeg_free_large(nullptr, block, size - 31);
        if (size >= 2 * kMiB) {
            EXPECT_FALSE(mapped(block));
            EXPECT_FALSE(mapped(block + size - 1)) << "the last page stays mapped";
        }
    }
}

} // namespace
