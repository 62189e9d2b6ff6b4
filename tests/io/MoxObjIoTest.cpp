// OBJ reading and writing: round trips keep every coordinate bit for bit, the face corners, the
// vertex order and the creases; bad input is refused with its line and no mesh.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "MeshFixtures.h"
#include "MoxAtomicFile.h"
#include "MoxObjReader.h"
#include "MoxObjWriter.h"
#include "ObjBadInputs.h"
#include "ObjRoundTrip.h"

namespace {

std::string WriteText(MoxSobMesh& iMesh)
{
  std::string text, error;
  EXPECT_TRUE(MoxWriteObjText(iMesh, text, &error)) << error;
  return text;
}

std::vector<std::vector<int>> FaceCorners(MoxSobMesh& iMesh)
{
  MoxListPtrMoxSobFace* faces = nullptr;
  iMesh.GetFaces(faces);
  std::vector<std::vector<int>> corners;
  for (MoxSobFace* face : *faces) {
    if (!face)
      continue;
    corners.emplace_back();
    for (int i = 1; i <= face->GetNbVertices(); ++i)
      corners.back().push_back(face->GetVertex(i)->GetId());
  }
  return corners;
}

MoxSobEdge* EdgeOf(MoxSobMesh& iMesh, int iA, int iB)
{
  MoxListPtrMoxSobEdge* edges = nullptr;
  iMesh.GetEdges(edges);
  for (MoxSobEdge* edge : *edges) {
    const int a = edge->GetStartVertex()->GetId();
    const int b = edge->GetEndVertex()->GetId();
    if ((a == iA && b == iB) || (a == iB && b == iA))
      return edge;
  }
  return nullptr;
}

// A folder of its own under the build tree, removed with its content at the end.
class ScratchFolder
{
public:
  ScratchFolder()
  {
    std::string pattern = std::string(MOX_BINARY_DIR) + "/io-test-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    path = mkdtemp(name.data()) ? std::string(name.data()) : std::string();
  }
  ~ScratchFolder()
  {
    for (const std::string& entry : Entries())
      std::remove((path + "/" + entry).c_str());
    rmdir(path.c_str());
  }
  std::vector<std::string> Entries() const
  {
    std::vector<std::string> names;
    if (DIR* dir = opendir(path.c_str())) {
      while (dirent* entry = readdir(dir))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
          names.push_back(entry->d_name);
      closedir(dir);
    }
    return names;
  }
  std::string path;
};

}  // namespace

// Coordinates that floats or a short decimal form would change, every corner form, negative
// indices, CRLF line ends, comments, ignored records and creases (pair and chain).
TEST(ObjRoundTrip, KeepsCoordinatesCornersOrderAndCreases)
{
  const std::string text =
    "\xEF\xBB\xBFv 0.1 0.2 0.30000000000000004\r\n"
    "mtllib x.mtl\n"
    "o patch  # after a byte order mark and a CRLF line end\n"
    "v 1.0000000000000002 -1e-300 123456789.12345679\n"
    "v 2 0 0 1\n"
    "v 0 1 0\n"
    "v 1 1 0.5  # trailing comment\n"
    "v 2 1 +1.5\n"
    "vt 0 0\nvn 0 0 1\n"
    "s off\n"
    "f 1/1/1 2/1/1 5/1/1 4/1/1\n"
    "f 2//1 3//1 -1//1 -2//1\n"
    "t crease 2/1/0 0 1 2.5\n"
    "t crease 3/2/0 2 5 4 1.25 0.75\n"
    "t interpolateboundary 1/0/0 1\n";
  MoxObjError error;
  std::unique_ptr<MoxSobMesh> mesh = MoxReadObjText(text, "patch.obj", &error);
  ASSERT_TRUE(mesh) << error.ToString();
  std::string message;
  EXPECT_TRUE(mesh->CheckIntegrity(&message)) << message;
  EXPECT_EQ(mesh->GetNbVertices(), 6);
  EXPECT_EQ(mesh->GetNbFaces(), 2);
  EXPECT_EQ(FaceCorners(*mesh), (std::vector<std::vector<int>>{{0, 1, 4, 3}, {1, 2, 5, 4}}));
  ASSERT_TRUE(EdgeOf(*mesh, 0, 1));
  EXPECT_EQ(EdgeOf(*mesh, 0, 1)->GetCrease(), 2.5);
  EXPECT_EQ(EdgeOf(*mesh, 2, 5)->GetCrease(), 1.25);
  EXPECT_EQ(EdgeOf(*mesh, 5, 4)->GetCrease(), 0.75);
  EXPECT_EQ(EdgeOf(*mesh, 1, 4)->GetCrease(), 0.0);

  const std::string written = WriteText(*mesh);
  std::unique_ptr<MoxSobMesh> again = MoxReadObjText(written, "again.obj", &error);
  ASSERT_TRUE(again) << error.ToString() << "\n" << written;
  MoxListPtrMoxSobVertex* before = nullptr;
  MoxListPtrMoxSobVertex* after = nullptr;
  mesh->GetVertices(before);
  again->GetVertices(after);
  ASSERT_EQ(before->Size(), after->Size());
  for (int i = 1; i <= before->Size(); ++i)
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(std::memcmp(&(*before)[i]->GetCoords()[k], &(*after)[i]->GetCoords()[k], sizeof(double)), 0)
        << "vertex " << i << " coordinate " << k;
  EXPECT_EQ(FaceCorners(*again), FaceCorners(*mesh));
  EXPECT_EQ(EdgeOf(*again, 0, 1)->GetCrease(), 2.5);
  EXPECT_EQ(EdgeOf(*again, 5, 4)->GetCrease(), 0.75);
  EXPECT_EQ(WriteText(*again), written);
}

// After an edit, the writer follows the mesh: faces left by deletion are skipped and the corners
// point at the vertices' new positions once Update() dropped unused ones.
TEST(ObjRoundTrip, WritesTheMeshAsEdited)
{
  std::unique_ptr<TestMesh> grid = MakeGrid(2, 1);
  MoxListPtrMoxSobFace* faces = nullptr;
  grid->mesh.GetFaces(faces);
  MoxSobFace* first = (*faces)[1];
  grid->mesh.DeleteFace(first);
  grid->mesh.Update();
  const std::string text = WriteText(grid->mesh);
  EXPECT_EQ(text, "# 4 vertices, 1 faces\nv 1 0 0\nv 2 0 0\nv 1 1 0\nv 2 1 0\nf 1 2 4 3\n");
}

// The writer gives crease tags in the mesh's edge-list order; a mesh read back has its edges in
// the file's face-corner order, so a mesh whose creased edges were made in another order (as a
// run makes rails before their faces) writes its tags in another order once read back. The
// file round trip of the result checks therefore compares them as a set.
TEST(ObjRoundTrip, CreaseTagsMayComeBackInAnotherOrder)
{
  TestMesh mesh;
  for (int j = 0; j <= 1; ++j)
    for (int i = 0; i <= 2; ++i)
      mesh.AddVertex(i, j, 0.0);
  mesh.EdgeBetween(mesh.vertices[5], mesh.vertices[4])->SetCrease(2.0);
  mesh.EdgeBetween(mesh.vertices[1], mesh.vertices[0])->SetCrease(3.0);
  mesh.AddFace({0, 1, 4, 3});
  mesh.AddFace({1, 2, 5, 4});
  const std::string written = WriteText(mesh.mesh);
  MoxObjError error;
  std::unique_ptr<MoxSobMesh> again = MoxReadObjText(written, "again.obj", &error);
  ASSERT_TRUE(again) << error.ToString();
  const std::string rewritten = WriteText(*again);
  EXPECT_NE(rewritten, written);
  auto creases = [](const std::string& iText) {
    std::istringstream in(iText);
    std::vector<std::string> tags;
    for (std::string line; std::getline(in, line);)
      if (line.rfind("t crease", 0) == 0)
        tags.push_back(line);
    std::sort(tags.begin(), tags.end());
    return tags;
  };
  EXPECT_EQ(creases(rewritten), creases(written));
  EXPECT_EQ(ObjRoundTripFault(mesh.mesh), "");
}

TEST(ObjRead, RefusesBadInputWithItsLineAndNoMesh)
{
  for (const ObjBadInput& bad : ObjBadInputs()) {
    MoxObjError error;
    std::unique_ptr<MoxSobMesh> mesh = MoxReadObjText(bad.text, std::string(bad.name) + ".obj", &error);
    EXPECT_FALSE(mesh) << bad.name;
    EXPECT_EQ(error.file, std::string(bad.name) + ".obj") << bad.name;
    EXPECT_EQ(error.line, bad.line) << bad.name << ": " << error.ToString();
    EXPECT_NE(error.message.find(bad.message), std::string::npos) << bad.name << ": " << error.ToString();
    const std::string where = bad.line > 0 ? std::string(bad.name) + ".obj:" + std::to_string(bad.line) + ": "
                                           : std::string(bad.name) + ".obj: ";
    EXPECT_EQ(error.ToString().rfind(where, 0), 0u) << error.ToString();
  }
}

TEST(ObjRead, RefusesFilesItCannotRead)
{
  ScratchFolder folder;
  ASSERT_FALSE(folder.path.empty());
  MoxObjError error;
  EXPECT_FALSE(MoxReadObjFile(folder.path + "/missing.obj", &error));
  EXPECT_EQ(error.file, folder.path + "/missing.obj");
  EXPECT_NE(error.message.find("cannot open"), std::string::npos);
  EXPECT_FALSE(MoxReadObjFile(folder.path, &error));
  EXPECT_NE(error.message.find("not a regular file"), std::string::npos);
  std::ofstream(folder.path + "/empty.obj").close();
  EXPECT_FALSE(MoxReadObjFile(folder.path + "/empty.obj", &error));
  EXPECT_NE(error.ToString().find("empty.obj: file is empty"), std::string::npos);
}

// Faces may name vertices defined further down; a face that only closes a consistent cycle
// with its neighbours is accepted even when its first edge is shared.
TEST(ObjRead, AcceptsForwardReferencesAndSharedFirstEdges)
{
  const std::string text =
    "f 1 2 5 4\nf 5 2 3 6\n"
    "v 0 0 0\nv 1 0 0\nv 2 0 0\nv 0 1 0\nv 1 1 0\nv 2 1 0\n";
  MoxObjError error;
  std::unique_ptr<MoxSobMesh> mesh = MoxReadObjText(text, "forward.obj", &error);
  ASSERT_TRUE(mesh) << error.ToString();
  EXPECT_EQ(FaceCorners(*mesh), (std::vector<std::vector<int>>{{0, 1, 4, 3}, {4, 1, 2, 5}}));
  EXPECT_EQ(CountBoundaryLoops(*mesh), 1);
}

// A file the first pass cannot take as it reads (a face naming a vertex further down, a face the
// builder refuses) is read a second time from its start: the same mesh, or the same error at the
// same line, as the text gives.
TEST(ObjRead, FileReadAgainFromItsStartMatchesTheText)
{
  ScratchFolder folder;
  ASSERT_FALSE(folder.path.empty());
  const struct
  {
    const char* name;
    const char* text;
    bool refused;
  } cases[] = {
    {"forward.obj", "f 1 2 5 4\nf 5 2 3 6\nv 0 0 0\nv 1 0 0\nv 2 0 0\nv 0 1 0\nv 1 1 0\nv 2 1 0\n", false},
    {"same-way.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3\nf 1 2 4\n", true},
  };
  for (const auto& c : cases) {
    const std::string path = folder.path + "/" + c.name;
    std::ofstream(path) << c.text;
    MoxObjError fromText, fromFile;
    const std::unique_ptr<MoxSobMesh> textMesh = MoxReadObjText(c.text, c.name, &fromText);
    const std::unique_ptr<MoxSobMesh> fileMesh = MoxReadObjFile(path, &fromFile);
    ASSERT_EQ(textMesh == nullptr, c.refused) << c.name << ": " << fromText.ToString();
    ASSERT_EQ(fileMesh == nullptr, c.refused) << c.name << ": " << fromFile.ToString();
    if (textMesh != nullptr) {
      EXPECT_EQ(FaceCorners(*fileMesh), FaceCorners(*textMesh)) << c.name;
    } else {
      EXPECT_GT(fromFile.line, 0) << c.name;
      EXPECT_EQ(fromFile.line, fromText.line) << c.name;
      EXPECT_EQ(fromFile.message, fromText.message) << c.name;
    }
  }
}

TEST(ObjWrite, ReplacesAFileWholeAndLeavesNoTemporaryFile)
{
  ScratchFolder folder;
  ASSERT_FALSE(folder.path.empty());
  const std::string path = folder.path + "/out.obj";
  {
    std::ofstream old(path);
    old << "old content\n";
  }
  chmod(path.c_str(), 0640);
  std::unique_ptr<TestMesh> quad = MakeQuad();
  std::string error;
  ASSERT_TRUE(MoxWriteObjFile(quad->mesh, path, &error)) << error;
  EXPECT_EQ(ReadWhole(path), WriteText(quad->mesh));
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"out.obj"});

  // A name at the file-name length limit still gets its temporary file beside it.
  const std::string longName(250, 'n');
  EXPECT_TRUE(MoxWriteFileAtomic(folder.path + "/" + longName, "x", &error)) << error;
  EXPECT_EQ(ReadWhole(folder.path + "/" + longName), "x");
  std::remove((folder.path + "/" + longName).c_str());

  // A target that cannot be replaced (a folder, a missing folder) fails and leaves nothing.
  mkdir((folder.path + "/sub").c_str(), 0755);
  EXPECT_FALSE(MoxWriteFileAtomic(folder.path + "/sub", "x", &error));
  EXPECT_FALSE(MoxWriteFileAtomic(folder.path + "/none/out.obj", "x", &error));
  EXPECT_NE(error.find("none/out.obj"), std::string::npos) << error;
  rmdir((folder.path + "/sub").c_str());
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"out.obj"});
  EXPECT_EQ(ReadWhole(path), WriteText(quad->mesh));
}

// A file written in pieces: the pieces in order after the commit; nothing of it (and the old
// content kept) when discarded, destroyed uncommitted or after a failed open.
TEST(ObjWrite, AtomicWriterCommitsPiecesOrDiscardsThem)
{
  ScratchFolder folder;
  ASSERT_FALSE(folder.path.empty());
  const std::string path = folder.path + "/out.txt";
  ASSERT_TRUE(MoxWriteFileAtomic(path, "old\n", nullptr));
  std::string error;
  {
    MoxAtomicFileWriter file;
    ASSERT_TRUE(file.Open(path, &error)) << error;
    EXPECT_TRUE(file.ReplacesTarget());
    ASSERT_TRUE(file.Write("ab", 2, &error)) << error;
    ASSERT_TRUE(file.Write("cd", 2, &error)) << error;
    EXPECT_EQ(folder.Entries().size(), 2u);  // the target and its temporary file
    EXPECT_EQ(ReadWhole(path), "old\n");
    file.Discard();
    EXPECT_FALSE(file.Write("x", 1, &error));
  }
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"out.txt"});
  {
    MoxAtomicFileWriter file;
    ASSERT_TRUE(file.Open(path, &error)) << error;
    ASSERT_TRUE(file.Write("ab", 2, &error)) << error;
  }
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"out.txt"});
  EXPECT_EQ(ReadWhole(path), "old\n");
  {
    MoxAtomicFileWriter file;
    ASSERT_TRUE(file.Open(path, &error)) << error;
    for (const char* piece : {"ab", "", "cd", "e\n"})
      ASSERT_TRUE(file.Write(piece, std::strlen(piece), &error)) << error;
    ASSERT_TRUE(file.Commit(&error)) << error;
    EXPECT_FALSE(file.Commit(&error));
  }
  EXPECT_EQ(ReadWhole(path), "abcde\n");
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"out.txt"});

  MoxAtomicFileWriter missing;
  EXPECT_FALSE(missing.Open(folder.path + "/none/out.txt", &error));
  EXPECT_NE(error.find("none/out.txt"), std::string::npos) << error;
  EXPECT_FALSE(missing.Write("x", 1, &error));

  MoxAtomicFileWriter device;
  ASSERT_TRUE(device.Open("/dev/null", &error)) << error;
  EXPECT_FALSE(device.ReplacesTarget());
  EXPECT_TRUE(device.Write("x", 1, &error)) << error;
  EXPECT_TRUE(device.Commit(&error)) << error;
}

// A file holds the same bytes as the text, also when the text spans several of the writer's
// buffers, and a device gets them too.
TEST(ObjWrite, FileHoldsTheTextAcrossBuffers)
{
  ScratchFolder folder;
  ASSERT_FALSE(folder.path.empty());
  std::unique_ptr<TestMesh> grid = MakeGrid(260, 260, 0.37);
  const std::string text = WriteText(grid->mesh);
  ASSERT_GT(text.size(), size_t(2) << 20);
  const std::string path = folder.path + "/grid.obj";
  std::string error;
  ASSERT_TRUE(MoxWriteObjFile(grid->mesh, path, &error)) << error;
  EXPECT_TRUE(ReadWhole(path) == text);
  EXPECT_TRUE(MoxWriteObjFile(grid->mesh, "/dev/null", &error)) << error;
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"grid.obj"});
}

// Numbers are written as std::to_chars writes them: coordinates in their shortest round-trip
// form, whole ones near the digit-count and sign boundaries included, and corner positions of one
// to five digits (a grid of 10201 vertices).
TEST(ObjWrite, WritesNumbersAsToChars)
{
  const double heights[] = {0.0, -0.0, 1.0, -1.0, 9.0, 10.0, -10.0, 99.0, 100.0, 999.0, 1000.0, 9999.0,
                            -9999.0, 10000.0, -10000.0, 123456.0, 0.5, -0.25, 1e-300, 9999.5,
                            0.30000000000000004, 123456789.12345679, -2147483648.0, 1e22};
  const int count = static_cast<int>(sizeof(heights) / sizeof(heights[0]));
  std::unique_ptr<TestMesh> grid =
    MakeHeightGrid(100, 1.0, [&](int i, int j) { return heights[(j * 101 + i) % count]; });
  MoxSobMesh& mesh = grid->mesh;
  auto number = [](double value) {
    char digits[64];
    return std::string(digits, std::to_chars(digits, digits + sizeof(digits), value).ptr);
  };
  std::string expected = "# " + std::to_string(mesh.GetNbVertices()) + " vertices, " +
                         std::to_string(mesh.GetNbFaces()) + " faces\n";
  MoxListPtrMoxSobVertex* vertices = nullptr;
  mesh.GetVertices(vertices);
  std::vector<int> position;
  for (MoxSobVertex* vertex : *vertices) {
    const double* xyz = vertex->GetCoords();
    expected += "v " + number(xyz[0]) + " " + number(xyz[1]) + " " + number(xyz[2]) + "\n";
    position.resize(std::max(position.size(), static_cast<size_t>(vertex->GetId() + 1)));
  }
  int next = 0;
  for (MoxSobVertex* vertex : *vertices)
    position[static_cast<size_t>(vertex->GetId())] = ++next;
  MoxListPtrMoxSobFace* faces = nullptr;
  mesh.GetFaces(faces);
  for (MoxSobFace* face : *faces) {
    expected += "f";
    for (int i = 1; i <= face->GetNbVertices(); ++i)
      expected += " " + std::to_string(position[static_cast<size_t>(face->GetVertex(i)->GetId())]);
    expected += "\n";
  }
  EXPECT_TRUE(WriteText(mesh) == expected);
}

// Every mesh of the shared test data reads into a sound mesh and survives a round trip.
TEST(ObjRead, ReadsTheTestData)
{
  if (TestDataPath("opensubdiv/catmark_cube.obj").empty())
    GTEST_SKIP() << "test data folder missing";
  for (const std::string& name : SharedOpenSubdivMeshNames()) {
    const std::string path = TestDataPath("opensubdiv/" + name + ".obj");
    if (path.empty())
      continue;
    MoxObjError error;
    std::unique_ptr<MoxSobMesh> mesh = MoxReadObjFile(path, &error);
    if (name == "catmark_fan") {
      // Three faces meet along edge 8-9: not a mesh this system can hold.
      EXPECT_FALSE(mesh);
      EXPECT_EQ(error.line, 64);
      EXPECT_NE(error.message.find("edge 9-8 would get a third face"), std::string::npos) << error.ToString();
      continue;
    }
    if (!mesh) {
      ADD_FAILURE() << error.ToString();
      continue;
    }
    EXPECT_EQ(ManifoldEdgeFault(*mesh), "") << name;
    const std::string text = WriteText(*mesh);
    std::unique_ptr<MoxSobMesh> again = MoxReadObjText(text, name, &error);
    ASSERT_TRUE(again) << error.ToString();
    EXPECT_EQ(WriteText(*again), text) << name;
  }
}

// Lines may end with LF, CR LF or a lone CR (older files): the same text with each gives the same
// mesh, also through a file read in blocks, where a CR LF or a line may straddle two blocks.
TEST(ObjRead, ReadsEveryLineEndTheSameWayAlsoAcrossBlocks)
{
  std::string lf;
  for (int j = 0; j <= 120; ++j)
    for (int i = 0; i <= 120; ++i)
      lf += "v " + std::to_string(i) + " " + std::to_string(j) + " 0.12345678901234567  # padding so that the mesh spans two blocks\n";
  for (int j = 0; j < 120; ++j)
    for (int i = 0; i < 120; ++i) {
      const int a = j * 121 + i + 1;
      lf += "f " + std::to_string(a) + " " + std::to_string(a + 1) + " " + std::to_string(a + 122) + " " +
            std::to_string(a + 121) + "\n";
    }
  ASSERT_GT(lf.size(), size_t(1) << 20);
  lf += "t crease 2/1/0 0 1 2.5\n# " + std::string(3 << 20, 'c') + "\n";  // a line longer than a block
  MoxObjError error;
  std::unique_ptr<MoxSobMesh> reference = MoxReadObjText(lf, "lf.obj", &error);
  ASSERT_TRUE(reference) << error.ToString();
  const std::string expected = WriteText(*reference);

  ScratchFolder folder;
  ASSERT_FALSE(folder.path.empty());
  for (const char* ending : {"\r\n", "\r"}) {
    std::string text;
    for (char c : lf)
      text += c == '\n' ? std::string(ending) : std::string(1, c);
    std::unique_ptr<MoxSobMesh> mesh = MoxReadObjText(text, "text.obj", &error);
    ASSERT_TRUE(mesh) << error.ToString();
    EXPECT_EQ(WriteText(*mesh), expected);
    // The reader reads blocks of 1 MiB: shifted so that a line end falls on the last byte of the
    // first block (a CR LF then straddles it), and by one byte either side.
    const size_t boundary = size_t(1) << 20;
    const size_t lastEnd = text.rfind('\r', boundary - 1);
    for (size_t shift : {boundary - 2 - lastEnd, boundary - 1 - lastEnd, boundary - lastEnd}) {
      const std::string path = folder.path + "/ends.obj";
      std::ofstream(path, std::ios::binary) << std::string(shift, ' ') << text;
      mesh = MoxReadObjFile(path, &error);
      ASSERT_TRUE(mesh) << error.ToString();
      EXPECT_EQ(WriteText(*mesh), expected) << "shift " << shift;
      // An error past the boundary keeps its line number.
      std::string bad = text;
      bad.replace(bad.rfind("2.5"), 3, "2x5");
      std::ofstream(path, std::ios::binary) << std::string(shift, ' ') << bad;
      EXPECT_FALSE(MoxReadObjFile(path, &error));
      EXPECT_EQ(error.line, 121 * 121 + 120 * 120 + 1) << "shift " << shift;
      EXPECT_EQ(error.message, "malformed number '2x5'");
    }
  }
}

// The shared meshes that showed reader faults: lone CR line ends, and the most negative index.
TEST(ObjRead, ReadsTheReaderFaultMeshes)
{
  const std::string crOnly = TestDataPath("faults/cr-only-line-endings.obj");
  const std::string mostNegative = TestDataPath("faults/index-int64-min.obj");
  if (crOnly.empty() || mostNegative.empty())
    GTEST_SKIP() << "fault meshes missing";
  MoxObjError error;
  std::unique_ptr<MoxSobMesh> mesh = MoxReadObjFile(crOnly, &error);
  ASSERT_TRUE(mesh) << error.ToString();
  EXPECT_EQ(mesh->GetNbVertices(), 4);
  EXPECT_EQ(mesh->GetNbFaces(), 1);
  EXPECT_FALSE(MoxReadObjFile(mostNegative, &error));
  EXPECT_EQ(error.line, 5);
  EXPECT_EQ(error.message, "vertex index -9223372036854775808 out of range (4 vertices so far)");
}

// Plain indices of every length up to ten digits, ended by every kind of byte, at the very end
// of the text (where fewer than eight bytes follow) and before more lines, read as the general
// path reads them (a tab after the "f" sends the line there): the same mesh, or the same message
// on the same line (an index out of range shows the value read).
TEST(ObjRead, ReadsPlainIndicesOfEveryLengthAsTheGeneralPath)
{
  const std::string vertices = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\n";
  const char* numbers[] = {"1",        "3",        "4",         "12",        "345",       "4567",
                           "98765",    "123456",   "1000000",   "7654321",   "99999999",  "10000001",
                           "123456789", "999999999", "2147483647", "9999999999"};
  const char* ends[] = {"", "\n", "\r\n", " \n", " ", ":", "/1", "a", "\x80", "\xff", "\t", "0"};
  const char* afters[] = {"", "\n# a comment line long enough to be read past\n"};
  for (const char* number : numbers)
    for (const char* end : ends)
      for (const char* after : afters) {
        const std::string corners = std::string(" 1 2 ") + number + end + after;
        MoxObjError plainError, generalError;
        std::unique_ptr<MoxSobMesh> plain = MoxReadObjText(vertices + "f" + corners, "i.obj", &plainError);
        std::unique_ptr<MoxSobMesh> general = MoxReadObjText(vertices + "f\t" + corners.substr(1), "i.obj", &generalError);
        const std::string where = std::string("f 1 2 ") + number + " ended by " + std::to_string(std::strlen(end)) +
                                  " bytes " + (after[0] != 0 ? "before more" : "at the end");
        ASSERT_EQ(plain != nullptr, general != nullptr) << where << ": " << plainError.ToString() << " / " << generalError.ToString();
        if (plain) {
          EXPECT_EQ(WriteText(*plain), WriteText(*general)) << where;
        } else {
          EXPECT_EQ(plainError.line, generalError.line) << where;
          EXPECT_EQ(plainError.message, generalError.message) << where;
        }
      }
}

// The plain lines ("v X Y Z" with short decimals, "f I J K ..." with plain indices) are read by a
// shorter path than the others: every near miss of that form must read as the plain form does,
// and a plain line cut by the end of a 1 MiB block must be read whole from the next one.
TEST(ObjRead, ReadsPlainLinesAndTheirNearMissesAlike)
{
  const int n = 40;
  auto vertexLine = [](int i, int j) {
    return "v " + std::to_string(i) + ".5 " + std::to_string(j) + " -0.25";
  };
  auto faceLine = [n](int i, int j) {
    const int a = j * (n + 1) + i + 1;
    return "f " + std::to_string(a) + " " + std::to_string(a + 1) + " " + std::to_string(a + n + 2) + " " +
           std::to_string(a + n + 1);
  };
  std::string plain;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i)
      plain += vertexLine(i, j) + "\n";
  const size_t vertexBytes = plain.size();
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i)
      plain += faceLine(i, j) + "\n";
  MoxObjError error;
  std::unique_ptr<MoxSobMesh> reference = MoxReadObjText(plain, "plain.obj", &error);
  ASSERT_TRUE(reference) << error.ToString();
  const std::string expected = WriteText(*reference);

  // The second vertex line and the first face line, rewritten in forms the general path reads.
  const struct
  {
    const char* vertex;
    const char* face;
  } nearMisses[] = {
    {"v 1.5 0 -0.25 1", "f 1 2 43 42 "},           // a fourth coordinate; a trailing space
    {"v\t1.5 0 -0.25", "f\t1 2 43 42"},             // tabs
    {"v 1.5 0 -0.25 # c", "f 1 2 43 42 # c"},       // comments
    {"v +1.5 +0 -0.25", "f 01 002 43 42"},          // signs, leading zeros
    {"v 1.50000000000000000 0e0 -25e-2", "f 1/1 2//2 43/3/3 42"},  // long and exponent forms
    {"v 1.5  0   -0.25", "f -1681 -1680 43 42"},  // runs of spaces; negative indices
    {"v 1.500000000000000000000 0.0000000000000000 -0.2500000000000000000", "f 1 2 43 42"},  // many digits
  };
  const std::string secondVertex = vertexLine(1, 0) + "\n";
  const std::string firstFace = faceLine(0, 0) + "\n";
  for (const auto& miss : nearMisses) {
    std::string text = plain;
    text.replace(text.find(secondVertex), secondVertex.size(), std::string(miss.vertex) + "\r\n");
    text.replace(text.find(firstFace), firstFace.size(), std::string(miss.face) + "\n");
    std::unique_ptr<MoxSobMesh> mesh = MoxReadObjText(text, "miss.obj", &error);
    ASSERT_TRUE(mesh) << miss.vertex << " / " << miss.face << ": " << error.ToString();
    EXPECT_EQ(WriteText(*mesh), expected) << miss.vertex << " / " << miss.face;
  }

  // The first block ends at every byte of a vertex line and of a face line (after a long
  // comment that moves the grid's lines to the end of the block).
  ScratchFolder folder;
  ASSERT_FALSE(folder.path.empty());
  const std::string path = folder.path + "/plain.obj";
  const size_t block = size_t(1) << 20;
  for (const size_t lead : {block - vertexBytes / 2, block - vertexBytes - (plain.size() - vertexBytes) / 2}) {
    for (size_t shift = 0; shift < 24; ++shift) {
      std::ofstream(path, std::ios::binary) << "#" << std::string(lead + shift, 'c') << "\n" << plain;
      std::unique_ptr<MoxSobMesh> mesh = MoxReadObjFile(path, &error);
      ASSERT_TRUE(mesh) << error.ToString();
      EXPECT_EQ(WriteText(*mesh), expected) << "shift " << shift;
    }
  }
  // A bad index past the boundary keeps its line.
  std::string bad = plain;
  const std::string lastFace = faceLine(n - 1, n - 1);
  bad.replace(bad.rfind(lastFace), lastFace.size(), "f 1 2 3 99999");
  std::ofstream(path, std::ios::binary) << bad;
  EXPECT_FALSE(MoxReadObjFile(path, &error));
  EXPECT_EQ(error.line, (n + 1) * (n + 1) + n * n);
  EXPECT_EQ(error.message, "vertex index 99999 out of range (1681 vertices)");
}
