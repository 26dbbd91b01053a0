; The Windows installer: for the user who runs it, without administrator rights, into the
; user's own programs folder, with a Start-menu entry and an uninstaller.
; makensis -DVERSION=1.3.0 -DSTAGE=<the unpacked zip's folder> -DOUTFILE=<setup.exe> vezora.nsi
Unicode true
; A 64-bit installer for a 64-bit program: it also runs where only 64-bit Windows programs do.
Target amd64-unicode
!include "MUI2.nsh"

Name "Vezora ${VERSION}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\Vezora"
InstallDirRegKey HKCU "Software\Vezora" "InstallDir"
SetCompressor /SOLID lzma

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vezora"

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Turkish"

Section "Vezora"
    SetOutPath "$INSTDIR"
    File /r "${STAGE}\*.*"
    WriteUninstaller "$INSTDIR\Kaldir.exe"
    CreateShortcut "$SMPROGRAMS\Vezora.lnk" "$INSTDIR\Vezora.exe"
    WriteRegStr HKCU "Software\Vezora" "InstallDir" "$INSTDIR"
    ; Where Windows' list of programs finds it, for this user.
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Vezora"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Vezora"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Vezora.exe"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Kaldir.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Kaldir.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    Delete "$SMPROGRAMS\Vezora.lnk"
    RMDir /r "$INSTDIR"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    DeleteRegKey HKCU "Software\Vezora"
SectionEnd
