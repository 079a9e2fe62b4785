#!/usr/bin/env bash
# Installs a configured build into an empty staging prefix, then builds a host
# outside the source tree against that prefix, once with find_package and once
# with pkg-config, and runs both: the example host's output must equal the
# in-tree example host's, and the layout probe must pass.
#   bash tools/consumer/check.sh <build folder>
# KRO_CONSUMER_CXX and KRO_CONSUMER_FLAGS give the host's compiler and the
# flags it needs (a sanitizer build's host is instrumented like its libraries).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$(cd "$1" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
cxx="${KRO_CONSUMER_CXX:-c++}"
extra="${KRO_CONSUMER_FLAGS:-}"

cmake --install "$build" --prefix "$prefix" >/dev/null

# Only deliverables are installed: no test program, test double or internal
# header (the operators' debug and engine headers included).
for f in EntryPointProbe MainThreadQueue KROGeomOCCT.h KROBusInternal.h KROCubeFixture.h KROHybDebug.h \
  KROhkDbgPilot.h KROHybOperatorImp.h KROGCellIntersect.h KROTopOpArguments.h KROPrimitivesInternal.h \
  KROSweepEngine.h KROSweepKinds.h; do
  if [ -n "$(find "$prefix" -name "*$f*" -print -quit)" ]; then
    echo "consumer: $f must not be installed" >&2
    exit 1
  fi
done

# The sources, copied out of the tree.
src="$work/src"
mkdir -p "$src"
cp "$root/tools/consumer/CMakeLists.txt" "$root/tools/consumer/probe.cpp" "$root/examples/example_host.cpp" "$src/"
# The example host prints each step's time last on its line ("[1.2 ms]"):
# outputs are compared without it, and without the STEP file's size, which
# follows the clock (the file's date and time are written as plain numbers).
untimed() { sed -E -e 's/ \[[0-9.]+ ms\]$//' -e 's/[0-9]+ bytes/N bytes/'; }
expected="$("$build/bin/kro_example" | untimed)"

# 1. CMake package.
cmake -S "$src" -B "$work/cmake-build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_CXX_COMPILER="$(command -v "$cxx")" -DCMAKE_CXX_FLAGS="$extra" -DCMAKE_CXX_COMPILER_LAUNCHER= >/dev/null
cmake --build "$work/cmake-build" >/dev/null
[ "$("$work/cmake-build/kro_consumer_example" | untimed)" = "$expected" ] || {
  echo "consumer (find_package): the example host's output differs from the in-tree host's" >&2
  exit 1
}
"$work/cmake-build/kro_consumer_probe" "$prefix/lib"

# 2. pkg-config.
export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
flags="$(pkg-config --cflags --libs BrepOps PlatformObjectModel PlatformExchange IsoShapeExchange PlatformStepAP203)"
# shellcheck disable=SC2086
"$cxx" -std=c++17 -O1 $extra "$src/example_host.cpp" -o "$work/pc_example" $flags -Wl,-rpath,"$prefix/lib"
[ "$("$work/pc_example" | untimed)" = "$expected" ] || {
  echo "consumer (pkg-config): the example host's output differs from the in-tree host's" >&2
  exit 1
}

echo "consumer: installed tree used through find_package and pkg-config; example host output:"
echo "$expected"
