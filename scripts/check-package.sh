#!/usr/bin/env bash
# Builds the Debian package and checks it as a user's machine would meet it:
#   - lintian finds no errors; the desktop entry and the AppStream metadata validate;
#   - the package holds the programs, language files, help PDFs, icons, file type and udev rule;
#   - the program started from the unpacked package (its own temporary root, HOME and XDG
#     folders temporary, no display) finds its language file and help in the share folder,
#     writes its settings into the user's configuration folder in the user's language, and
#     writes nothing into the package's folders.
# Usage: bash scripts/check-package.sh [build-folder]        (default build/)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

bash scripts/deps.sh dpkg-dev file lintian desktop-file-utils appstream poppler-utils
bash scripts/package.sh "$build"
deb=$(ls "$build"/zr907_*.deb)

fail() {
    echo "check-package: $*" >&2
    exit 1
}

echo "== lintian"
# Errors fail the check; warnings are shown for the record.
lintian_user=()
[ "$(id -u)" -eq 0 ] && lintian_user=(--allow-root)
lintian "${lintian_user[@]}" --fail-on error --tag-display-limit 0 "$deb"

work=$(mktemp -d "${TMPDIR:-/tmp}/zr907-pkg.XXXXXX")
app_pid=""
cleanup() {
    if [ -n "$app_pid" ]; then
        kill "$app_pid" 2>/dev/null || true
        wait "$app_pid" 2>/dev/null || true
    fi
    # The unpacked tree was made read-only below, as an installed one is.
    chmod -R u+w "$work" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

root="$work/root"
dpkg-deb -x "$deb" "$root"
share="$root/usr/share"

echo "== contents"
for f in usr/bin/ZR907ABC usr/bin/zr907-sim \
    usr/share/zr907/lang/1033.ini usr/share/zr907/lang/2052.ini usr/share/zr907/lang/1028.ini \
    usr/share/zr907/SystemIni/sys.ini \
    usr/share/zr907/help/Zr907EN.PDF usr/share/zr907/help/Zr907CN.PDF usr/share/zr907/help/Zr907TW.PDF \
    usr/share/zr907/help/en.md usr/share/zr907/help/zh_CN.md usr/share/zr907/help/zh_TW.md \
    usr/share/applications/com.orbek.zr907.desktop usr/share/metainfo/com.orbek.zr907.metainfo.xml \
    usr/share/icons/hicolor/scalable/apps/com.orbek.zr907.svg \
    usr/share/icons/hicolor/48x48/apps/com.orbek.zr907.png \
    usr/share/icons/hicolor/256x256/apps/com.orbek.zr907.png \
    usr/share/mime/packages/com.orbek.zr907.xml usr/lib/udev/rules.d/70-zr907.rules \
    usr/share/doc/zr907/copyright; do
    [ -e "$root/$f" ] || fail "the package lacks /$f"
done
[[ $(file -b "$share/icons/hicolor/48x48/apps/com.orbek.zr907.png") == *'48 x 48'* ]] || fail "48 px icon has the wrong size"
[[ $(file -b "$share/icons/hicolor/256x256/apps/com.orbek.zr907.png") == *'256 x 256'* ]] || fail "256 px icon has the wrong size"
grep -q 'TAG+="uaccess"' "$root/usr/lib/udev/rules.d/70-zr907.rules" || fail "udev rule without uaccess"
grep -q 'ID_MM_DEVICE_IGNORE' "$root/usr/lib/udev/rules.d/70-zr907.rules" || fail "udev rule does not keep ModemManager away"
if [ -e "$root/usr/bin/zr907" ]; then
    [ -e "$share/man/man1/zr907.1.gz" ] || fail "zr907 is packaged without its manual page"
    [ -e "$share/bash-completion/completions/zr907" ] || fail "zr907 is packaged without its bash completion"
fi
[[ $(dpkg-deb -f "$deb" Depends) == *qt6-qpa-plugins* ]] || fail "Depends lacks the Qt platform plugins"
# The manuals' text comes back from the PDFs, Chinese included.
pdf_has() { pdftotext "$share/zr907/help/$1" - | grep -c "$2" >/dev/null; }
pdf_has Zr907EN.PDF 'Troubleshooting' || fail "English help PDF without its text"
pdf_has Zr907CN.PDF '故障排除' || fail "Simplified Chinese help PDF without its text"
pdf_has Zr907TW.PDF '疑難排解' || fail "Traditional Chinese help PDF without its text"

echo "== desktop entry and metadata"
desktop-file-validate "$share/applications/com.orbek.zr907.desktop"
appstreamcli validate --no-net --explain "$share/metainfo/com.orbek.zr907.metainfo.xml"

echo "== the program from the unpacked package"
home="$work/home"
mkdir -p "$home" "$work/runtime"
chmod 700 "$work/runtime"
chmod -R a-w "$root"
touch "$work/started"
log="$work/program.log"
# A Traditional Chinese desktop: the first start must choose that language.
env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$work/runtime" LANG=zh_TW.UTF-8 \
    QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="zr907.paths.debug=true" \
    "$root/usr/bin/ZR907ABC" >"$log" 2>&1 &
app_pid=$!
config="$home/.config/ZR907ABC"
for _ in $(seq 100); do
    grep -q 'language file' "$log" 2>/dev/null && break
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.2
done
kill -0 "$app_pid" 2>/dev/null || { cat "$log" >&2; fail "the program ended by itself"; }
sleep 1
# SIGTERM ends the program as Quit does, writing its settings.
kill -TERM "$app_pid"
wait "$app_pid" || { cat "$log" >&2; fail "the program did not end cleanly"; }
app_pid=""
cat "$log"
grep -q "layout installed" "$log" || fail "the program did not recognise its installed layout"
grep -q "language file read: $share/zr907/lang/1028.ini" "$log" || fail "the program did not read its language file"
grep -q "help $share/zr907/help/" "$log" || fail "the program looks for its help elsewhere"
[ -f "$share/zr907/help/Zr907TW.PDF" ] || fail "the help PDF of the chosen language is missing"
[ -f "$config/sys.ini" ] || fail "no settings in $config"
grep -q '^LangCode=1028' "$config/sys.ini" || { cat "$config/sys.ini" >&2; fail "the first start did not choose the user's language"; }
grep -q '^InterFaceCode=2' "$config/sys.ini" || fail "the shipped default style was not kept"
written=$(find "$root" -newer "$work/started")
[ -z "$written" ] || fail "the program wrote into the package's folders: $written"

# The command-line program, installed beside it, shares the same settings folder.
if [ -e "$root/usr/bin/zr907" ]; then
    env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$home/.config" "$root/usr/bin/zr907" --help >/dev/null ||
        fail "zr907 --help failed"
    [ ! -e "$home/.config/zr907" ] || fail "zr907 keeps settings apart from the window's"
    # It speaks the chosen language from the installed language files: with no logger present
    # it says so in Simplified Chinese and ends with 69.
    set +e
    message=$(env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$home/.config" ZR907_EXTRA_BRIDGES= \
        "$root/usr/bin/zr907" --lang 2052 info 2>&1 >/dev/null)
    code=$?
    set -e
    [ "$code" -eq 69 ] || fail "zr907 info without a logger ended with $code, not 69"
    [[ $message == *未找到* ]] || fail "installed zr907 did not speak its language file: $message"
fi

echo "check-package: $deb is fine"
