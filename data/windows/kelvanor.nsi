; The Kelvanor installer: makensis -DVERSION=x.y.z -DSTAGE=<program folder> -DOUTFILE=<setup.exe> kelvanor.nsi
; Installs for all users under Program Files (the settings then go to each
; user's roaming application data), with a Start-menu entry and an uninstaller,
; in German with the program's icon; its last page offers to start Kelvanor.
; /S installs and uninstalls without questions.

; A 64-bit installer for the 64-bit program (and for a Wine without 32-bit support).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"

Name "Kelvanor ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Kelvanor"
InstallDirRegKey HKLM "Software\Kelvanor" "InstallDir"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kelvanor"

; makensis reads the script from its own folder.
!define MUI_ICON "kelvanor.ico"
!define MUI_UNICON "kelvanor.ico"
!define MUI_ABORTWARNING
; Started as the user who installs, not with the installer's rights.
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Kelvanor jetzt starten"
!define MUI_FINISHPAGE_RUN_FUNCTION StartKelvanor
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\Hilfe.html"
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Hilfe anzeigen"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "German"

Function StartKelvanor
  Exec '"$WINDIR\explorer.exe" "$INSTDIR\kelvanor.exe"'
FunctionEnd

Section "Kelvanor"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File /r "${STAGE}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortCut "$SMPROGRAMS\Kelvanor.lnk" "$INSTDIR\kelvanor.exe" "--settings"
  WriteRegStr HKLM "Software\Kelvanor" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Kelvanor"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\kelvanor.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  ; A running program would keep its files.
  ExecWait '"$INSTDIR\kelvanor.exe" --quit'
  Delete "$SMPROGRAMS\Kelvanor.lnk"
  ; The user's start with the session ("kelvanor --autostart on") points here.
  DeleteRegValue HKCU "Software\Microsoft\Windows\CurrentVersion\Run" "Kelvanor"
  RMDir /r "$INSTDIR\platforms"
  RMDir /r "$INSTDIR\styles"
  Delete "$INSTDIR\*.dll"
  Delete "$INSTDIR\kelvanor.exe"
  Delete "$INSTDIR\Hilfe.html"
  Delete "$INSTDIR\uninstall.exe"
  ; The lock file a user's settings beside the program left there.
  Delete "$INSTDIR\.kelvanor.lock"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "Software\Kelvanor"
  ; The program's own data (the picture rendered ahead); the user's settings
  ; and log in the roaming application data stay.
  SetShellVarContext current
  RMDir /r "$LOCALAPPDATA\kelvanor"
SectionEnd
