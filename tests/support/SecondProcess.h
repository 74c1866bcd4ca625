#pragma once

// How long a test waits on a program it started afresh (this test program running one disabled case,
// as another program of the user would; the fake server program; the service): a sanitizer build on
// a loaded machine can take most of a minute only to start one. A guard against a hang, never a
// measure.
inline constexpr int kSecondProcessWait = 120'000;  // ms
