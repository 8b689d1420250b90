#!/usr/bin/env bash
# The snapshot and picture hand-over, the web view's server and picture threads
# and the pass list's worker under ThreadSanitizer, in a build of its own: the
# tracking thread writes while readers on other threads copy. Not part
# of CI, which it would lengthen by a whole build.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ORBIKON_TSAN_BUILD_DIR:-$root/build-tsan}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORBIKON_WERROR=ON \
  -DORBIKON_BENCH=OFF -DORBIKON_SDL=OFF -DORBIKON_TERMINAL=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread"
cmake --build "$build" -j"${ORBIKON_JOBS:-6}" --target test_remote
"$build/tests/test_remote" --gtest_filter='SnapshotBuffer.*:PictureExchange.*:PngCache.*:HttpViewUnderAttack.*:Attacks/*:Requests/*:UpcomingPasses*:RemoteViewTest.EventStreams*:RemoteViewTest.Twenty*:RemoteViewTest.ScreenPng*'
