// SPDX-License-Identifier: MIT
// The test harness's one reset of the class-wide state of the client and the
// engine. ctest runs every case in a process of its own; running a whole test
// executable directly runs them all in one, and there a value one case left
// behind (a handler pointing at its locals, a cached setting, a flag, an
// error state) must not reach the next. The harness's main (TestMain.cpp)
// calls ResetClassWideState before every case, plain TEST and fixture alike.
//
// Each value goes back to what a fresh process holds, through the classes'
// public faces where they have one; classes whose state is private or cached
// expose ResetClassStateForTests, used by this file alone. A class that gains
// class-wide state a test can change gets its line here.
#pragma once

namespace orv::test {

void ResetClassWideState();

}  // namespace orv::test
