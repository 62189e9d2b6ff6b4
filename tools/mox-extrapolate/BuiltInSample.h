// The built-in sample: a curved open patch the program runs on when it is given no input.
#pragma once

#include <string>

// OBJ text of the sample: a 10 x 7 grid of quads on a gently curved surface, with one crease.
std::string BuiltInSampleObj();
