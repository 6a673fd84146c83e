#!/usr/bin/env bash
# Regenerates examples/example.vmq: the program's window opens the example,
# runs its spot path, control path and distributions again from its own
# fields and saves it; the example's test then checks the file written.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VELORIN_BUILD_DIR:-$root/build}"
cmake --build "$build" --target velorinProjectRoundTripTest
VELORIN_BUILD_DIR="$build" VELORIN_EXAMPLE_OUTPUT="$root/examples/example.vmq" \
  xvfb-run -a "$build/tests/velorinProjectRoundTripTest" --gtest_filter='ExampleProject.*'
