// Timers of the system services, on a steady clock. MoxResetTimes(-1) starts a new timer and
// returns its handle; MoxGetTimes gives the milliseconds elapsed since that reset (wall clock)
// and the processor milliseconds used by the process over the same span.
#pragma once

void MoxStartLibServices();
int MoxResetTimes(int iHandle);
void MoxGetTimes(int iHandle, int& oElapsedMilliseconds, int& oProcessorMilliseconds);
