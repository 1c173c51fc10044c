#!/usr/bin/env bash
# Makes, once per test run, the Tryton database every Tryton test starts its server from (a copy of it): the
# stocksplit module, a company with its warehouse and no products, and the users admin, second (Stock group) and
# clerk (no Stock group), their generated passwords in OUT/passwords/LOGIN.
#     prepare_fixture.sh SOURCE_DIR OUT
set -euo pipefail
source_dir=$1 out=$2
rm -rf "$out"
mkdir -p "$out/passwords" "$out/db"
umask 077
for login in admin second clerk; do
    printf '%s-%s\n' "$login" "$(head -c 18 /dev/urandom | base64 | tr -d '/+=')" >"$out/passwords/$login"
done
password() { head -n 1 "$out/passwords/$1"; }
printf '[{"login": "second", "password": "%s", "stock": true}, {"login": "clerk", "password": "%s", "stock": false}]\n' \
    "$(password second)" "$(password clerk)" >"$out/users.json"
head -n 1 "$source_dir/tryton/demo-catalogue.csv" >"$out/empty.csv"
"$source_dir/tryton/tools/prepare-database" "$out/db" stocksplit "$out/empty.csv" "$out/passwords/admin" \
    "$out/users.json"
rm -f "$out/users.json"
