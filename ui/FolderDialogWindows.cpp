#include "FolderDialog.h"

#include <QWidget>
#include <string>

#include <windows.h>
#include <shlobj.h>

namespace kelvanor {

namespace {

// The dialog's own caption reads "Ordner suchen"; the user sees the title there too.
int CALLBACK showTitle(HWND dialog, UINT message, LPARAM, LPARAM title)
{
    if (message == BFFM_INITIALIZED)
        SetWindowTextW(dialog, reinterpret_cast<const wchar_t*>(title));
    return 0;
}

} // namespace

// The shell's own dialog, from the level of the drives ("Dieser PC") down:
// nothing above it is shown, and only file-system folders can be accepted.
QString chooseFolder(QWidget* parent, const QString& title)
{
    const HWND owner = parent && parent->isVisible() ? reinterpret_cast<HWND>(parent->winId()) : GetActiveWindow();
    PIDLIST_ABSOLUTE drives = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(owner, CSIDL_DRIVES, &drives)))
        return {};
    const std::wstring text = title.toStdWString();
    wchar_t name[MAX_PATH] = {};
    BROWSEINFOW info{};
    info.hwndOwner = owner;
    info.pidlRoot = drives;
    info.pszDisplayName = name;
    info.lpszTitle = text.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    info.lpfn = showTitle;
    info.lParam = reinterpret_cast<LPARAM>(text.c_str());
    QString folder;
    if (const PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info)) {
        wchar_t path[MAX_PATH] = {};
        if (SHGetPathFromIDListW(chosen, path))
            folder = QString::fromWCharArray(path);
        CoTaskMemFree(chosen);
    }
    CoTaskMemFree(drives);
    return folder;
}

} // namespace kelvanor
