// The debug stream and its sink.
#include "MoxLnoOutput.h"

#include <iostream>

namespace
{
// Returns a reference to the pointer itself, so SetSink can replace the sink by assigning through
// it.
std::ostream*& Sink()
{
  static std::ostream* sink = &std::cerr;
  return sink;
}
}  // namespace

MoxLnoOutput& MoxLnoOutput::GetOut()
{
  static MoxLnoOutput out;
  return out;
}

// The sink is borrowed, not owned: the caller must keep it alive until another one is set.
std::ostream* MoxLnoOutput::SetSink(std::ostream* iSink)
{
  std::ostream* previous = Sink();
  Sink() = iSink;
  return previous;
}

std::ostream* MoxLnoOutput::GetSink()
{
  return Sink();
}

MoxLnoOutput& MoxLnoOutput::operator<<(const char* iText)
{
  // Inserting a null const char* into a std::ostream is undefined, so null text is skipped and the
  // chain goes on.
  if (Sink() != nullptr && iText != nullptr)
    *Sink() << iText;
  return *this;
}

MoxLnoOutput& MoxLnoOutput::operator<<(const std::string& iText)
{
  if (Sink() != nullptr)
    *Sink() << iText;
  return *this;
}

MoxLnoOutput& MoxLnoOutput::operator<<(int iValue)
{
  if (Sink() != nullptr)
    *Sink() << iValue;
  return *this;
}

MoxLnoOutput& MoxLnoOutput::operator<<(unsigned int iValue)
{
  if (Sink() != nullptr)
    *Sink() << iValue;
  return *this;
}

MoxLnoOutput& MoxLnoOutput::operator<<(long iValue)
{
  if (Sink() != nullptr)
    *Sink() << iValue;
  return *this;
}

MoxLnoOutput& MoxLnoOutput::operator<<(double iValue)
{
  // The sink's own precision applies: at the default of six digits, 0.1234567 prints as 0.123457.
  if (Sink() != nullptr)
    *Sink() << iValue;
  return *this;
}
