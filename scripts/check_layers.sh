#!/usr/bin/env bash
# The layout rule: a folder of src/ includes headers of its own folder and of the folders
# below it, never of one above it or beside it. Prints every include that breaks the rule.
set -euo pipefail
cd "$(dirname "$0")/../src"

# What each folder may include besides its own headers.
declare -A below=(
    [model]=""
    [checksum]=""
    [platform]=""
    [intake]="checksum model platform"
    [worker]="checksum model platform"
    [controller]="intake worker checksum model platform"
    [ui]="controller intake worker checksum model platform"
    [app]="ui controller intake worker checksum model platform"
)

status=0
for folder in "${!below[@]}"; do
    [ -d "$folder" ] || continue
    allowed=" $folder ${below[$folder]} "
    while IFS=: read -r file line text; do
        included=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1/' <<<"$text")
        top=${included%%/*}
        [ "$top" = "$included" ] && continue  # a generated header beside the file
        [ -n "${below[$top]+set}" ] || continue  # not one of src/'s folders
        if [[ "$allowed" != *" $top "* ]]; then
            echo "src/$file:$line: $folder/ includes $included, a header of $top/" >&2
            status=1
        fi
    done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$folder" || true)
done
[ "$status" -eq 0 ] && echo "layers: every include points down"
exit "$status"
