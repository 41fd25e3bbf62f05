#!/usr/bin/env bash
# Draws docs/example-graph.png: CURVEPREP's size distribution and histogram
# (plot type 3) of two files the suite wrote itself, a DATUMO model
# (Z-V, DL 100 um, Ds 1 um, n 0.37) and a ZRX file (DL 20 um). Run it from
# the top of the source tree after building: docs/example-graph.sh [build]
set -euo pipefail
build=${1:-build}
top=$(pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp tests/curveprep/data/zv100_datumo.dat "$work/QV0001.DAT"
cp tests/curveprep/data/dl20_zrx.dat "$work/QV0002.DAT"
echo PL0001.DAT > "$work/PLNAME.DAT"
cd "$work"
printf '3\n2\nQV0001.DAT\nQV0002.DAT\nTwo powders of the suite\nZ-V model DL 100 um and a ZRX file DL 20 um\nn\nn\nn\n' |
  "$top/$build/bin/curveprep" > /dev/null
cp PL0001.PNG "$top/docs/example-graph.png"
echo "docs/example-graph.png written"
