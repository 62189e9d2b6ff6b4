// MoxTolerance: the platform's fixed epsilons, a length (model units) and an angle (radians).
#pragma once

class MoxTolerance
{
public:
  MoxTolerance(double iEpsilon, double iAngularEpsilon)
    : _Epsilon(iEpsilon), _AngularEpsilon(iAngularEpsilon)
  {
  }
  double GetEpsilon() const { return _Epsilon; }
  double GetAngularEpsilon() const { return _AngularEpsilon; }

private:
  double _Epsilon;
  double _AngularEpsilon;
};

// Length epsilon 1e-6 and angular epsilon 1e-6 radians: below the size of any feature of a
// control mesh in millimetres and far below the 5 degrees of the coarsest angular test built on it.
const MoxTolerance& MoxGetDefaultTolerance();
