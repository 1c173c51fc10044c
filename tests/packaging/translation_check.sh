#!/usr/bin/env bash
# Every text the sources pass through the translation has its German: lupdate reads the sources into a copy of the
# .ts file, and lrelease must find nothing unfinished in it (a text added or changed without its translation).
# Usage: translation_check.sh SOURCE_DIR LUPDATE LRELEASE
set -uo pipefail
source_dir=$1
lupdate=$2
lrelease=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for ts in "$source_dir"/translations/*.ts; do
    copy="$work/$(basename "$ts")"
    cp "$ts" "$copy"
    (cd "$source_dir" && "$lupdate" -silent -locations none -no-obsolete src -ts "$copy") || {
        echo "FAIL: lupdate could not read the sources into $(basename "$ts")" >&2
        status=1
        continue
    }
    report=$("$lrelease" "$copy" -qm "$work/out.qm" 2>&1)
    echo "$report"
    if ! grep -q ' 0 unfinished' <<<"$report" || grep -q 'untranslated' <<<"$report"; then
        echo "FAIL: $(basename "$ts") lacks translations of texts in the sources; run the update_translations target and translate them:" >&2
        grep -B2 'type="unfinished"' "$copy" | grep '<source>' | sed 's/^ *//' >&2
        status=1
    fi
done
exit $status
