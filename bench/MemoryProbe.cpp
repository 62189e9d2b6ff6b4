// mox-bench-memory MODE N: builds one N x N grid and prints the process's peak resident memory.
// MODE is "none" (the baseline: nothing built), "ours" (our mesh), "ours-run" (our mesh, then a
// full run), or "openmesh" (the peer, when built in). Exit 2 on bad usage.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "BenchMeshes.h"
#include "MoxSmaMeshExtrapole.h"
#ifdef MOX_BENCH_HAVE_OPENMESH
#include "OpenMeshGrid.h"
#endif

int main(int argc, char** argv)
{
  if (argc != 3) {
    std::fprintf(stderr, "usage: mox-bench-memory none|ours|ours-run|openmesh N\n");
    return 2;
  }
  const char* mode = argv[1];
  const int n = std::atoi(argv[2]);
  if (n < 4) {
    std::fprintf(stderr, "mox-bench-memory: N must be 4 or more\n");
    return 2;
  }
  long faces = 0;
  std::unique_ptr<BenchMesh> grid;
#ifdef MOX_BENCH_HAVE_OPENMESH
  std::unique_ptr<PeerMesh> peer;
#endif
  if (std::strcmp(mode, "none") == 0) {
  } else if (std::strcmp(mode, "ours") == 0 || std::strcmp(mode, "ours-run") == 0) {
    grid.reset(new BenchMesh());
    if (!BuildFlatGrid(n, *grid))
      return 1;
    if (std::strcmp(mode, "ours-run") == 0) {
      MoxLnoOutput::SetSink(nullptr);
      MoxSmaMeshExtrapole* op = MoxSmaCreateExtrapole(&grid->mesh, nullptr);
      op->SetExtrapolationLength(5.0, 1);
      op->Run();
      delete op;
    }
    faces = grid->mesh.GetNbFaces();
#ifdef MOX_BENCH_HAVE_OPENMESH
  } else if (std::strcmp(mode, "openmesh") == 0) {
    peer.reset(new PeerMesh());
    BuildPeerGrid(n, *peer);
    faces = static_cast<long>(peer->n_faces());
#endif
  } else {
    std::fprintf(stderr, "mox-bench-memory: unknown mode %s\n", mode);
    return 2;
  }
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  std::printf("mode %s n %d faces %ld peak_kb %ld\n", mode, n, faces, usage.ru_maxrss);
  return 0;
}
