; Tapquarry's Windows installer: a per-user install (no administrator rights) into
; %LOCALAPPDATA%\Programs\Tapquarry with a Start-menu shortcut and an uninstaller registered under the
; user's Uninstall key. The uninstaller removes what was installed and keeps the user's data (the web
; view profile and keys live in another folder).
;
; Silent update (what the update service runs): /S /UPDATE [/PID=<id of the running app>] waits for
; that process to end (ending it after 30 s), installs over the old version and starts the new one.
;
; Defines from build-installer.sh: VERSION, VERSION4 (four parts), OUT_FILE, ART (rendered art),
; FILES and UNFILES (the install and uninstall lists of the version tree).

Unicode true
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tapquarry"
!define EXE "tapquarry.exe"

Name "Tapquarry"
OutFile "${OUT_FILE}"
InstallDir "$LOCALAPPDATA\Programs\Tapquarry"
BrandingText "Tapquarry ${VERSION}"
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION4}"
VIFileVersion "${VERSION4}"
VIAddVersionKey /LANG=0 "ProductName" "Tapquarry"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "Tapquarry installer"
VIAddVersionKey /LANG=0 "LegalCopyright" "Tapquarry"

!define MUI_ICON "${ART}/tapquarry.ico"
!define MUI_UNICON "${ART}/tapquarry.ico"
!define MUI_HEADERIMAGE
!define MUI_HEADERIMAGE_RIGHT
!define MUI_HEADERIMAGE_BITMAP "${ART}/header.bmp"
!define MUI_HEADERIMAGE_UNBITMAP "${ART}/header.bmp"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${ART}/sidebar.bmp"
!define MUI_UNWELCOMEFINISHPAGE_BITMAP "${ART}/sidebar.bmp"
!define MUI_ABORTWARNING

!define MUI_WELCOMEPAGE_TITLE "$(WelcomeTitle)"
!define MUI_WELCOMEPAGE_TEXT "$(WelcomeText)"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TITLE "$(FinishTitle)"
!define MUI_FINISHPAGE_TEXT "$(FinishText)"
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "$(FinishRun)"
!define MUI_FINISHPAGE_RUN_FUNCTION StartApp
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Russian"
!include "texts.nsh"

Var UpdateMode
Var AppPid

Function .onInit
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/UPDATE" $1
  ${IfNot} ${Errors}
    StrCpy $UpdateMode 1
  ${EndIf}
  ClearErrors
  ${GetOptions} $0 "/PID=" $AppPid
  ${If} ${Errors}
    StrCpy $AppPid ""
  ${EndIf}
FunctionEnd

; The app started from its own folder, where it reads its tray icon.
Function StartApp
  SetOutPath "$INSTDIR"
  Exec '"$INSTDIR\${EXE}"'
FunctionEnd

; The app that asked for the update ends by itself after starting us; give it 30 s, then end it.
Function WaitForApp
  ${If} $AppPid == ""
    Return
  ${EndIf}
  System::Call 'kernel32::OpenProcess(i 0x00100001, i 0, i $AppPid) p .r1'
  ${If} $1 P<> 0
    System::Call 'kernel32::WaitForSingleObject(p r1, i 30000) i .r2'
    ${If} $2 <> 0
      System::Call 'kernel32::TerminateProcess(p r1, i 1)'
      System::Call 'kernel32::WaitForSingleObject(p r1, i 5000) i .r2'
    ${EndIf}
    System::Call 'kernel32::CloseHandle(p r1)'
  ${EndIf}
FunctionEnd

; A running copy keeps its program file open; ask the user to quit it (a silent run gives up).
Function EnsureAppClosed
  ${DoWhile} ${FileExists} "$INSTDIR\${EXE}"
    ClearErrors
    FileOpen $0 "$INSTDIR\${EXE}" a
    ${IfNot} ${Errors}
      FileClose $0
      ${Break}
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(AppRunning)" /SD IDCANCEL IDRETRY +2
    Abort
  ${Loop}
FunctionEnd

Section "Tapquarry"
  ${If} $UpdateMode == 1
    Call WaitForApp
  ${EndIf}
  Call EnsureAppClosed
  ; Over an older version: its own uninstaller, run in place, removes its files first, so that none
  ; the new version no longer has stays behind (and keeps the folder from going at uninstall).
  ${If} ${FileExists} "$INSTDIR\uninstall.exe"
    ExecWait '"$INSTDIR\uninstall.exe" /S _?=$INSTDIR'
  ${EndIf}
  SetOutPath "$INSTDIR"
  !include "${FILES}"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  SetOutPath "$INSTDIR"
  CreateShortCut "$SMPROGRAMS\Tapquarry.lnk" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0 SW_SHOWNORMAL "" "$(ShortcutComment)"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Tapquarry"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Tapquarry"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXE}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" "$0"

  ${If} $UpdateMode == 1
    Call StartApp
  ${EndIf}
SectionEnd

Section "Uninstall"
  ; Only what the installer put there: a file the user added keeps the folder.
  !include "${UNFILES}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Tapquarry.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  IfSilent +2
  MessageBox MB_OK|MB_ICONINFORMATION "$(UninstallDone)"
SectionEnd
