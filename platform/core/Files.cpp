/*
 * Wraps stdio reading and the TemporaryFile writer. InputFile opens, sizes, seeks and reads in
 * blocks. AtomicOutputFile writes into its temporary file and turns every failure into
 * fileCreateError naming the target path.
 */
#include "Files.h"

#include "Error.h"
#include "FileOpen.h"

namespace kelvanor {

InputFile::InputFile(const std::string& path)
    : m_file(openForReading(path), &std::fclose)
{
    if (m_file)
        m_size = fileSize(m_file.get());
    // A file whose size cannot be found is closed, so isOpen() reports false.
    if (m_size < 0)
        m_file.reset();
}

bool InputFile::seek(std::int64_t offset)
{
    return seekFile(m_file.get(), offset);
}

std::int64_t InputFile::read(void* data, std::int64_t size)
{
    const std::size_t got = std::fread(data, 1, std::size_t(size), m_file.get());
    // A short count alone means the end of the file; only ferror marks a failure.
    if (got < std::size_t(size) && std::ferror(m_file.get()))
        return -1;
    return std::int64_t(got);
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
