# Sourced by the scripts: a Wine prefix of the project's own, made once and reused.
# WINEPREFIX may be set by the caller; the default lies in the build folder.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export WINEPREFIX="${WINEPREFIX:-$root/build/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko install; no menu entries or desktop links written for the user.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree=;mshtml=;winemenubuilder.exe=d}"
export WINEARCH="${WINEARCH:-win64}"
# Wine takes its code page from the locale: the same one for every run.
export LANG=C.UTF-8
unset LC_ALL LC_CTYPE LC_COLLATE LC_MESSAGES LC_NUMERIC LC_TIME LC_MONETARY 2>/dev/null || true
# A new prefix links its Desktop and documents folders to HOME: give it a home of its own.
export HOME="${QL_WINE_HOME:-$root/build/wine-home}"
mkdir -p "$HOME"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w 2>/dev/null || true
fi
# The fonts that the windows name, as Windows users have them (Debian's Liberation fonts stand in),
# linked to a Chinese font for the characters they lack, as Windows links its own fonts.
if [ ! -f "$WINEPREFIX/.ql-fonts-3" ]; then
  # Wine's own fonts (Marlett draws the title bar's buttons, Tahoma the dialogs): Debian keeps them
  # where this Wine does not look, so they go into the prefix's Fonts folder, which it reads.
  cp -n /usr/share/wine/fonts/*.ttf /usr/share/wine/fonts/*.fon "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
  for pair in "Arial=Liberation Sans" "Times New Roman=Liberation Serif" "Courier New=Liberation Mono"; do
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "${pair%%=*}" /d "${pair#*=}" /f >/dev/null 2>&1 || true
  done
  for face in "Liberation Sans" "Liberation Serif" "Liberation Mono" Tahoma "MS Shell Dlg" "MS Shell Dlg 2" \
    "Microsoft Sans Serif"; do
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' /v "$face" \
      /t REG_MULTI_SZ /d "wqy-microhei.ttc,WenQuanYi Micro Hei" /f >/dev/null 2>&1 || true
  done
  wineserver -w 2>/dev/null || true
  touch "$WINEPREFIX/.ql-fonts-3"
fi
