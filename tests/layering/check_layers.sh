#!/usr/bin/env bash
# Checks the layers over the #include lines of the sources:
#   - server/ includes only its own code and the code it shares with the client (src/wire, src/net);
#   - a subsystem's core (src/<subsystem>/ outside ui/) includes no widget header and no ui/ header;
#   - src/<a>/ui includes no other subsystem's ui/, and src/ui (the widgets every window shares) none at all.
# The program (src/app) puts the subsystems together and may include every ui/; aulora-bot (src/bot) runs their
# cores only and is held to a core's rules.
#   check_layers.sh SOURCE_DIR QTWIDGETS_INCLUDE_DIR
set -uo pipefail
root=$1
widgets_dir=$2
programs=" app "
failures=0

fail() {
    echo "$1: $2"
    failures=$((failures + 1))
}

# Prints "line<TAB>delimiter<TAB>header" for every #include of a file; the delimiter is " or <.
includes() {
    grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "$1" |
        sed -E 's/^([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*([<"])([^>"]+)[>"].*/\1\t\2\t\3/'
}

is_widget_header() {
    local h=$1
    [[ $h == QtWidgets || $h == QtWidgets/* ]] && return 0
    [[ $h != */* && -f "$widgets_dir/$h" ]]
}

sources() {
    find "$@" -type f \( -name '*.h' -o -name '*.cpp' \) 2>/dev/null | sort
}

while IFS= read -r file; do
    rel=${file#"$root"/}
    while IFS=$'\t' read -r line delimiter header; do
        [[ $delimiter == '"' ]] || continue
        case $header in
        server/* | wire/* | net/*) ;;
        *) fail "$rel:$line" "the server includes \"$header\", which is not shared with it" ;;
        esac
    done < <(includes "$file")
done < <(sources "$root/server")

for dir in "$root"/src/*/; do
    area=$(basename "$dir")
    [[ $programs == *" $area "* ]] && continue
    while IFS= read -r file; do
        rel=${file#"$root"/}
        in_ui=false
        [[ $area == ui || $rel == */ui/* ]] && in_ui=true
        while IFS=$'\t' read -r line delimiter header; do
            if ! $in_ui; then
                is_widget_header "$header" && fail "$rel:$line" "a core file includes the widget header <$header>"
                [[ $header == ui/* || $header == */ui/* ]] && fail "$rel:$line" "a core file includes \"$header\""
            elif [[ $header == */ui/* && $header != "$area"/ui/* ]]; then
                fail "$rel:$line" "$area's windows include another subsystem's \"$header\""
            fi
        done < <(includes "$file")
    done < <(sources "$dir")
done

if ((failures > 0)); then
    echo "$failures include(s) break the layers"
    exit 1
fi
echo "layers hold"
