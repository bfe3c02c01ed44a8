#pragma once
// The automation and test switches as the pump calls them.

namespace tolmar {

// Acts on the test and automation switches that are due. Does nothing until
// the automation module exists.
void run_test_hooks();

}  // namespace tolmar
