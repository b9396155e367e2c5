/*
 * Opens picture files for reading by UTF-8 path, and writes output into a TemporaryFile that
 * replaces its target only at commit(); each output failure throws fileCreateError with the
 * target's path.
 */
#include "Files.h"

#include "Error.h"

namespace kelvanor {

std::filesystem::path filePath(const std::string& utf8)
{
    // Built from a u8string, the bytes are read as UTF-8 and not in the system's narrow encoding.
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

InputFile::InputFile(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path native = filePath(path);
    if (!std::filesystem::is_regular_file(native, error))
        return;
    m_stream.open(native, std::ios::binary);
    m_size = std::int64_t(std::filesystem::file_size(native, error));
    // A size that cannot be had closes the stream again, as if the open had failed.
    if (error)
        m_stream.close();
}

bool InputFile::seek(std::int64_t offset)
{
    // Clears the end-of-file state an earlier short read left, which would make seekg fail.
    m_stream.clear();
    return bool(m_stream.seekg(offset));
}

std::int64_t InputFile::read(void* data, std::int64_t size)
{
    m_stream.read(static_cast<char*>(data), size);
    if (m_stream.bad())
        return -1;
    return m_stream.gcount();
}

AtomicOutputFile::AtomicOutputFile(const std::string& path) : m_path(path), m_temporary(path)
{
    if (!m_temporary.isOpen())
        throw fileCreateError(path);
}

void AtomicOutputFile::writeAt(std::int64_t offset, const void* data, std::size_t size)
{
    if (!m_temporary.writeAt(offset, data, size))
        throw fileCreateError(m_path);
}

void AtomicOutputFile::commit()
{
    if (!m_temporary.replaceTarget())
        throw fileCreateError(m_path);
}

} // namespace kelvanor
