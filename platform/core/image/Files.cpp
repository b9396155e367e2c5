#include "Files.h"

#include "Error.h"

#include <random>

namespace kelvanor {

std::filesystem::path filePath(const std::string& utf8)
{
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
    if (error)
        m_stream.close();
}

bool InputFile::seek(std::int64_t offset)
{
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

namespace {

std::string randomSuffix()
{
    static std::mt19937_64 random{std::random_device{}()};
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string suffix;
    for (int i = 0; i < 10; ++i)
        suffix += digits[random() % 36];
    return suffix;
}

} // namespace

AtomicOutputFile::AtomicOutputFile(const std::string& path) : m_path(path)
{
    std::error_code error;
    for (int attempt = 0; attempt < 10 && !m_stream.is_open(); ++attempt) {
        m_temporary = filePath(path + "." + randomSuffix() + ".tmp");
        if (!std::filesystem::exists(m_temporary, error) && !error)
            m_stream.open(m_temporary, std::ios::binary | std::ios::trunc);
    }
    if (!m_stream.is_open())
        throw fileCreateError(path);
}

AtomicOutputFile::~AtomicOutputFile()
{
    if (m_committed)
        return;
    m_stream.close();
    std::error_code ignored;
    std::filesystem::remove(m_temporary, ignored);
}

void AtomicOutputFile::writeAt(std::int64_t offset, const void* data, std::size_t size)
{
    if (!m_stream.seekp(offset) || !m_stream.write(static_cast<const char*>(data), std::streamsize(size)))
        throw fileCreateError(m_path);
}

void AtomicOutputFile::commit()
{
    m_stream.close();
    std::error_code error;
    if (m_stream.fail())
        throw fileCreateError(m_path);
    std::filesystem::rename(m_temporary, filePath(m_path), error);
    if (error)
        throw fileCreateError(m_path);
    m_committed = true;
}

} // namespace kelvanor
