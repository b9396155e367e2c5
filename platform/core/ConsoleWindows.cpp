#include "Console.h"

#include <string>
#include <windows.h>

namespace kelvanor {

namespace {

// The standard handle, or the parent's console when the program was started
// without one; null when there is neither.
HANDLE replyHandle(DWORD which)
{
    const HANDLE given = GetStdHandle(which);
    if (given != nullptr && given != INVALID_HANDLE_VALUE)
        return given;
    // Access denied: attached already, by an earlier reply.
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && GetLastError() != ERROR_ACCESS_DENIED)
        return nullptr;
    const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE)
        return nullptr;
    SetStdHandle(which, console);
    return console;
}

} // namespace

void writeReply(const QString& text, std::FILE* stream)
{
    const HANDLE handle = replyHandle(stream == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (!handle)
        return;
    // A console shows every character whatever its code page; a file or a pipe
    // gets the ANSI code page, as the program's files do.
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode)) {
        const std::wstring wide = text.toStdWString();
        DWORD written = 0;
        WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    const QByteArray bytes = text.toLocal8Bit();
    DWORD written = 0;
    std::fflush(stream);
    WriteFile(handle, bytes.constData(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

} // namespace kelvanor
