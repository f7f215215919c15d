#!/usr/bin/env bash
# Builds the terrain and hull record fuzzer with clang's libFuzzer, ASan and
# UBSan into build/fuzz/kdterrain_fuzz. Run it as
#   build/fuzz/kdterrain_fuzz -max_total_time=300 build/fuzz/corpus testdata/kdterrain_fuzz
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
mkdir -p build/fuzz
sources=$(find src/gameapi/rigosdk src/vx2api/vxmath src/vx2api/vxcore src/platform/os \
  -name '*.cpp' ! -name '*_test.cpp' | sort)
clang++ -std=c++20 -O1 -g -fno-pie -no-pie -fno-exceptions -fno-rtti \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -Isrc fuzz/kdterrain_fuzz.cpp $sources -lpthread -o build/fuzz/kdterrain_fuzz
