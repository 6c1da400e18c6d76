// Wall-clock time in seconds since 1970, for sections that pace themselves by
// real time. Tests may put a clock of their own in its place.
#pragma once

double WallClockSeconds();
using WallClockSource = double (*)();
void SetWallClockForTesting(WallClockSource source);  // null restores the real clock
