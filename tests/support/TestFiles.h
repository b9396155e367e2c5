#pragma once
// Whole files as bytes, for fixtures and checks.

#include <string>

namespace kelvanor::test {

std::string readFile(const std::string& path);
// Creates the parent folders as needed.
void writeFile(const std::string& path, const std::string& content);
bool fileExists(const std::string& path);

} // namespace kelvanor::test
