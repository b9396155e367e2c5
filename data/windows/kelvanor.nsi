; The Kelvanor installer: makensis -DVERSION=x.y.z -DSTAGE=<program folder> -DOUTFILE=<setup.exe> kelvanor.nsi
; Installs for all users under Program Files (the settings then go to each
; user's roaming application data), with a Start-menu entry and an uninstaller.
; /S installs and uninstalls without questions.

; A 64-bit installer for the 64-bit program (and for a Wine without 32-bit support).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

Name "Kelvanor ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Kelvanor"
InstallDirRegKey HKLM "Software\Kelvanor" "InstallDir"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kelvanor"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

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
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "Software\Kelvanor"
SectionEnd
