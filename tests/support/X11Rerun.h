#pragma once

// Runs the current test again in a child process on the xcb platform, so one test can use a real X server while
// the rest of its suite stays offscreen. Skips the test when no X server is set; the caller returns afterwards.
void rerunCurrentTestUnderX11();
