#include "Error.h"

namespace kelvanor {

Error fileOpenError(const std::string& path) { return Error("Datei " + path + " kann nicht geöffnet werden"); }
Error fileCreateError(const std::string& path) { return Error("Datei " + path + " kann nicht erstellt werden"); }
Error folderCreateError(const std::string& path) { return Error("Ordner " + path + " kann nicht erstellt werden"); }
Error fileDeleteError(const std::string& path) { return Error("Datei " + path + " kann nicht gelöscht werden"); }
Error profileWriteError(const std::string& path) { return Error("nach " + path + " kann nicht geschrieben werden"); }
Error invalidDateError(const std::string& text) { return Error("'" + text + "' ist kein gültiges Datum"); }
Error listIndexError(long long index)
{
    return Error("Der Index der Liste überschreitet das Maximum (" + std::to_string(index) + ")");
}
Error invalidBitmapError() { return Error("Bitmap ist ungültig"); }
Error jpegError(int code) { return Error("JPEG-Fehlernr. " + std::to_string(code)); }

} // namespace kelvanor
