#ifndef KROSweptCell_h
#define KROSweptCell_h
// One cell of a sweep: a profile geometry (point, curve, surface) swept along
// or placed at a center geometry (curve, point) by an extrusion definition.
//
// Method. A point placed at a center point is the moved point; a point
// along a center curve is the center curve moved (translation) or the circle
// it turns on (rotation); a profile cell at a center point is a moved copy.
// A curve along a center curve is a surface: a plane, cylinder, cone,
// sphere or torus when the profile is a line or circle in a special position
// (exact), else the tabulated cylinder or surface of revolution of the
// profile. Every swept surface is affine in (profile parameter t, center
// parameter s): (u, v) = M (t, s) + b. M comes from the derivatives at the
// middle of the cell ([Su Sv] M = [X_t X_s]) and b from the middle point's
// parameters; the four corners are checked against the swept points, so a
// wrong chart is refused rather than used. The pcurves of the cell's edges
// are the images of its sides under that map (PLines), exact by
// construction, seams included. A plane normal to a circular sweep's axis
// is the one swept surface that is not affine in (t, s): there trails are
// arcs (PCircles) about the axis's trace. A general sweep's NURBS surface
// is charted by projection: its isos in the section and along the path are
// the swept profile copies and trails.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "KROCrvLimits.h"
#include "KROExtrude.h"
#include "KROMathDirection.h"
#include "KROMathPoint.h"
#include "KROMathTransformation.h"
#include "KROSurParam.h"

class KROCurve;
class KROEdgeCurve;
class KROExtrudeDef;
class KROGeoFactory;
class KROGeometry;
class KROSurface;

class KROPCurve;

// The 3D images of planar pcurves made for the swept cells of one
// definition, by pcurve (its persistent tag guards against a new pcurve at
// the address of a removed one) and limits. A linear or circular
// definition shares them: its cells copy or evaluate the image and never
// let a result reference it (a surface of revolution, which references its
// generatrix, gets an image of its own).
struct KROExtrudeDef::PlanarImages {
  struct Entry {
    int32_t tag = 0;
    double low = 0.0, high = 0.0;
    KROCurve* image = nullptr;
    int32_t imageTag = 0;
  };
  std::unordered_map<const KROPCurve*, Entry> entries;
  // While the caller keeps point positions (KeepPointPositions), nothing
  // it sweeps moves either: each line's origin and direction are read once
  // (the tag tells a kept line from a new one at its address), and the
  // directions a new line was found to keep bit for bit are not checked
  // again (the factory's line direction depends on the given one alone).
  struct KeptLine {
    const KROCurve* line;
    int32_t tag;
    KROMathPoint origin;
    KROMathDirection direction;
  };
  bool keepLines = false;
  std::vector<KeptLine> lines;
  std::vector<KROMathDirection> keptDirections;
};

namespace kro_platform {
namespace sweep {

class SweptCell {
 public:
  // Limits null: the curve's current limits. Raises KROGeoOpInError for what
  // cannot be swept.
  SweptCell(const KROExtrudeDef& def, KROGeometry* profile, const KROCrvLimits* profileLimits, KROGeometry* center,
            const KROCrvLimits* centerLimits);
  // A sweep makes and drops its cells by the dozen: their blocks are kept
  // for reuse (the kernel's OwnerBlocks).
  static void* operator new(std::size_t bytes);
  static void operator delete(void* p, std::size_t bytes) noexcept;
  // Surfaces of co-operands: a swept surface identical to one of them is
  // replaced by it.
  void SetExistingSurfaces(const std::vector<KROSurface*>& surfaces) { _existing = surfaces; }

  KROGeometry* Result();
  bool OrientationChanged();
  KROGeometry* Trace(KROGeometry* g1, KROGeometry* g2, SweptCell* other);
  int ProfileDimension() const { return _pdim; }
  int CenterDimension() const { return _cdim; }

 private:
  void Build();
  void BuildPointAlongCenter();
  void BuildSurface();
  KROSurface* SpecialSurface();
  bool FitMap(KROSurface* surface);
  bool FitPolar(KROSurface* surface);
  // A line along a line on a plane: the chart and its check in closed form.
  bool FitPlanar(KROSurface* surface);
  bool FitProjected(KROSurface* surface);
  // Parameters on the swept surface of the profile point t at center s.
  KROSurParam ChartAt(double t, double s) const;
  // The same followed continuously from the chart at the start of the
  // profile and center: by projection on a periodic surface, the end of a
  // closed profile lies a period away from its start.
  KROSurParam TrackedChartAt(double t, double s) const;
  // The copy of the parameters uv nearest ref on a periodic or closed
  // surface (uv itself on another).
  KROSurParam NearChart(KROSurParam uv, const KROSurParam& ref) const;
  KROMathPoint SweptPoint(double t, double s) const;
  // The frame of the definition at the center parameter s (the center
  // point when `center`). A translation is made anew; other frames, the
  // last few, are kept, the chart's checks and the traces asking again and
  // again at the same center parameters.
  KROMathTransformation FrameAt(double s, KROMathPoint* center = nullptr) const;
  // The swept points of the grid ts x ss (out[i][j] at ts[i], ss[j]), as
  // SweptPoint gives them, each profile point, center point and frame
  // evaluated once; the center points and frames are handed back when asked.
  void SweptGrid(const double (&ts)[3], const double (&ss)[3], KROMathPoint (&out)[3][3],
                 KROMathPoint* centers = nullptr, KROMathTransformation* frames = nullptr) const;
  // Parameter of a point (g) on the profile or center curve of this cell.
  double ProfileParamOf(KROGeometry* g) const;
  double CenterParamOf(KROGeometry* g) const;
  KROEdgeCurve* MakeEdge(KROCurve* curve);
  // Signed turn of a circular sweep over the center limits.
  double Turn() const;
  // General sweep along a center curve: where each end of the center
  // limits (0 low, 1 high) stands at a turning joint of the chain, whether
  // that is the piece's entering end; set by the constructor.
  void FindMitreEnds();
  // The parameters on the swept surface of the profile point t where its
  // trail meets the mitre at the center end `end` (0 low, 1 high) of this
  // cell, followed continuously from the chart at the start.
  KROSurParam MitreChartAt(double t, int end) const;
  // The pcurve on this cell's swept surface of the mitre copy of the
  // profile curve over [t0, t1] at the center end `end` (that copy:
  // mitreCopy).
  KROPCurve* MitrePCurve(double t0, double t1, int end, KROCurve* mitreCopy);
  // Which end of the center limits s is (0 low, 1 high; -1 neither).
  int CenterEnd(double s) const;
  // CenterEnd where one of the center ends is mitred, else -1.
  int MitredEndAt(double s) const;

  const KROExtrudeDef& _def;
  KROGeoFactory* _factory;
  int _pdim = 0;
  int _cdim = 0;
  KROGeometry* _profile = nullptr;   // as given
  KROCurve* _pcurve = nullptr;       // profile curve (reference of an edge curve)
  KROPCurve* _planarProfile = nullptr;  // the planar pcurve _pcurve images, if any
  KROSurface* _psurface = nullptr;
  KROMathPoint _ppoint;
  KROCrvLimits _plim;
  KROGeometry* _center = nullptr;
  KROCurve* _ccurve = nullptr;
  KROMathPoint _cpoint;
  KROCrvLimits _clim;
  std::vector<KROSurface*> _existing;

  bool _built = false;
  bool _reversed = false;
  KROGeometry* _result = nullptr;
  KROSurface* _surface = nullptr;    // swept or placed surface
  double _m[2][2] = {{0.0, 0.0}, {0.0, 0.0}};
  double _b[2] = {0.0, 0.0};
  // A plane normal to a circular sweep's axis is charted in polar form:
  // parameters by projection, the axis's trace at _axisUV, the farthest
  // swept point at _reach from it.
  bool _polar = false;
  // An approximated (general) sweep is charted by projection.
  bool _projected = false;
  int _piece = -1;                   // general sweep: the center's piece
  KROSurParam _axisUV;
  double _reach = 0.0;
  KROEdgeCurve* _edge = nullptr;     // result edge curve
  KROCurve* _edgeCurve = nullptr;    // its reference curve
  // Edge swept from a profile point: its curve's parameter is
  // _ea * s + _eb for the center parameter s.
  double _ea = 1.0;
  double _eb = 0.0;
  // General sweep: the center ends at a turning joint (_mitreEnd), and
  // whether each is the piece's entering end; a trail's parameters at its
  // two ends (the mitred points there).
  bool _mitreEnd[2] = {false, false};
  bool _mitreEnter[2] = {false, false};
  double _trailEnd[2] = {0.0, 0.0};
  // A cell placed at a turning joint: the mitre map is its frame.
  bool _mitred = false;
  KROMathTransformation _mitre;
  struct KnownFrame {
    double s = 0.0;
    KROMathPoint center;
    KROMathTransformation frame;
  };
  mutable std::vector<KnownFrame> _frames;  // at most kKnownFrames
  mutable size_t _nextFrame = 0;
};

}  // namespace sweep
}  // namespace kro_platform
#endif
