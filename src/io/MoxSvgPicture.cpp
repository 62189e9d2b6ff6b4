// MoxSvgPictureText / MoxWriteSvgPicture: draws a mesh as SVG.
// View: a flat result is seen along the area-weighted mean normal of the faces, from the side it
// points to, its faces in two flat colours. A result that is not flat (its depth along that
// normal more than kFlatDepthShare of its width) is seen obliquely, the view tilted by
// kObliqueTilt from the mean normal, and each face is shaded by its normal's angle to a light
// beside the viewer, so curvature shows. A mesh whose normals cancel out (a tube, a closed mesh)
// is seen from a fixed oblique direction, shaded too. Faces are painted far to near. Face outlines are drawn only while a face is large enough on
// the page for them to be told apart; below that the faces are filled only. The free boundaries
// are drawn last, over everything. Texts given by the caller are escaped. An empty mesh gives a
// picture with its caption and an empty drawing.
#include "MoxSvgPicture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "MoxAtomicFile.h"
#include "MoxMathVector.h"
#include "MoxSobMesh.h"

namespace {

const double kPageWidth = 1000.0;
const double kDrawingMaxWidth = 940.0;
const double kDrawingMaxHeight = 700.0;
const double kMargin = 30.0;
const double kHeaderHeight = 70.0;
const double kLegendHeight = 60.0;

const char* kInputFill = "#9ec5e8";
const char* kInputLine = "#3d6a99";
const char* kAddedFill = "#f6cf9a";
const char* kAddedLine = "#a8692a";
const char* kBoundaryLine = "#d62728";

// Depth (along the mean normal) over width below which a result counts as flat.
const double kFlatDepthShare = 0.01;
// Tilt of the oblique view from the mean normal, towards the picture's bottom edge.
const double kObliqueTilt = 35.0 * MoxPI / 180.0;
// Shaded faces keep this share of their colour facing away from the light, all of it facing it.
const double kShadeAmbient = 0.45;

struct Rgb
{
  double r, g, b;
};
const Rgb kInputRgb = {0x9e, 0xc5, 0xe8};
const Rgb kAddedRgb = {0xf6, 0xcf, 0x9a};

std::string ShadedColour(const Rgb& iBase, double iLight)
{
  const double k = kShadeAmbient + (1.0 - kShadeAmbient) * std::clamp(iLight, 0.0, 1.0);
  char buffer[8];
  std::snprintf(buffer, sizeof(buffer), "#%02x%02x%02x", static_cast<int>(std::lround(iBase.r * k)),
                static_cast<int>(std::lround(iBase.g * k)), static_cast<int>(std::lround(iBase.b * k)));
  return buffer;
}

std::string Escaped(const std::string& iText)
{
  std::string out;
  for (char c : iText) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default:
        // Control characters are not allowed in XML 1.0 text.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
          out += '?';
        else
          out += c;
    }
  }
  return out;
}

std::string Number(double iValue)
{
  char buffer[32];
  std::snprintf(buffer, sizeof(buffer), "%.2f", iValue);
  return buffer;
}

MoxMathVector Newell(const MoxSobFace* iFace)
{
  MoxMathVector sum;
  const int n = iFace->GetNbVertices();
  for (int i = 1; i <= n; ++i) {
    const double* a = iFace->GetVertex(i)->GetCoords();
    const double* b = iFace->GetVertex(i == n ? 1 : i + 1)->GetCoords();
    sum.x += (a[1] - b[1]) * (a[2] + b[2]);
    sum.y += (a[2] - b[2]) * (a[0] + b[0]);
    sum.z += (a[0] - b[0]) * (a[1] + b[1]);
  }
  return sum;
}

struct View
{
  MoxMathVector u, v, n;  // screen right, screen up, towards the viewer
  bool alongMeanNormal = true;
  bool shaded = false;
  MoxMathVector light;  // towards the light, for shaded faces
};

// Screen axes for a view direction: up is +z as seen, or +y when looking along z.
void SetScreenAxes(View& ioView)
{
  MoxMathVector up(0.0, 0.0, 1.0);
  if (std::fabs(ioView.n.Dot(up)) > 0.95)
    up = MoxMathVector(0.0, 1.0, 0.0);
  ioView.v = up - ioView.n * up.Dot(ioView.n);
  ioView.v.Normalize();
  ioView.u = ioView.v.Cross(ioView.n);
}

View ChooseView(const std::vector<MoxSobFace*>& iFaces)
{
  MoxMathVector sum;
  double total = 0.0;
  for (const MoxSobFace* face : iFaces) {
    const MoxMathVector normal = Newell(face);
    sum += normal;
    total += normal.Norm();
  }
  View view;
  view.n = sum;
  if (!(total > 0.0) || sum.Norm() < 0.2 * total || !view.n.Normalize())
  {
    view.n = MoxMathVector(1.0, -1.0, 1.0);
    view.n.Normalize();
    view.alongMeanNormal = false;
  }
  SetScreenAxes(view);
  if (!view.alongMeanNormal) {
    view.shaded = true;
  } else {
    // Not flat: tilt the view about the screen's horizontal axis.
    double minDepth = 0.0, maxDepth = 0.0, minX = 0.0, maxX = 0.0, minY = 0.0, maxY = 0.0;
    bool first = true;
    for (const MoxSobFace* face : iFaces)
      for (int i = 1; i <= face->GetNbVertices(); ++i) {
        const MoxMathVector p(face->GetVertex(i)->GetCoords());
        const double d = p.Dot(view.n), x = p.Dot(view.u), y = p.Dot(view.v);
        if (first)
          minDepth = maxDepth = d, minX = maxX = x, minY = maxY = y, first = false;
        minDepth = std::min(minDepth, d), maxDepth = std::max(maxDepth, d);
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
      }
    const double width = std::max(maxX - minX, maxY - minY);
    if (maxDepth - minDepth > kFlatDepthShare * width) {
      const MoxMathVector normal = view.n;
      view.n = normal * std::cos(kObliqueTilt) - view.v * std::sin(kObliqueTilt);
      view.v = normal * std::sin(kObliqueTilt) + view.v * std::cos(kObliqueTilt);
      view.shaded = true;
    }
  }
  // The light comes from the viewer's upper left.
  view.light = view.n * 0.5 + view.v * 0.45 - view.u * 0.75;
  view.light.Normalize();
  return view;
}

struct DrawnFace
{
  double depth;
  bool input;
  std::vector<double> xy;
  std::string fill;  // shaded views only
};

}  // namespace

std::string MoxSvgPictureText(MoxSobMesh& iMesh, const InputFaces& iInputFaces,
                              const MoxSvgCaption& iCaption)
{
  MoxListPtrMoxSobFace* faceList = nullptr;
  iMesh.GetFaces(faceList);
  std::vector<MoxSobFace*> faces;
  faces.reserve(static_cast<size_t>(faceList->Size()));
  for (MoxSobFace* face : *faceList)
    if (face != nullptr && face->IsAlive())
      faces.push_back(face);

  const View view = ChooseView(faces);
  double minX = 0.0, maxX = 0.0, minY = 0.0, maxY = 0.0;
  bool first = true;
  for (const MoxSobFace* face : faces)
    for (int i = 1; i <= face->GetNbVertices(); ++i) {
      const MoxMathVector p(face->GetVertex(i)->GetCoords());
      const double x = p.Dot(view.u), y = p.Dot(view.v);
      if (first)
        minX = maxX = x, minY = maxY = y, first = false;
      minX = std::min(minX, x), maxX = std::max(maxX, x);
      minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
  const double spanX = std::max(maxX - minX, 1e-300);
  const double spanY = std::max(maxY - minY, 1e-300);
  double scale = std::min(kDrawingMaxWidth / spanX, kDrawingMaxHeight / spanY);
  if (!std::isfinite(scale) || !(scale > 0.0))
    scale = 1.0;
  const double drawingWidth = faces.empty() ? kDrawingMaxWidth : spanX * scale;
  const double drawingHeight = faces.empty() ? 200.0 : spanY * scale;
  const double left = (kPageWidth - drawingWidth) / 2.0;
  const double top = kHeaderHeight;
  const double pageHeight = top + drawingHeight + kMargin + kLegendHeight;
  auto screenX = [&](const MoxMathVector& p) { return left + (p.Dot(view.u) - minX) * scale; };
  auto screenY = [&](const MoxMathVector& p) { return top + (maxY - p.Dot(view.v)) * scale; };

  // Size of a typical face on the page sets the line widths.
  double faceSize = 0.0;
  if (!faces.empty()) {
    double area = 0.0;
    for (const MoxSobFace* face : faces)
      area += 0.5 * std::fabs(Newell(face).Dot(view.n)) * scale * scale;
    faceSize = std::sqrt(area / static_cast<double>(faces.size()));
  }
  const bool outlines = faceSize >= 4.0;
  const double faceLine = std::clamp(faceSize * 0.03, 0.2, 1.0);
  const double boundaryLine = std::clamp(faceSize * 0.08, 0.8, 2.5);

  std::vector<DrawnFace> drawn;
  drawn.reserve(faces.size());
  int nbInput = 0;
  for (const MoxSobFace* face : faces) {
    DrawnFace d;
    d.input = iInputFaces.Has(face);
    nbInput += d.input ? 1 : 0;
    d.depth = 0.0;
    for (int i = 1; i <= face->GetNbVertices(); ++i) {
      const MoxMathVector p(face->GetVertex(i)->GetCoords());
      d.depth += p.Dot(view.n);
      d.xy.push_back(screenX(p));
      d.xy.push_back(screenY(p));
    }
    d.depth /= face->GetNbVertices();
    if (view.shaded) {
      // Two-sided: a face seen from its back is lit as its front.
      MoxMathVector normal = Newell(face);
      const double light = normal.Normalize() != 0 ? std::fabs(normal.Dot(view.light)) : 0.0;
      d.fill = ShadedColour(d.input ? kInputRgb : kAddedRgb, light);
    }
    drawn.push_back(std::move(d));
  }
  std::stable_sort(drawn.begin(), drawn.end(),
                   [](const DrawnFace& a, const DrawnFace& b) { return a.depth < b.depth; });

  std::string svg;
  svg.reserve(drawn.size() * 80 + 4096);
  svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Number(kPageWidth) + "\" height=\"" +
         Number(pageHeight) + "\" viewBox=\"0 0 " + Number(kPageWidth) + " " + Number(pageHeight) + "\">\n";
  svg += "<title>" + Escaped(iCaption.title) + "</title>\n";
  svg += "<style>\n";
  if (view.shaded) {
    // Each face carries its own shade; without outlines a face's edge takes its fill (below), so
    // no seam shows between faces.
    if (outlines) {
      svg += ".i{stroke:" + std::string(kInputLine) + "}\n";
      svg += ".a{stroke:" + std::string(kAddedLine) + "}\n";
    }
  } else {
    svg += ".i{fill:" + std::string(kInputFill) + ";stroke:" + (outlines ? kInputLine : kInputFill) + "}\n";
    svg += ".a{fill:" + std::string(kAddedFill) + ";stroke:" + (outlines ? kAddedLine : kAddedFill) + "}\n";
  }
  svg += "text{font-family:sans-serif;fill:#222}\n";
  svg += "</style>\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  svg += "<text x=\"" + Number(kMargin) + "\" y=\"30\" font-size=\"20\">" + Escaped(iCaption.title) + "</text>\n";
  svg += "<text x=\"" + Number(kMargin) + "\" y=\"54\" font-size=\"14\">" + Escaped(iCaption.subtitle) +
         "</text>\n";

  svg += "<g stroke-width=\"" + Number(outlines ? faceLine : 0.3) + "\" stroke-linejoin=\"round\">\n";
  for (const DrawnFace& d : drawn) {
    svg += d.input ? "<polygon class=\"i\" " : "<polygon class=\"a\" ";
    if (!d.fill.empty())
      svg += "fill=\"" + d.fill + (outlines ? "\" " : "\" stroke=\"" + d.fill + "\" ");
    svg += "points=\"";
    for (size_t k = 0; k < d.xy.size(); k += 2) {
      if (k > 0)
        svg += ' ';
      svg += Number(d.xy[k]);
      svg += ',';
      svg += Number(d.xy[k + 1]);
    }
    svg += "\"/>\n";
  }
  svg += "</g>\n";

  // Free boundaries, over the faces.
  MoxListPtrMoxSobEdge* edges = nullptr;
  iMesh.GetEdges(edges);
  std::string path;
  int nbBoundaryEdges = 0;
  for (const MoxSobEdge* edge : *edges) {
    if (edge == nullptr || !edge->IsAlive() || edge->GetNbFaces() != 1)
      continue;
    const MoxMathVector a(edge->GetStartVertex()->GetCoords());
    const MoxMathVector b(edge->GetEndVertex()->GetCoords());
    path += "M" + Number(screenX(a)) + " " + Number(screenY(a)) + "L" + Number(screenX(b)) + " " +
            Number(screenY(b));
    ++nbBoundaryEdges;
  }
  if (!path.empty())
    svg += "<path fill=\"none\" stroke=\"" + std::string(kBoundaryLine) + "\" stroke-width=\"" +
           Number(boundaryLine) + "\" stroke-linecap=\"round\" d=\"" + path + "\"/>\n";

  // Legend.
  const double legendY = top + drawingHeight + kMargin;
  auto swatch = [&](double iX, const char* iFill, const char* iLine, const std::string& iLabel) {
    svg += "<rect x=\"" + Number(iX) + "\" y=\"" + Number(legendY) + "\" width=\"18\" height=\"14\" fill=\"" +
           iFill + "\" stroke=\"" + iLine + "\"/>\n";
    svg += "<text x=\"" + Number(iX + 26) + "\" y=\"" + Number(legendY + 12) + "\" font-size=\"14\">" +
           Escaped(iLabel) + "</text>\n";
  };
  swatch(kMargin, kInputFill, kInputLine, "input faces (" + std::to_string(nbInput) + ")");
  swatch(kMargin + 220, kAddedFill, kAddedLine,
         "added faces (" + std::to_string(static_cast<int>(drawn.size()) - nbInput) + ")");
  svg += "<line x1=\"" + Number(kMargin + 440) + "\" y1=\"" + Number(legendY + 7) + "\" x2=\"" +
         Number(kMargin + 458) + "\" y2=\"" + Number(legendY + 7) + "\" stroke=\"" + kBoundaryLine +
         "\" stroke-width=\"2.5\"/>\n";
  svg += "<text x=\"" + Number(kMargin + 466) + "\" y=\"" + Number(legendY + 12) +
         "\" font-size=\"14\">free boundary (" + std::to_string(nbBoundaryEdges) + " edges)</text>\n";
  svg += "<text x=\"" + Number(kMargin) + "\" y=\"" + Number(legendY + 36) +
         "\" font-size=\"11\" fill=\"#666\">" +
         (!view.alongMeanNormal ? "oblique orthographic view, shaded (the face normals cancel out)"
          : view.shaded         ? "oblique orthographic view, 35 degrees off the mean face normal, shaded"
                                : "orthographic view along the mean face normal") +
         "</text>\n";
  svg += "</svg>\n";
  return svg;
}

bool MoxWriteSvgPicture(MoxSobMesh& iMesh, const InputFaces& iInputFaces,
                        const MoxSvgCaption& iCaption, const std::string& iPath, std::string* oError)
{
  return MoxWriteFileAtomic(iPath, MoxSvgPictureText(iMesh, iInputFaces, iCaption), oError);
}
