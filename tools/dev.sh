#!/usr/bin/env bash
# Installs what is missing (Debian 12, as root), configures, builds, then
#   example : runs the example host
#   test    : what CI runs, each pass built once and its tests run in parallel:
#             1. everything under AddressSanitizer, LeakSanitizer and UBSan
#                (clang, warnings as errors); installed into a staging
#                prefix, a host is built out of tree against it, with
#                find_package and with pkg-config; then every test, and a
#                check that the tests left nothing in the temporary directory;
#             2. the bus client's tests under ThreadSanitizer (clang);
#             3. the bus parsers, the STEP reader, the member reader, the
#                older-model reader (and translation), the voxel-map reader
#                (and mesh), the STEP import, the newer-geometry file
#                reader and the older models' migration front end under libFuzzer, each for a bounded time (skip with KRO_SKIP_FUZZ=1).
#             KRO_SKIP_SANITIZE=1 skips passes 1 and 2 and builds and runs
#             every test in an optimised gcc build instead (-O2, warnings as
#             errors), with the same check of the installed tree.
# KRO_JOBS sets the parallel jobs (default: the processors available).
set -euo pipefail
mode="${1:-test}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

packages=(cmake ninja-build g++ clang libclang-rt-14-dev libgtest-dev libbenchmark-dev ccache pkg-config
          libocct-foundation-dev libocct-modeling-data-dev libocct-modeling-algorithms-dev
          libocct-data-exchange-dev libocct-ocaf-dev
          libopenvdb-dev libboost-iostreams-dev libboost-dev)
# OCCT's data exchange serves only the peer programs of the tests and the
# benchmarks (the STEP reader and writer the exchange is checked against).
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi

jobs="${KRO_JOBS:-$(nproc)}"
# Compiler cache: paths are taken relative to the checkout and the build
# folder is not hashed, so a warm cache serves a clone in another folder.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
# ccache hands the compiler paths relative to the build folder, which the
# relative source-position map strips; the absolute map beside it then has
# nothing to do and only names the clone's folder.
export CCACHE_IGNOREOPTIONS="${CCACHE_IGNOREOPTIONS:--fmacro-prefix-map=/*}"
build="${KRO_BUILD_DIR:-build}"
sanitize=1
[ "${KRO_SKIP_SANITIZE:-0}" = "1" ] && sanitize=0
if [ "$mode" = test ] && [ "$sanitize" = 1 ]; then
  # The tests run in the sanitizer build, which is also the one installed and
  # used by the out-of-tree host. The fuzzers are built here too: they link
  # the libraries this build makes (only the parsers they exercise are
  # compiled into them, with the fuzzer's coverage; the voxel maps' library
  # is built with that coverage and its fuzzer links its objects), so the
  # fuzzing pass needs no build of its own. Line tables are all a report's stacks need: full
  # debug information costs a fifth of the compile time and most of the link
  # time.
  build="${build}-asan"
  fuzz_here=OFF
  [ "${KRO_SKIP_FUZZ:-0}" != "1" ] && fuzz_here=ON
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKRO_SANITIZE=address \
    -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only -DCMAKE_C_FLAGS_DEBUG=-gline-tables-only -DKRO_WERROR=ON \
    -DKRO_BUILD_FUZZERS="$fuzz_here"
else
  werror=OFF
  [ "$mode" = test ] && werror=ON
  tests=ON
  [ "$mode" = example ] && tests=OFF
  # Optimised as RelWithDebInfo, without its debug information, which costs a
  # fifth of the compile time and most of the link time and serves no test.
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DKRO_WERROR="$werror" -DKRO_BUILD_TESTS="$tests"
fi
cmake --build "$build" -j "$jobs"
echo "[${SECONDS} s] built"

# The labels a build's tests carry, space-separated (asked from inside the
# build, where ctest keeps its log, not in the checkout).
labels_of() {
  (cd "$1" && ctest --print-labels) | sed -n 's/^  //p' | tr '\n' ' ' | sed 's/ $//'
}

# Runs the tests of a build (extra arguments select them) with a fresh
# temporary directory, and fails when a test leaves anything in it.
run_tests() {
  local dir="$1"
  shift
  local tmp
  tmp="$(mktemp -d)"
  TMPDIR="$tmp" TEST_TMPDIR="$tmp" ctest --test-dir "$dir" --output-on-failure -j "$jobs" "$@"
  if [ -n "$(ls -A "$tmp")" ]; then
    echo "tests left files in the temporary directory:" >&2
    ls -lA "$tmp" >&2
    rm -rf "$tmp"
    return 1
  fi
  rmdir "$tmp"
}

case "$mode" in
  example)
    "$build/bin/kro_example"
    ;;
  test)
    if [ "$sanitize" = 0 ]; then
      run_tests "$build" --timeout 600
      echo "[${SECONDS} s] tests: labels $(labels_of "$build"); nothing left in the temporary directory"
    fi

    if [ "$sanitize" = 1 ]; then
      # The host out of tree is instrumented like the libraries it links.
      KRO_CONSUMER_CXX=clang++ KRO_CONSUMER_FLAGS="-fsanitize=address,undefined" \
        ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 bash tools/consumer/check.sh "$build"
    else
      bash tools/consumer/check.sh "$build"
    fi
    echo "[${SECONDS} s] installed tree serves a host"

    if [ "$sanitize" = 1 ]; then
      # Every label under AddressSanitizer, LeakSanitizer and UBSan. The
      # processes the tests start (the bus peer, death-test children) are
      # built instrumented too and fail their test on a report.
      ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        run_tests "$build" --timeout 900
      echo "[${SECONDS} s] tests under sanitizers (address, leak, undefined; clang): clean over labels $(labels_of "$build")"\
           "and the processes their tests start (BusClient_peer, death-test children); nothing left in the"\
           "temporary directory"

      # The bus client under ThreadSanitizer: only what its tests need is built.
      tsan="${KRO_BUILD_DIR:-build}-tsan"
      CC=clang CXX=clang++ cmake -S . -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKRO_SANITIZE=thread \
        -DKRO_WERROR=ON -DKRO_BUILD_EXAMPLES=OFF
      cmake --build "$tsan" -j "$jobs" --target BusClient_tests BusClient_peer MainThreadQueue
      TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 run_tests "$tsan" --timeout 900 -L bus
      echo "[${SECONDS} s] thread sanitizer: clean over label bus and the processes its tests start (BusClient_peer)"
    fi

    if [ "${KRO_SKIP_FUZZ:-0}" != "1" ]; then
      # The parsers of outside input under libFuzzer, each for a short bounded
      # time: built with the sanitizer pass, else on their own.
      fuzz="$build"
      if [ "${KRO_SKIP_SANITIZE:-0}" = "1" ]; then
        fuzz="${KRO_BUILD_DIR:-build}-fuzz"
        CC=clang CXX=clang++ cmake -S . -B "$fuzz" -G Ninja -DKRO_BUILD_FUZZERS=ON -DKRO_BUILD_TESTS=OFF \
          -DKRO_BUILD_EXAMPLES=OFF
      fi
      cmake --build "$fuzz" --target BusClient_fuzz_parsers StepRuntime_fuzz_reader LegacyFileIO_fuzz_reader \
        Legacy_fuzz_reader SpatialMap_fuzz_reader IsoShapeExchange_fuzz_import LegacyDuplicate_fuzz_geometry_file \
        MigrationInput_fuzz_front_end -j "$jobs"
      # fuzzer program, seed corpus; the eight run side by side, each for its
      # own bounded time, and each must end without a crash. The mutations
      # start from a fixed seed, so a run repeats the one before it on the
      # same tree; KRO_FUZZ_SEED=0 draws a new seed for a longer search.
      pids=()
      for f in "BusClient_fuzz_parsers SystemServices/BusClient/fuzz/corpus" \
               "StepRuntime_fuzz_reader Platform/StepRuntime/fuzz/corpus" \
               "LegacyFileIO_fuzz_reader SystemServices/LegacyFileIO/fuzz/corpus" \
               "Legacy_fuzz_reader Platform/Legacy/fuzz/corpus" \
               "SpatialMap_fuzz_reader Platform/SpatialMap/fuzz/corpus" \
               "IsoShapeExchange_fuzz_import STEPIntegratedResources/IsoShapeExchange/fuzz/corpus" \
               "LegacyDuplicate_fuzz_geometry_file ZimPLXInteroperability/Zim2Nuvo/fuzz/corpus" \
               "MigrationInput_fuzz_front_end Platform/Legacy/fuzz/corpus"; do
        set -- $f
        corpus="$(mktemp -d)"
        # The readers of files write their inputs into a folder of their own
        # under TMPDIR: one per fuzzer, removed with its corpus; libFuzzer's
        # artifacts (slow or crashing inputs) go there too, kept on a failure.
        scratch="$(mktemp -d)"
        ( TMPDIR="$scratch" "$fuzz/bin/$1" -max_total_time="${KRO_FUZZ_SECONDS:-30}" -close_fd_mask=2 \
            -seed="${KRO_FUZZ_SEED:-1}" \
            -artifact_prefix="$scratch/" "$corpus" "$2" \
            > "$corpus.log" 2>&1 || { cat "$corpus.log" >&2; exit 1; }
          rm -rf "$corpus" "$corpus.log" "$scratch" ) &
        pids+=($!)
      done
      for p in "${pids[@]}"; do
        wait "$p"
      done
      echo "[${SECONDS} s] fuzzing (bus parsers, STEP reader, member reader, model reader and translation, voxel-map"\
           "reader and mesh, STEP import, newer-geometry file, migration front end): no crash"
    fi
    ;;
  *)
    echo "usage: tools/dev.sh example|test" >&2
    exit 2
    ;;
esac
