#!/bin/sh
# Folders depend one way: app -> about, favorites, browsing -> controls ->
# platform (about and favorites may use browsing). A source file may include
# headers of its own folder and of the folders below it; this fails, naming
# each, on an include of a folder above its own or beside it. It reads the
# tree at $1, the repository root by default.
set -eu
cd "${1:-$(dirname "$0")/..}"
folders=
for folder in app about favorites browsing controls platform; do
    if [ -d "$folder" ]; then folders="$folders $folder"; fi
done
[ -n "$folders" ] || exit 0
# grep finds every include of a layered folder; awk judges each by rank.
# shellcheck disable=SC2086
grep -rnE --include='*.cpp' --include='*.h' \
    '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<](app|about|favorites|browsing|controls|platform)/' $folders |
    awk '
BEGIN {
    rank["platform"] = 0; rank["controls"] = 1; rank["browsing"] = 2
    rank["about"] = 3; rank["favorites"] = 3; rank["app"] = 4
}
{
    split($0, where, ":")
    split(where[1], path, "/")
    from = path[1]
    match($0, /["<][a-z]+\//)
    to = substr($0, RSTART + 1, RLENGTH - 2)
    if (to != from && rank[to] >= rank[from]) {
        match($0, /["<][^">]+[">]/)
        printf "%s:%s: %s/ includes %s of %s/, which is not below it\n", where[1], where[2], from, substr($0, RSTART, RLENGTH), to
        bad = 1
    }
}
END { exit bad }'
