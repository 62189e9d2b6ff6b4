// SVG picture of a control mesh: the input faces and the added faces in two colours, the free
// boundaries drawn over them, a title and a legend. A flat mesh is seen along its mean normal; any
// other obliquely, each face shaded by its normal so curvature shows. Line widths follow the size of a face on the page, so meshes of ten faces and of a
// hundred thousand faces both stay readable.
#pragma once

#include <string>

#include "InputFaces.h"

class MoxSobMesh;

struct MoxSvgCaption
{
  std::string title;     // first line, e.g. the file name
  std::string subtitle;  // second line, e.g. counts before and after
};

// The SVG text. Faces iInputFaces has are drawn as input faces, every other live face as added.
std::string MoxSvgPictureText(MoxSobMesh& iMesh, const InputFaces& iInputFaces,
                              const MoxSvgCaption& iCaption);
// Writes the picture to iPath atomically (temporary file beside it, then rename).
bool MoxWriteSvgPicture(MoxSobMesh& iMesh, const InputFaces& iInputFaces,
                        const MoxSvgCaption& iCaption, const std::string& iPath, std::string* oError);
