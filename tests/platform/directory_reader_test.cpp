#include "DirectoryReader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

using namespace kelvanor;

namespace {

#ifndef _WIN32 // Linux's pseudo file systems; Windows shows none
// The visible mount at each mount point of this system and its type, from the
// kernel's table (the last mount at a point hides the ones before it).
std::map<std::string, std::string> mountTypes()
{
    std::map<std::string, std::string> types;
    std::ifstream table("/proc/self/mounts");
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        std::string source, point, type;
        fields >> source >> point >> type;
        if (point.find('\\') == std::string::npos) // no escaped blanks
            types[point] = type;
    }
    return types;
}

TEST(DirectoryReader, TellsPseudoFileSystemsByTheirType)
{
    const std::set<std::string> pseudo = {"proc", "sysfs", "devtmpfs", "devpts", "cgroup", "cgroup2", "debugfs",
                                          "tracefs", "securityfs", "pstore", "bpf", "mqueue", "configfs"};
    const std::set<std::string> ordinary = {"tmpfs", "ext4", "ext3", "xfs", "btrfs", "overlay", "vfat"};
    std::set<std::string> seen;
    for (const auto& [point, type] : mountTypes()) {
        if (!pseudo.contains(type) && !ordinary.contains(type))
            continue;
        const DirectoryReader reader(point);
        if (!reader.isOpen())
            continue; // a mount point this user may not list
        EXPECT_EQ(reader.isOnPseudoFileSystem(), pseudo.contains(type)) << point << " (" << type << ")";
        seen.insert(type);
    }
    // Every Linux has these two.
    for (const char* type : {"proc", "sysfs"})
        EXPECT_TRUE(seen.contains(type)) << type;
}
#endif

} // namespace
