#!/bin/sh
# Folders depend one way. Each folder that holds sources has a rank below;
# a source file may include headers of its own folder and of folders ranked
# below its own, never of one ranked above or beside it (about/ and
# favorites/ are beside each other, and so are the test groups). Every
# source file (.c, .cc, .cpp, .h, .hh, .hpp) of the tree is judged: one in a
# folder the table does not rank fails the check, so a new folder is ranked
# when it is made. An include names a folder from the repository root, or,
# for the tests' folders, from tests/ ("support/HttpServer.h"); one that
# climbs with ".." fails, as does one that names a folder of ours that the
# table does not rank (such as platform/ itself, which holds only its
# folders). This reads the tree at $1, the repository root by default, and
# names each include it refuses; when none, it says how much it judged.
set -eu
cd "${1:-$(dirname "$0")/..}"

# The ranks. docs/layout.md says what each folder holds.
ranks='
platform/base   0  errors, number and text conversions, owned references, files
platform/vcl    1  the toolkit stand-in: controls, forms, the application
platform/store  2  stores and services: INI, registry, folders, shortcuts, shell dialogs
platform/web    3  the engine wrapper: the browser view, its parts, the web context
controls        4
browsing        5
about           6
favorites       6
app             7
options         8
tools           8
tests/support   9
tests/*        10
bench          10
'

# Every source file, whatever its folder, with each of its include lines;
# a file without includes is counted too. Build trees and hidden folders
# are not sources.
find . \( -path './build*' -o -path './.*' \) -prune -o -type f \
    \( -name '*.c' -o -name '*.cc' -o -name '*.cpp' -o -name '*.h' -o -name '*.hh' -o -name '*.hpp' \) -print |
    sed 's|^\./||' | sort |
    while IFS= read -r file; do
        printf 'FILE\t%s\n' "$file"
        grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' "$file" | sed "s|^|INCLUDE\t$file\t|" || true
    done |
    awk -F '\t' -v ranks="$ranks" -v groups="$(ls -d tests/*/ 2>/dev/null | tr '\n' ' ')" '
BEGIN {
    n = split(groups, group, " ")
    for (i = 1; i <= n; i++) {
        sub(/\/$/, "", group[i])
        is_group[group[i]] = 1
    }
    n = split(ranks, lines, "\n")
    for (i = 1; i <= n; i++) {
        if (split(lines[i], field, " ") < 2) continue
        rank[field[1]] = field[2] + 0
        split(field[1], part, "/")
        ours[part[1]] = 1
    }
}
# The ranked folder that a folder path stands for, or "".
function ranked(folder,    part, count) {
    if (folder in rank) return folder
    count = split(folder, part, "/")
    if (count == 2 && folder in is_group) return "tests/*"
    return ""
}
# The folder a file lies in.
function folder_of(path) {
    return sub(/\/[^\/]*$/, "", path) ? path : ""
}
$1 == "FILE" {
    files++
    folder = folder_of($2)
    if (ranked(folder) == "") {
        printf "%s: its folder %s/ has no rank in scripts/check-includes.sh\n", $2, folder
        bad = 1
    } else if (!(folder in seen)) {
        seen[folder] = 1
        folders++
    }
    next
}
$1 == "INCLUDE" {
    file = $2
    colon = index($3, ":")
    line = substr($3, 1, colon - 1)
    text = substr($3, colon + 1)
    match(text, /["<][^">]*[">]/)
    quoted = substr(text, RSTART, RLENGTH)
    target = substr(quoted, 2, RLENGTH - 2)
    from_folder = folder_of(file)
    from = ranked(from_folder)
    if (target ~ /(^|\/)\.\.(\/|$)/) {
        printf "%s:%s: %s/ includes %s, which climbs with \"..\": name the folder from the root\n", file, line, from_folder, quoted
        bad = 1
        next
    }
    dir = folder_of(target)
    if (dir == "" || from == "") next
    to = ranked(dir)
    to_folder = dir
    if (to == "" && ("tests/" dir) in is_group) {
        to_folder = "tests/" dir
        to = ranked(to_folder)
    }
    if (to == "") {
        split(dir, part, "/")
        if (part[1] in ours) {
            printf "%s:%s: %s/ includes %s of %s/, which has no rank in scripts/check-includes.sh\n", file, line, from_folder, quoted, dir
            bad = 1
        }
        next
    }
    if (to_folder != from_folder && rank[to] >= rank[from]) {
        printf "%s:%s: %s/ includes %s of %s/, which is not below it\n", file, line, from_folder, quoted, to_folder
        bad = 1
    }
}
END {
    if (!bad) printf "includes: %d files in %d folders judged, each includes only its own folder and folders below it\n", files, folders
    exit bad
}'
