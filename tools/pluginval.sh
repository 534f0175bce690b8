#!/usr/bin/env bash
# Runs Tracktion's pluginval at strictness 10 on the VST3 and LV2 bundles of both plug-ins, side
# by side, each in its own temporary HOME, under one virtual display. Fails when any run fails.
# Where the validator is not beside the clone (../shared/tools/pluginval), says so and succeeds.
set -euo pipefail
cd "$(dirname "$0")/.."

validator="$PWD/../shared/tools/pluginval/pluginval"
if [[ ! -x "$validator" ]]; then
    echo "pluginval: not found at $validator; plug-in validation skipped"
    exit 0
fi

# Its editor tests open windows: always on a virtual display of their own.
if [[ -z "${VORLAN_PLUGINVAL_DISPLAY:-}" ]]; then
    VORLAN_PLUGINVAL_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$@"
fi

build="$PWD/build"
lv2Uri() { sed -n 's/^<\(https:[^>:]*\)>$/\1/p' "$1/manifest.ttl" | head -n 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One validation: name, then the target (bundle path or LV2 URI), then an LV2 bundle to link.
validate() {
    local name=$1 target=$2 lv2Bundle=${3:-}
    local home="$work/$name"
    mkdir -p "$home/.lv2"
    if [[ -n "$lv2Bundle" ]]; then
        ln -s "$lv2Bundle" "$home/.lv2/"
    fi
    if HOME="$home" "$validator" --strictness-level 10 --validate-in-process --timeout-ms 120000 \
            "$target" >"$work/$name.log" 2>&1; then
        echo "pluginval: $name passed"
    else
        echo "pluginval: $name FAILED"
        cat "$work/$name.log"
        return 1
    fi
}

pids=()
for product in "VorlanViroduv:Vorlan Viroduv" "VorlanViroduvControl:Vorlan Viroduv Control"; do
    target=${product%%:*}
    name=${product#*:}
    artefacts="$build/${target}_artefacts/Release"
    lv2Bundle="$artefacts/LV2/$name.lv2"

    validate "$target-VST3" "$artefacts/VST3/$name.vst3" & pids+=($!)
    validate "$target-LV2" "$(lv2Uri "$lv2Bundle")" "$lv2Bundle" & pids+=($!)
done

status=0
for pid in "${pids[@]}"; do
    wait "$pid" || status=1
done
exit $status
