/*
 * Builds the program's German error messages, passing each path or text through shownPath or
 * shownText before it enters the message. The compound messages extend the text of a simpler one.
 */
#include "Error.h"

#include "PathText.h"

namespace kelvanor {

Error fileOpenError(const std::string& path) { return Error("Datei " + shownPath(path) + " kann nicht geöffnet werden"); }
Error noOpenerError(const std::string& path)
{
#ifdef _WIN32
    // The lack is appended after the plain open message, e.g. "Datei X kann nicht geöffnet werden:
    // Diesem Dateityp ist kein Programm zugeordnet."
    const std::string lack = ": Diesem Dateityp ist kein Programm zugeordnet.";
#else
    // Documents open through xdg-open, which a plain Debian lacks.
    const std::string lack =
        ": Kein Programm zum Öffnen gefunden. Bitte das Paket xdg-utils installieren (sudo apt install xdg-utils).";
#endif
    // what() gives a const char*, and adding the std::string lack to it builds the combined text.
    return Error(fileOpenError(path).what() + lack);
}
Error fileCreateError(const std::string& path) { return Error("Datei " + shownPath(path) + " kann nicht erstellt werden"); }
Error othersFileError(const std::string& path)
{
    // The std::string wrap is needed here because the appended part is a literal, and two
    // character pointers cannot be added.
    return Error(std::string(fileCreateError(path).what())
                 + ": Sie gehört einem anderen Benutzer, und in diesem Ordner darf nur ihr Eigentümer sie ersetzen.");
}
Error folderCreateError(const std::string& path) { return Error("Ordner " + shownPath(path) + " kann nicht erstellt werden"); }
Error fileDeleteError(const std::string& path) { return Error("Datei " + shownPath(path) + " kann nicht gelöscht werden"); }
Error profileWriteError(const std::string& path) { return Error("nach " + shownPath(path) + " kann nicht geschrieben werden"); }
Error fileLockedError(const std::string& path)
{
    return Error("Datei " + shownPath(path) + " ist gerade von einem anderen Programm gesperrt");
}
Error invalidDateError(const std::string& text) { return Error("'" + shownText(text) + "' ist kein gültiges Datum"); }
Error listIndexError(long long index)
{
    // The index appears in parentheses as a plain decimal number, e.g. 12 gives "(12)".
    return Error("Der Index der Liste überschreitet das Maximum (" + std::to_string(index) + ")");
}
Error invalidBitmapError() { return Error("Bitmap ist ungültig"); }
Error jpegError(int code) { return Error("JPEG-Fehlernr. " + std::to_string(code)); }

} // namespace kelvanor
