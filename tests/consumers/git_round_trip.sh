#!/usr/bin/env bash
# A real git repository set up as the README says: `git diff` shows `quorvane-cli diff`, and
# `git merge` merges profiles risk by risk; a clean merge of a weight and a new subrisk, then a
# conflicting pair of weights.
# Usage: git_round_trip.sh QUORVANE_CLI
set -euo pipefail
cli=$(realpath "$1")
command -v git >/dev/null || { echo "FAIL: git is not installed (Debian package git)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work GIT_CONFIG_NOSYSTEM=1 XDG_CONFIG_HOME=$work/config GIT_PAGER=cat LC_ALL=C.UTF-8
mkdir -p "$work/bin" && ln -s "$cli" "$work/bin/quorvane-cli"
export PATH=$work/bin:$PATH
failed=0
check() { # description, then a command that must succeed
    local what=$1; shift
    if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; failed=1; fi
}

git init -q -b main "$work/repo" && cd "$work/repo"
git config user.name Tester && git config user.email tester@example.invalid
# The README's set-up.
printf '*.qrv diff=quorvane\n*.qrv merge=quorvane\n' >.gitattributes
git config diff.quorvane.command 'f() { quorvane-cli diff -- "$2" "$5"; s=$?; test $s -eq 0 -o $s -eq 3; }; f'
git config merge.quorvane.name "Quorvane profile merge"
git config merge.quorvane.driver "quorvane-cli merge %O %A %B -o %A"

# A profile as the program writes it.
printf 'Risk=Board\n{\n\tIs100PerCentRisk=True\n\tRisk=Suppliers\n\t{\n\t\tWeight=1\n\t}\n\tRisk=Staff\n\t{\n\t\tWeight=1\n\t}\n}\n' >sketch.txt
quorvane-cli save sketch.txt -o Board.qrv --time 09:00:00 --today 01/06/1999
rm sketch.txt
git add .gitattributes Board.qrv && git commit -qm "Board profile"
cp Board.qrv "$work/base.qrv"

# Sets the weight of the direct subrisk $1 to $2 in Board.qrv, as an edit in the program would.
set_weight() {
    awk -v name="$1" -v weight="$2" '
        { line = $0; sub(/\r$/, "", line) }
        line == "\tRisk=" name { inside = 1 }
        inside && line ~ /^\t\tWeight=/ { sub(/Weight=[0-9-]+/, "Weight=" weight); inside = 0 }
        { print }' Board.qrv >Board.new && mv Board.new Board.qrv
}

git checkout -q -b weights
set_weight Suppliers 3
check "git diff shows the changed weight" grep -qF 'weight            Board \ Suppliers: 1 → 3' <(git diff)
git commit -qam "Suppliers weigh 3"

# A profile whose name begins with "-": git hands the working file's name as it is, which the
# tool must not take for an option.
cp Board.qrv ./-Draft.qrv
git add ./-Draft.qrv && git commit -qm "Draft"
cp Board.qrv Board.keep && set_weight Suppliers 4 && mv Board.qrv ./-Draft.qrv && mv Board.keep Board.qrv
check "git diff shows a change in a profile named -Draft.qrv" \
    grep -qF 'weight            -Draft \ Suppliers: 3 → 4' <(git diff -- ./-Draft.qrv)
git checkout -q -- ./-Draft.qrv && git rm -q ./-Draft.qrv && git commit -qm "No draft"

git checkout -q main
printf 'Risk=Staff\n{\n\tRisk=Payroll\n\t{\n\t\tWeight=2\n\t}\n}\n' >"$work/payroll.txt"
quorvane-cli import Board.qrv --into "Board \\ Staff" --from "$work/payroll.txt" -o Board.qrv
git commit -qam "Payroll under Staff"

check "the merge of a weight and a new subrisk is clean" git merge -q --no-edit weights
expected=$'weight            Board \\ Suppliers: 1 → 3\nadded             Board \\ Staff \\ Payroll (1 risk)'
got=$(quorvane-cli diff "$work/base.qrv" Board.qrv | head -2 || true)
check "the merged profile holds both changes" test "$got" = "$expected"
check "the merged profile is committed" test -z "$(git status --porcelain)"

# A conflicting pair: both branches change the weight of Staff.
git checkout -q -b theirs
set_weight Staff 5
git commit -qam "Staff weighs 5"
git checkout -q main
set_weight Staff 7
git commit -qam "Staff weighs 7"
status=0
git merge --no-edit theirs >"$work/merge.out" 2>&1 || status=$?
cat "$work/merge.out"
check "the conflicting merge fails" test "$status" -ne 0
check "the conflict is named with both values" grep -qF 'Staff: weight: ours 7, theirs 5' "$work/merge.out"
check "the file is left unmerged" grep -q '^UU Board.qrv' <(git status --porcelain)
check "the conflicted file is a whole profile keeping ours" \
    grep -qF 'weight            Board \ Staff: 1 → 7' <(quorvane-cli diff "$work/base.qrv" Board.qrv)
check "no conflict markers in it" bash -c '! grep -q "^<<<<<<<" Board.qrv'
git merge --abort
exit $failed
