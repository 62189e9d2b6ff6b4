// MoxLnoOutput: the shared debug stream. Writes go to a settable sink (standard error by
// default; null silences it). Doubles are written as a default-formatted std::ostream writes them.
#pragma once

#include <iosfwd>
#include <string>

class MoxLnoOutput
{
public:
  static MoxLnoOutput& GetOut();
  // Redirects the stream; null silences it. Returns the previous sink.
  static std::ostream* SetSink(std::ostream* iSink);
  static std::ostream* GetSink();

  MoxLnoOutput& operator<<(const char* iText);
  MoxLnoOutput& operator<<(const std::string& iText);
  MoxLnoOutput& operator<<(int iValue);
  MoxLnoOutput& operator<<(unsigned int iValue);
  MoxLnoOutput& operator<<(long iValue);
  MoxLnoOutput& operator<<(double iValue);

private:
  MoxLnoOutput() = default;
};
