#pragma once
// The fuzzers hand each input to the real file path: it is written to a file
// in a private folder (in RAM where there is one), and rendered from there.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace kelvanor::fuzz {

inline const std::string& folder()
{
    static const std::string path = [] {
        std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string name = base + "/kelvanor-fuzz-XXXXXX";
        if (!mkdtemp(name.data()))
            std::abort();
        return name;
    }();
    [[maybe_unused]] static const bool removedAtExit = [] {
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        });
        return true;
    }();
    return path;
}

inline std::string writeInput(const std::uint8_t* data, std::size_t size, const char* name)
{
    const std::string path = folder() + "/" + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                std::streamsize(size));
    return path;
}

// A target size taken from the input, so that shrinking and enlarging both run.
inline void targetSize(std::size_t size, int& width, int& height)
{
    width = 1 + int(size % 37);
    height = 1 + int((size / 37) % 23);
}

// Pictures up to this size are decoded; larger ones (the refusal of huge sizes
// has its own tests) would only make the fuzzer slow.
constexpr long long kMaxFuzzPixels = 1 << 20;

} // namespace kelvanor::fuzz
