; The peer installer of the benchmark (scripts/bench): the same job as the installer, done as a
; vendor without it would do it with a general installer toolkit, in the ordinary NSIS 3 way with
; Modern UI 2. A yardstick, not a product: nothing ships it.
;
; What it does, as the installer does:
;   - a licence page whose install button waits for the agreement box, then a progress page that
;     moves on by itself, then a finish page (Czech texts, the installer's button captions, its
;     icon and its standard banner as the finish page's artwork);
;   - it reads the host's values in the 32-bit view of HKLM\Software\Tolvarin systems\merako 8
;     (appname; install: Language, update version, main path), stops with a message when Language
;     is missing or not "US", picks the set by the update version (the table of
;     install/resource_sets.toml, compared whole and case-sensitively; the trial by its appname,
;     with its read-only libraries made writable first) and copies the set's files from the
;     media's dll folder ($EXEDIR\dll: it runs from the same media folder as the installer) over
;     the host's files in its programs folder with CopyFiles.
; What it leaves out, as NSIS installers do:
;   - no verification of any file against a signed list (the installer's release build checks
;     every copy's SHA-256; its development build, which carries no list, does not: the benchmark
;     measures both against this one);
;   - no two-phase replace (the installer stages every file beside its target and only then
;     renames them over the host's; here a failure half way leaves the host half localised), no
;     flush of the copies to the disk before it says it is done, no check of the targets before
;     the first change;
;   - no second-start guard, no DLL-planting precautions beyond NSIS's own, no care for the end of
;     the session, and the error messages are NSIS's own few (a copy that fails says so, not why).
;
; Built by scripts/bench with Debian's makensis:
;   makensis -INPUTCHARSET UTF8 -DOUTFILE=PATH -DARTWORK=app/resources -DFACTS=TREE/facts [-DAMD64]
;     peer_installer.nsi
; FACTS is a configured build tree's facts folder, whose peer_sets.nsh holds the sets, the update
; versions that choose them and their plans, made from the product's table.
; AMD64 builds the x86-64 installer (NSIS's amd64-unicode stubs) that the benchmark times under
; wine64 beside the installer's x86-64 build; without it, the 32-bit one whose size it shows.

Unicode true
!ifdef AMD64
  Target amd64-unicode
!endif

!include MUI2.nsh
!include LogicLib.nsh

Name "české lokalizace MERAKO 8"
OutFile "${OUTFILE}"
RequestExecutionLevel admin

!define MUI_ICON "${ARTWORK}/program.ico"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${ARTWORK}/banner_standard_24.bmp"
!define MUI_ABORTWARNING

!define MUI_LICENSEPAGE_CHECKBOX
!define MUI_LICENSEPAGE_CHECKBOX_TEXT "&Souhlasím"
!define MUI_LICENSEPAGE_BUTTON "&Nainstalovat"
!insertmacro MUI_PAGE_LICENSE "peer_licence.txt"
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TITLE "Ukončení instalace"
!define MUI_FINISHPAGE_TEXT "Instalace češtiny proběhla úspěšně.$\r$\n$\r$\nHodně úspěchů přeje DUNVEL, s.r.o., service and support team"
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_LANGUAGE "Czech"

!define HOST_KEY "Software\Tolvarin systems\merako 8"

Var mainPath
Var set

; Stops the installation with MESSAGE, as the installer stops with its message box.
!macro Refuse MESSAGE
  MessageBox MB_OK|MB_ICONSTOP "${MESSAGE}" /SD IDOK
  Abort
!macroend

; Copies SOURCE (under the media's dll folder) over TARGET (under the host's main path).
!macro CopyOver SOURCE TARGET
  ClearErrors
  CopyFiles /SILENT "$EXEDIR\dll\${SOURCE}" "$mainPath${TARGET}"
  ${If} ${Errors}
    !insertmacro Refuse "Nebyli nalezeny soubory pro instalaci, instalace bude ukončena"
  ${EndIf}
!macroend

!include "${FACTS}/peer_sets.nsh"

Section "Lokalizace"
  SetRegView 32
  ReadRegStr $0 HKLM "${HOST_KEY}\install" "Language"
  ${If} $0 == ""
    !insertmacro Refuse "!!!! Nemáte nainstalován software MERAKO 8 !!!!$\r$\nProto bude instalace češtiny ukončena"
  ${EndIf}
  ${IfNot} $0 S== "US"
    !insertmacro Refuse "Byla zjišťena instalace Meraka 8, ale v jiném než anglickém jazyce."
  ${EndIf}
  ReadRegStr $mainPath HKLM "${HOST_KEY}\install" "main path"
  ReadRegStr $0 HKLM "${HOST_KEY}" "appname"
  StrCpy $0 $0 24
  ${If} $0 S== "Merako Version 8.2 Trial"
    StrCpy $set "${TRIAL_SET}"
  ${Else}
    ReadRegStr $1 HKLM "${HOST_KEY}\install" "update version"
    !insertmacro ChooseSet
    ${If} $set == ""
      !insertmacro Refuse "Tato verze instalátoru není určena pro Vaší verzi Meraka 8."
    ${EndIf}
  ${EndIf}

  ${If} $set == "${TRIAL_SET}"
    !insertmacro ClearTrialAttributes
  ${EndIf}
  !insertmacro CopySet
SectionEnd
