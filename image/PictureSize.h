#pragma once
// Size checks shared by the readers and the writer.

#include <string>

namespace kelvanor {

// Throws pictureTooLargeError(path, ...) when a picture of this size is beyond
// the bounds. The caller has already made sure both sides are positive.
void checkPictureSize(const std::string& path, long long width, long long height);

// Throws invalidSizeError for a side below 1 and pictureTooLargeError beyond the bounds.
void checkTargetSize(const std::string& path, long long width, long long height);

} // namespace kelvanor
