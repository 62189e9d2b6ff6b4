// StageTimer: times one stage of a run with the system services' timers and writes its line to
// the debug stream: a blank line, the label followed by the elapsed seconds, a blank line.
// The elapsed milliseconds are read as an unsigned 32-bit count.
#pragma once

#include "MoxLnoOutput.h"
#include "MoxTimers.h"

class StageTimer
{
public:
  StageTimer()
  {
    MoxStartLibServices();
    _Handle = MoxResetTimes(-1);
    MoxGetTimes(_Handle, _Elapsed, _Processor);
  }

  void WriteElapsed(const char* iLabel)
  {
    MoxGetTimes(_Handle, _Elapsed, _Processor);
    MoxLnoOutput::GetOut() << "\n";
    MoxLnoOutput::GetOut() << iLabel << static_cast<unsigned int>(_Elapsed) / 1000.0 << "\n";
    MoxLnoOutput::GetOut() << "\n";
  }

private:
  int _Handle = 0;
  int _Elapsed = 0;
  int _Processor = 0;
};
