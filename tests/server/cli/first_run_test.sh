#!/usr/bin/env bash
# The start script's first run on a fresh data folder: one school and its administrator, the sign-in
# printed once, the app's settings written; a second run makes nothing and prints nothing.
#   first_run_test.sh SERVER FIRST_RUN_SCRIPT
set -euo pipefail
server="$1"
first_run="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

export PIMBROOK_ADMIN_EMAIL="Direzione@Girasole.it"
export PIMBROOK_SCHOOL_NAME="Scuola Girasole"
first="$("$first_run" "$server" "$work/data" "$work/app.env" 54999)" || fail "first run exited with $?"
echo "$first"

grep -q '^School "Scuola Girasole" created, id ' <<<"$first" || fail "no school line"
grep -qx 'Administrator e-mail: direzione@girasole.it' <<<"$first" || fail "no e-mail line"
password="$(sed -n 's/^Administrator password: \([A-Za-z0-9]\{16\}\) .*/\1/p' <<<"$first")"
[ -n "$password" ] || fail "no generated password"
grep -qx "The app's settings were written to $work/app.env" <<<"$first" || fail "settings not reported"
grep -qx 'SUPABASE_URL=http://127.0.0.1:54999' "$work/app.env" || fail "wrong URL in the settings"
grep -q '^SUPABASE_ANON_KEY=..*' "$work/app.env" || fail "no anon key in the settings"
grep -q 'SERVICE_ROLE' "$work/app.env" && fail "the service key reached the app's settings"
# The password lives in the terminal only: no file of the data folder or the settings holds it.
if grep -rqF -- "$password" "$work"; then fail "the password was written to a file"; fi

settings_before="$(cat "$work/app.env")"
second="$("$first_run" "$server" "$work/data" "$work/app.env" 54999)" || fail "second run exited with $?"
[ -z "$second" ] || fail "second run printed: $second"
[ "$(cat "$work/app.env")" = "$settings_before" ] || fail "second run changed the settings"
echo "first run ok"
