#!/bin/bash
# What the desktop background costs when left running: CPU time as a share
# of one core and memory, for the supervising process and for each monitor's
# drawing process, at the default pace (SCATTER_PACE unset), on a headless
# Wayland desktop (sway, two outputs of different sizes) and on Xvfb with two
# RandR monitors. The display server's CPU is printed beside. Not a test: it
# prints figures for docs/performance.md.
#   bench/background_cost.sh [BUILD_DIR] [SECONDS] [PROGRAM]
# BUILD_DIR defaults to build/, SECONDS to 60, PROGRAM to scatter-background.
# Needs sway, swaymsg, Xvfb and xrandr (./go test sets them up); as root,
# sway runs as the user nobody.
set -euo pipefail
build=$(realpath "${1:-build}")
seconds=${2:-60}
program="$build/${3:-scatter-background}"
[ -x "$program" ] || { echo "background_cost: no $program (build it first)" >&2; exit 1; }
work=$(mktemp -d)
chmod 755 "$work"
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
ticks=$(getconf CLK_TCK)

# User and system time of a process, in clock ticks.
cpu_ticks() { awk '{ sub(/.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }
# A field of /proc/PID/status (VmRSS, VmHWM) in kB.
status_kb() { awk -v f="$2:" '$1 == f { print $2 }' "/proc/$1/status"; }
# The proportional share of the process's resident pages, in kB (pages it
# shares with the other processes of the program counted once across them).
pss_kb() { awk '$1 == "Pss:" { print $2 }' "/proc/$1/smaps_rollup"; }

# Measures the program (started as process $1, the display server $2) over
# `seconds` after a warm-up: one line per process.
measure() {
    local supervisor=$1 server=$2 label=$3 pid children before=() after=() i
    sleep 5
    children=($(cat "/proc/$supervisor/task/$supervisor/children"))
    local all=("$supervisor" "${children[@]}" "$server")
    for pid in "${all[@]}"; do before+=("$(cpu_ticks "$pid")"); done
    sleep "$seconds"
    for pid in "${all[@]}"; do after+=("$(cpu_ticks "$pid")"); done
    local total_pss=0
    for i in "${!all[@]}"; do
        pid=${all[$i]}
        local role="monitor $i"
        [ "$i" -eq 0 ] && role="supervisor"
        [ "$pid" = "$server" ] && role="display server"
        local share
        share=$(awk -v a="${before[$i]}" -v b="${after[$i]}" -v t="$ticks" -v s="$seconds" \
            'BEGIN { printf "%.3f", 100 * (b - a) / t / s }')
        if [ "$pid" = "$server" ]; then
            printf '%-8s %-15s cpu %7s %% of a core\n' "$label" "$role" "$share"
        else
            local pss
            pss=$(pss_kb "$pid")
            total_pss=$((total_pss + pss))
            printf '%-8s %-15s cpu %7s %% of a core  rss %6s kB  peak %6s kB  pss %6s kB\n' \
                "$label" "$role" "$share" "$(status_kb "$pid" VmRSS)" "$(status_kb "$pid" VmHWM)" \
                "$pss"
        fi
    done
    printf '%-8s %-15s pss %6s kB (the program, every process)\n' "$label" "all" "$total_pss"
}

# --- Wayland: headless sway with outputs of 1920x1080 and 1280x1024 ---
runtime="$work/runtime"
mkdir -m 700 "$runtime"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    chown nobody "$runtime"
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
fi
cat >"$work/sway.conf" <<EOF
output HEADLESS-1 resolution 1920x1080 position 0 0
output HEADLESS-2 resolution 1280x1024 position 1920 0
EOF
chmod 644 "$work/sway.conf"
env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$runtime" HOME="$runtime" WLR_BACKENDS=headless \
    WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 WLR_HEADLESS_OUTPUTS=2 \
    "${as_user[@]}" sway -c "$work/sway.conf" >"$work/sway.log" 2>&1 &
sway=$!
pids+=("$sway")
for _ in $(seq 100); do
    socket=$(cd "$runtime" && ls wayland-? 2>/dev/null | head -1) || true
    [ -n "$socket" ] && break
    sleep 0.1
done
[ -n "$socket" ] || { echo "background_cost: sway did not start" >&2; exit 1; }
sleep 1
env -u DISPLAY -u SCATTER_PACE -u SCATTER_CLOCK -u SCATTER_ADAPTER XDG_RUNTIME_DIR="$runtime" \
    WAYLAND_DISPLAY="$socket" "$program" >"$work/wayland.out" 2>&1 &
background=$!
pids+=("$background")
measure "$background" "$sway" wayland
kill "$background"
wait "$background" 2>/dev/null || true

# --- X11: Xvfb of 3200x1080 with RandR monitors of 1920x1080 and 1280x1024 ---
Xvfb -displayfd 9 -screen 0 3200x1080x24 -nolisten tcp -noreset 9>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
xvfb=$!
pids+=("$xvfb")
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
display=":$(head -1 "$work/display")"
DISPLAY=$display xrandr --setmonitor LEFT 1920/508x1080/286+0+0 screen >/dev/null
DISPLAY=$display xrandr --setmonitor RIGHT 1280/338x1024/270+1920+0 none >/dev/null
env -u WAYLAND_DISPLAY -u SCATTER_PACE -u SCATTER_CLOCK -u SCATTER_ADAPTER DISPLAY="$display" \
    "$program" >"$work/x11.out" 2>&1 &
background=$!
pids+=("$background")
measure "$background" "$xvfb" x11
