#pragma once
// The one error type of the program: its text is a finished German message
// (UTF-8) that the user sees as it stands.

#include <stdexcept>
#include <string>

namespace kelvanor {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The platform's own messages, in one place so that every layer words them alike.
Error fileOpenError(const std::string& path);      // Datei %s kann nicht geöffnet werden
Error noOpenerError(const std::string& path);      // ... and what the system lacks to open it
Error fileCreateError(const std::string& path);    // Datei %s kann nicht erstellt werden
Error othersFileError(const std::string& path);    // ... kann nicht erstellt werden, and that it is another user's
Error folderCreateError(const std::string& path);  // Ordner %s kann nicht erstellt werden
Error fileDeleteError(const std::string& path);    // Datei %s kann nicht gelöscht werden
Error profileWriteError(const std::string& path);  // nach %s kann nicht geschrieben werden
Error fileLockedError(const std::string& path);    // Datei %s ist gerade von einem anderen Programm gesperrt
Error invalidDateError(const std::string& text);   // '%s' ist kein gültiges Datum
Error listIndexError(long long index);             // Der Index der Liste überschreitet das Maximum (%d)
Error invalidBitmapError();                        // Bitmap ist ungültig
Error jpegError(int code);                         // JPEG-Fehlernr. %d

} // namespace kelvanor
