/*
 * Records one-time notes as empty marker files; a marker whose existence cannot be checked counts
 * as absent.
 */
#include "DataFolder.h"

#include <fstream>

namespace kelvanor {
namespace fs = std::filesystem;

bool markFirstTime(const fs::path& folder, const std::string& marker)
{
    const fs::path path = folder / marker;
    std::error_code error;
    if (fs::exists(path, error))
        return false;
    std::ofstream{path};
    return true;
}

} // namespace kelvanor
