#!/usr/bin/env bash
# Installs what is missing (Debian 12, as root), configures, builds, then
#   example : runs the example host
#   test    : runs every test, then the platform tests again under
#             AddressSanitizer and LeakSanitizer (skip with KRO_SKIP_SANITIZE=1),
#             then fuzzes the bus parsers, the STEP reader and the member reader for a bounded time (skip with KRO_SKIP_FUZZ=1)
set -euo pipefail
mode="${1:-test}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

packages=(cmake ninja-build g++ clang libclang-rt-14-dev libgtest-dev libbenchmark-dev ccache
          libocct-foundation-dev libocct-modeling-data-dev libocct-modeling-algorithms-dev
          libopenvdb-dev libboost-iostreams-dev libboost-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi

jobs="$(nproc)"
build="${KRO_BUILD_DIR:-build}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$jobs"

case "$mode" in
  example)
    "$build/bin/kro_example"
    ;;
  test)
    ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600
    if [ "${KRO_SKIP_SANITIZE:-0}" != "1" ]; then
      san="${build}-asan"
      cmake -S . -B "$san" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKRO_SANITIZE=ON -DKRO_PLATFORM_ONLY=ON
      cmake --build "$san" -j "$jobs"
      ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir "$san" --output-on-failure -j "$jobs" --timeout 900 -L platform
    fi
    if [ "${KRO_SKIP_FUZZ:-0}" != "1" ]; then
      # The bus parsers under libFuzzer, for a short bounded time.
      fuzz="${build}-fuzz"
      CC=clang CXX=clang++ cmake -S . -B "$fuzz" -G Ninja -DKRO_BUILD_FUZZERS=ON -DKRO_BUILD_TESTS=OFF \
        -DKRO_BUILD_EXAMPLES=OFF
      cmake --build "$fuzz" --target BusClient_fuzz_parsers StepRuntime_fuzz_reader LegacyFileIO_fuzz_reader -j "$jobs"
      corpus="$(mktemp -d)"
      "$fuzz/bin/BusClient_fuzz_parsers" -max_total_time="${KRO_FUZZ_SECONDS:-30}" -close_fd_mask=2 \
        "$corpus" SystemServices/BusClient/fuzz/corpus
      rm -rf "$corpus"
      # The STEP physical-file reader, the same way.
      corpus="$(mktemp -d)"
      "$fuzz/bin/StepRuntime_fuzz_reader" -max_total_time="${KRO_FUZZ_SECONDS:-30}" -close_fd_mask=2 \
        "$corpus" Platform/StepRuntime/fuzz/corpus
      rm -rf "$corpus"
      # The older-model member reader, the same way.
      corpus="$(mktemp -d)"
      "$fuzz/bin/LegacyFileIO_fuzz_reader" -max_total_time="${KRO_FUZZ_SECONDS:-30}" -close_fd_mask=2 \
        "$corpus" SystemServices/LegacyFileIO/fuzz/corpus
      rm -rf "$corpus"
      echo "fuzzing: no crash"
    fi
    ;;
  *)
    echo "usage: tools/dev.sh example|test" >&2
    exit 2
    ;;
esac
