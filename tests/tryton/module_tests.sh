#!/usr/bin/env bash
# Runs the stocksplit module's tests with trytond's own runner, the module found as an installed module.
set -euo pipefail
source_dir=$1
work=$2
rm -rf "$work" && mkdir -p "$work"
"$source_dir/tryton/tools/module-path" "$work/python"
# A configuration of its own: trytond's configuration file wins over TRYTOND_* variables.
printf '[database]\nuri = sqlite://\npath = %s\n' "$work" >"$work/trytond.conf"
cd "$work"
exec env PYTHONPATH="$work/python" DB_NAME=:memory: PYTHONWARNINGS=ignore \
    /usr/bin/python3 /usr/lib/python3/dist-packages/trytond/tests/run-tests.py -c "$work/trytond.conf" -m stocksplit
