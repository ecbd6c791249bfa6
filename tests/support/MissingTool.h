// What a test does when the machine lacks a tool or a right it needs: on a developer's machine
// without it, the test skips and says what is missing; in CI (CI=true), where scripts/deps.sh
// installed everything and the tests run as root, the same lack is a fault and the test fails.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace vesmar::test_support {

inline bool RunningInCi() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string_view(ci) == "true";
}

}  // namespace vesmar::test_support

// Skips the test, or fails it in CI, with what is missing streamed after it (on a line of its
// own); like GTEST_SKIP, it returns from the function:
//   if (!found) VESMAR_SKIP_UNLESS_CI() << "no dbus-daemon";
#define VESMAR_SKIP_UNLESS_CI()                                                                \
    return GTEST_MESSAGE_(::vesmar::test_support::RunningInCi()                                \
                              ? "missing in CI (CI=true), which must have it"                  \
                              : "skipped: missing on this machine (in CI, CI=true, it fails)", \
                          ::vesmar::test_support::RunningInCi()                                \
                              ? ::testing::TestPartResult::kFatalFailure                       \
                              : ::testing::TestPartResult::kSkip)
