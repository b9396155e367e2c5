#pragma once
// File access of the picture code: paths are byte strings in the system's
// encoding, a picture is read in big blocks, and an output file appears under
// its name only when it is complete.

#include "WholeFile.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace kelvanor {

class InputFile {
public:
    explicit InputFile(const std::string& path);

    bool isOpen() const { return m_file != nullptr; }
    std::int64_t size() const { return m_size; }
    bool seek(std::int64_t offset);
    // Reads up to size bytes; fewer only at the end of the file. -1 on a read error.
    std::int64_t read(void* data, std::int64_t size);

private:
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> m_file;
    std::int64_t m_size = -1;
};

// Writes to a temporary file beside the target (TemporaryFile: no picture
// name, a crash's leftover is removed by the next write) and renames it over
// the target on commit. Destroyed without a commit, it removes the temporary
// file and the target stays as it was. Every failure throws fileCreateError(path).
class AtomicOutputFile {
public:
    explicit AtomicOutputFile(const std::string& path);

    void writeAt(std::int64_t offset, const void* data, std::size_t size);
    void commit();

private:
    std::string m_path;
    TemporaryFile m_temporary;
};

} // namespace kelvanor
