// The picture's view: a flat result seen along its mean normal in two flat colours, a curved one
// seen obliquely with each face shaded by its normal, so curvature shows.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "InputFaces.h"
#include "MeshFixtures.h"
#include "MoxSvgPicture.h"

namespace
{
std::string Picture(TestMesh& iMesh)
{
  MoxListPtrMoxSobFace* faces = nullptr;
  iMesh.mesh.GetFaces(faces);
  const MoxListPtrMoxSobFace input(*faces);
  return MoxSvgPictureText(iMesh.mesh, InputFaces(input, *faces, &iMesh.mesh), MoxSvgCaption{"t", "s"});
}

// The distinct fill attributes of the picture's polygons.
std::set<std::string> PolygonFills(const std::string& iSvg)
{
  std::set<std::string> fills;
  for (size_t at = iSvg.find("<polygon"); at != std::string::npos; at = iSvg.find("<polygon", at + 1)) {
    const size_t end = iSvg.find('>', at);
    const size_t fill = iSvg.find("fill=\"", at);
    if (fill != std::string::npos && fill < end)
      fills.insert(iSvg.substr(fill + 6, 7));
  }
  return fills;
}
}  // namespace

TEST(SvgPicture, FlatResultsAreSeenAlongTheirNormalCurvedOnesObliquelyAndShaded)
{
  auto flat = MakeGrid(4, 4);
  const std::string flatSvg = Picture(*flat);
  EXPECT_NE(flatSvg.find("orthographic view along the mean face normal"), std::string::npos);
  EXPECT_TRUE(PolygonFills(flatSvg).empty());  // the two colours come from the classes

  auto curved = MakeCurvedGrid(6, 6, 1.0, 0.8);
  const std::string curvedSvg = Picture(*curved);
  EXPECT_NE(curvedSvg.find("35 degrees off the mean face normal, shaded"), std::string::npos);
  EXPECT_GE(PolygonFills(curvedSvg).size(), 6u);  // faces turned differently get different shades

  // A tube's normals cancel out: the fixed oblique view, shaded as well.
  auto tube = MakeTube(8, 2);
  const std::string tubeSvg = Picture(*tube);
  EXPECT_NE(tubeSvg.find("the face normals cancel out"), std::string::npos);
  EXPECT_GE(PolygonFills(tubeSvg).size(), 3u);
}
