#!/usr/bin/env bash
# Builds the Debian package from a build folder and checks what a user would install: the files, the control fields
# (dependencies from dpkg-shlibdeps), the desktop entry, icon and AppStream metainfo, the man pages, completions,
# copyright and change log, the programs themselves, and lintian's verdict.
# Usage: package_check.sh BUILD_DIR VERSION
set -uo pipefail
build=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() {
    echo "FAIL: $*" >&2
    status=1
}

if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    echo "FAIL: cpack could not build the package" >&2
    exit 1
fi
arch=$(dpkg --print-architecture)
deb="$work/out/stocksplit_${version}_${arch}.deb"
[[ -f $deb ]] || {
    ls "$work/out" >&2
    echo "FAIL: no $(basename "$deb")" >&2
    exit 1
}
app_id=com.brevane.StockSplit

# Exactly these files: a missing one is a broken install, an extra one (a test, a header) does not belong.
expected=$(sort <<EOF2
usr/bin/stocksplit
usr/bin/stocksplit-cli
usr/bin/stocksplit-data
usr/share/applications/$app_id.desktop
usr/share/bash-completion/completions/stocksplit-cli
usr/share/bash-completion/completions/stocksplit-data
usr/share/doc/stocksplit/changelog.gz
usr/share/doc/stocksplit/copyright
usr/share/icons/hicolor/scalable/apps/$app_id.svg
usr/share/man/man1/stocksplit-cli.1.gz
usr/share/man/man1/stocksplit-data.1.gz
usr/share/man/man1/stocksplit.1.gz
usr/share/metainfo/$app_id.metainfo.xml
usr/share/stocksplit/translations/stocksplit_de.qm
EOF2
)
actual=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./||' | sort)
if [[ $actual != "$expected" ]]; then
    fail "the package's files differ from the expected list (< expected, > in the package):"
    diff <(echo "$expected") <(echo "$actual") >&2
fi
if dpkg-deb --fsys-tarfile "$deb" | tar -tv | awk '{print $2}' | grep -qv '^root/root$'; then
    fail "files not owned by root"
fi

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == stocksplit ]] || fail "Package is '$(field Package)'"
[[ $(field Version) == "$version" ]] || fail "Version is '$(field Version)', the build's is $version"
[[ $(field Architecture) == "$arch" ]] || fail "Architecture is '$(field Architecture)'"
[[ $(field Maintainer) =~ ^.+\ \<[^@\ ]+@[^@\ ]+\>$ ]] || fail "Maintainer '$(field Maintainer)' has no address"
depends=$(field Depends)
for needed in libc6 libqt6core6 libqt6widgets6 libsqlite3-0 libsodium23; do
    [[ ,$depends, =~ [,\ ]$needed[\ ,] ]] || fail "Depends lacks $needed: $depends"
done
[[ $(field Suggests) == *qt6-translations-l10n* ]] || fail "Suggests lacks qt6-translations-l10n: '$(field Suggests)'"
if [[ $depends =~ -dev|gtest|gmock|benchmark ]]; then
    fail "Depends names a build or test library: $depends"
fi

root="$work/root"
dpkg-deb -x "$deb" "$root"

# The stripped programs still run, and name themselves and the build's version.
for program in stocksplit stocksplit-cli stocksplit-data; do
    out=$(QT_QPA_PLATFORM=no-such-platform "$root/usr/bin/$program" --version 2>&1)
    [[ $out == "$program $version" ]] || fail "$program --version printed '$out'"
done

desktop="$root/usr/share/applications/$app_id.desktop"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" >&2 || fail "desktop-file-validate refused the desktop entry"
else
    echo "desktop-file-validate is not installed: the desktop entry was not validated"
fi
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
[[ -x $root/usr/bin/${exec_line%% *} ]] || fail "the desktop entry starts '$exec_line', which the package lacks"
icon=$(sed -n 's/^Icon=//p' "$desktop")
compgen -G "$root/usr/share/icons/hicolor/*/apps/$icon.*" >/dev/null || fail "no icon '$icon' in the package"

metainfo="$root/usr/share/metainfo/$app_id.metainfo.xml"
grep -q "<id>$app_id</id>" "$metainfo" || fail "the metainfo's id is not $app_id"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
    fail "the metainfo does not launch $app_id.desktop"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo has no release $version"
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$metainfo" >&2 || fail "appstreamcli refused the metainfo"
elif command -v appstream-util >/dev/null; then
    appstream-util validate-relax --nonet "$metainfo" >&2 || fail "appstream-util refused the metainfo"
else
    echo "neither appstreamcli nor appstream-util is installed: the metainfo was not validated"
fi

# The man pages are made from this build's --help, so they carry its version and its options.
for program in stocksplit stocksplit-cli stocksplit-data; do
    page="$root/usr/share/man/man1/$program.1.gz"
    gzip -t "$page" || fail "$program.1.gz is not gzip"
    zcat "$page" | grep -q "^\.TH .*\"$program $version\"" || fail "the man page of $program is not of $version"
    zcat "$page" | grep -q -- '\\-\\-version' || fail "the man page of $program lacks its options"
done
for completion in "$root"/usr/share/bash-completion/completions/*; do
    bash -n "$completion" || fail "$(basename "$completion") is not valid bash"
done

copyright="$root/usr/share/doc/stocksplit/copyright"
head -1 "$copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not in the copyright format"
grep -q '^ Brevane grants you a non-exclusive' "$copyright" || fail "the copyright file lacks the licence"
zcat "$root/usr/share/doc/stocksplit/changelog.gz" | head -1 | grep -q "^stocksplit ($version) " ||
    fail "the change log's first entry is not $version"

if command -v lintian >/dev/null; then
    # With --info, so that the hardening tags (informational) are seen: every program must carry the distribution's
    # hardening (fortified calls, stack protector, relro, bindnow).
    lintian --info --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1
    lintian_status=$?
    grep -v 'running with root privileges' "$work/lintian.log" >&2
    [[ $lintian_status -eq 0 ]] || fail "lintian found errors or warnings"
    if grep -q 'hardening-' "$work/lintian.log"; then
        fail "lintian finds programs built without the distribution's hardening: $(grep -o 'hardening-[a-z-]*.*' "$work/lintian.log" | sort -u | tr '\n' ' ')"
    fi
else
    echo "lintian is not installed: the package was not checked by it"
fi

[[ $status -eq 0 ]] && echo "The package $(basename "$deb") is complete."
exit $status
