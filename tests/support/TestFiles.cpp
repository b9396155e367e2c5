/*
 * Reads and writes whole files as raw bytes and tests whether a path exists; a write first creates
 * any missing parent folders.
 */
#include "TestFiles.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace kelvanor::test {

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeFile(const std::string& path, const std::string& content)
{
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A bare file name has an empty parent, so create_directories is skipped for it.
    if (!parent.empty())
        std::filesystem::create_directories(parent);
    std::ofstream(path, std::ios::binary) << content;
}

bool fileExists(const std::string& path)
{
    return std::filesystem::exists(path);
}

} // namespace kelvanor::test
