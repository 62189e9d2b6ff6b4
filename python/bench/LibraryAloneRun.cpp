// mox-bench-library-run: the library alone on the arrays of a mesh, for comparison with the
// Python module's call on the same arrays (python/bench/module-overhead writes them). Each round
// builds the mesh through MoxSobBuildMeshFromArrays, then factory, length, Run(), deletes the
// operator and the mesh; prints
// the milliseconds of every round on one line.
//
//   mox-bench-library-run ARRAYS.bin LENGTH ROUNDS
//
// ARRAYS.bin: three int64 (vertices, faces, corners), the coordinates (double x, y, z per vertex),
// the face sizes (int32) and the corners (int32), native byte order.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

#include "MoxLnoOutput.h"
#include "MoxSmaMeshExtrapole.h"
#include "MoxSobMesh.h"
#include "MoxSobMeshFromArrays.h"

int main(int argc, char** argv)
{
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s ARRAYS.bin LENGTH ROUNDS\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  int64_t sizes[3] = {0, 0, 0};
  in.read(reinterpret_cast<char*>(sizes), sizeof(sizes));
  std::vector<double> coords(static_cast<size_t>(3 * sizes[0]));
  std::vector<int> faceSizes(static_cast<size_t>(sizes[1])), corners(static_cast<size_t>(sizes[2]));
  in.read(reinterpret_cast<char*>(coords.data()), static_cast<std::streamsize>(coords.size() * sizeof(double)));
  in.read(reinterpret_cast<char*>(faceSizes.data()), static_cast<std::streamsize>(faceSizes.size() * sizeof(int)));
  in.read(reinterpret_cast<char*>(corners.data()), static_cast<std::streamsize>(corners.size() * sizeof(int)));
  if (!in) {
    std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
    return 2;
  }
  const double length = std::atof(argv[2]);
  const int rounds = std::atoi(argv[3]);
  MoxLnoOutput::SetSink(nullptr);

  MoxSobMeshArrays arrays;
  arrays.coords = coords.data();
  arrays.nbVertices = static_cast<int>(sizes[0]);
  arrays.faceSizes = faceSizes.data();
  arrays.nbFaces = static_cast<int>(sizes[1]);
  arrays.faceCorners = corners.data();
  // Round 0 warms the process up (allocator, page faults) as the module's process is warm; it is
  // not printed.
  for (int round = 0; round <= rounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    MoxSobMeshArraysError error;
    std::unique_ptr<MoxSobMesh> mesh = MoxSobBuildMeshFromArrays(arrays, &error);
    if (!mesh) {
      std::fprintf(stderr, "%s: %s\n", argv[0], error.ToString().c_str());
      return 1;
    }
    MoxSmaMeshExtrapole* op = MoxSmaCreateExtrapole(mesh.get(), nullptr);
    op->SetExtrapolationLength(length, 1);
    op->Run();
    delete op;
    mesh.reset();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (round > 0)
      std::printf("%s%.3f", round > 1 ? " " : "", ms);
  }
  std::printf("\n");
  return 0;
}
