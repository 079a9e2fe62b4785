#ifndef KROIntRib_h
#define KROIntRib_h
// Intersection ribbons: ribbons whose every nuplet rests on two faces and
// whose solution is a piece of the curve where the two faces' surfaces
// meet. The ribbon class adds nothing to the framework's ribbon (it is the
// base of the relimitation ribbons); the geometric solution holds the
// intersection curve as one edge curve, the track of both supports, with
// the side of the matter on each surface; the vertex record describes a
// vertex where three faces meet.
#include <cstdint>

#include "KROBrepOpsExport.h"
#include "KROTopRib.h"
#include "KROTopRibGeoNuplet.h"
#include "KROTopRibPool.h"

class KROCell;
class KROCurve;
class KROEdge;
class KROEdgeCurve;
class KROFace;
class KROGeoFactory;
class KROSurface;

// The ribbon of intersection nuplets; only made as the base of derived
// ribbons. Like every ribbon it owns its nuplets and is never copied.
class KRO_BREPOPS_EXPORT KROIntRib : public KROTopRib {
  KRO_DECLARE_CLASS_POOL(KROIntRib)
 public:
  ~KROIntRib() override;

 protected:
  KROIntRib() = default;
};

// The solution of one intersection nuplet: the edge curve where the left
// surface (first support's) meets the right surface (second support's),
// the same track for both supports, with its end parameters.
class KRO_BREPOPS_EXPORT KROIntRibGeoNuplet : public KROTopRibGeoNuplet {
 public:
  KROIntRibGeoNuplet() = default;
  // A fresh solution with the other's surfaces, orientations, edge curve,
  // matter sides and references, and copies of its end parameters (two
  // solutions never share a parameter object); no user.
  explicit KROIntRibGeoNuplet(const KROIntRibGeoNuplet* other);
  KROIntRibGeoNuplet(const KROIntRibGeoNuplet&) = delete;
  KROIntRibGeoNuplet& operator=(const KROIntRibGeoNuplet&) = delete;
  ~KROIntRibGeoNuplet() override;

  // Two supports.
  int32_t GetDimension() override { return 2; }
  // The edge curve for support 0 or 1; 0x2001a for another index.
  KROGeometry* GetTrack(int i) override;
  KROPCurve* GetReference(int i) override;
  int16_t GetTrackDimension(int) override { return 1; }
  // The start parameter at side -1, the end parameter otherwise (the
  // support is ignored); null while not set.
  KROCrvParam* GetEndParam(int i, int side) override;
  // An edge curve becomes the track of both supports; any other geometry
  // raises 0x2001a, the solution unchanged.
  void SetTrack(int i, KROGeometry* track) override;
  // The matter side on the left surface (0) or the right surface (1);
  // 0x2001a for another index.
  int32_t GetSide(int i) override;

  void SetGeoFactory(KROGeoFactory* factory) { _factory = factory; }
  KROGeoFactory* GetGeoFactory() const { return _factory; }
  void SetLeftSurface(KROSurface* s) { _left = s; }
  void SetRightSurface(KROSurface* s) { _right = s; }
  KROSurface* GetLeftSurface() const { return _left; }
  KROSurface* GetRightSurface() const { return _right; }
  void SetLeftSurfaceOrientation(int o) { _leftOrientation = o; }
  void SetRightSurfaceOrientation(int o) { _rightOrientation = o; }
  int GetLeftSurfaceOrientation() const { return _leftOrientation; }
  int GetRightSurfaceOrientation() const { return _rightOrientation; }
  void SetEdgeCurve(KROEdgeCurve* curve) { _curve = curve; }
  KROEdgeCurve* GetEdgeCurve() const { return _curve; }
  void SetMatterSideOnLeftSurface(int side) { _leftSide = side; }
  void SetMatterSideOnRightSurface(int side) { _rightSide = side; }

  // Side -1 sets the start parameter, any other the end parameter (a copy).
  void SetEndParam(int side, const KROCrvParam& param);
  // The reference pcurve of support 0 or 1 (another index is ignored).
  void SetReference(int i, KROPCurve* pcurve);
  // Whether the edge curve is the curve or holds it; `orientation` (when
  // asked) the curve's orientation in it: 1 for the edge curve itself and
  // a positive one, -1 otherwise, 0 when not held.
  bool IsContaining(const KROCurve* curve, int* orientation = nullptr) const;
  // The orientation of the edge relative to the solution's common track:
  // 0 when its curve is not held, else the curve's orientation in the edge
  // curve, reversed when the edge's and the common track's orientations
  // are opposite.
  int GetRelativeOrientation(KROEdge* edge);

 private:
  KROGeoFactory* _factory = nullptr;
  KROSurface* _left = nullptr;
  KROSurface* _right = nullptr;
  int _leftOrientation = 0;
  int _rightOrientation = 0;
  KROEdgeCurve* _curve = nullptr;
  int _leftSide = 0;
  int _rightSide = 0;
  KROCrvParam* _start = nullptr;
  KROCrvParam* _end = nullptr;
  KROPCurve* _references[2] = {nullptr, nullptr};
};

// A vertex where three faces meet: cell k lies between face k and face
// k + 1, the third cell between the third face and the first (positions
// from 0 in the arrays). Filled by its user; the queries only read it.
struct KRO_BREPOPS_EXPORT KROIntVertex {
  KROVertex* vertex = nullptr;
  KROCell* cells[3] = {nullptr, nullptr, nullptr};
  KROFace* faces[3] = {nullptr, nullptr, nullptr};

  KROVertex* GetVertex() const { return vertex; }
  // Whether a is one of the faces and b and c, each when given, are too;
  // each position asked for receives its face's position from 0, or -1.
  bool Contains(const KROFace* a, const KROFace* b, const KROFace* c, int* ia = nullptr, int* ib = nullptr,
                int* ic = nullptr) const;
  // The same for the cells.
  bool Contains(const KROCell* a, const KROCell* b, const KROCell* c) const;
  // The cell between face a and face b when both are there and differ;
  // else the cell after face a, or the one before it when that one is
  // unset; null when a is none of the faces.
  KROCell* GetCellOnFace(const KROFace* a, const KROFace* b = nullptr) const;
  // The first face that is neither a nor b, or null.
  KROFace* GetThirdFace(const KROFace* a, const KROFace* b) const;
};

#endif
