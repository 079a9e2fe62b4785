#ifndef KROSmplIntEdge_h
#define KROSmplIntEdge_h
// A simple intersection edge: an edge made in the creation body on a track
// curve along a common edge of an intersection nuplet's two faces (the
// support edge), with its parameters on the support edge's curve, on its
// own curve and on a common curve along which the simple edges of a run
// are ordered; and the plain record of a simple nuplet's tracks, which
// keeps them when cleared.
//
// Errors are the operators' numbered internal errors: 0x20008 a support
// edge that meets neither end of the track, 0x20009 simple edges on
// different common curves or a common curve the new edge's curve does not
// hold with the support edge's curve, 0x20015 a simple edge that cannot be
// placed in its run.
#include <cstdint>

#include "KROBrepOpsExport.h"
#include "KROCrvParam.h"
#include "KROListPtr.h"
#include "KROTopRibTopNuplet.h"

class KROBody;
class KROCell;
class KROCurve;
class KRODomain;
class KROEdge;
class KROEdgeCurve;
class KROFace;
class KROGeoFactory;
class KROVertex;
class KROSmplIntEdge;

KRO_DECLARE_LISTPTR(KROSmplIntEdge);

class KRO_BREPOPS_EXPORT KROSmplIntEdge {
 public:
  KROSmplIntEdge() = default;
  KROSmplIntEdge(const KROSmplIntEdge&) = default;
  KROSmplIntEdge& operator=(const KROSmplIntEdge&) = default;
  virtual ~KROSmplIntEdge();

  // The new edge of the body on the track curve (run with the orientation)
  // between the points of the support edge's vertices, the ends exchanged
  // where the support edge runs against the curve; an end where the
  // previous simple edge stops takes its vertex. With a face, the edge
  // lies on it along the track curve's pcurve there.
  virtual void CreateNewEdge(KROBody* body, KROCurve* track, int orientation, KROEdge* support, KROFace* face,
                             KROSmplIntEdge* previous);
  // The common curve: the support edge's or the new edge's curve, or a
  // curve the new edge's curve holds with the support edge's curve.
  virtual void SetParametersOnCommonCurve(KROCurve* curve);
  // Places this edge in its run, ordered along the common curve.
  virtual void InsertInList(KROListPtrKROSmplIntEdge& list);
  // The new edge cuts the shell's faces along the support edge between
  // its end cells.
  virtual void SetNewEdgeCuttingOnSupportEdge(KROBody* body, KROGeoFactory* factory, KRODomain* shell, KROFace* face);

  KROEdge* GetNewEdge() const { return _newEdge; }
  KROVertex* GetNewStartVertex() const { return _newStart; }
  KROVertex* GetNewEndVertex() const { return _newEnd; }
  KROEdge* GetSupportEdge() const { return _support; }
  KROCell* GetStartCell() const { return _startCell; }
  KROCell* GetEndCell() const { return _endCell; }
  KROCurve* GetCommonCurve() const { return _common; }
  int GetCommonOrientation() const { return _commonOrientation; }
  const KROCrvParam& GetCommonStart() const { return _commonStart; }
  const KROCrvParam& GetCommonEnd() const { return _commonEnd; }
  int16_t GetRelativeOrientation() const { return _relative; }

 private:
  // The range on the common curve, low and high.
  void CommonRange(double& low, double& high) const;

  KROEdge* _newEdge = nullptr;
  KROVertex* _newStart = nullptr;
  KROVertex* _newEnd = nullptr;
  KROEdge* _support = nullptr;
  KROFace* _face = nullptr;
  KROCell* _startCell = nullptr;
  KROCell* _endCell = nullptr;
  KROCrvParam _supportStart, _supportEnd;
  KROCrvParam _newStartParam, _newEndParam;
  KROCrvParam _commonStart, _commonEnd;
  KROCurve* _common = nullptr;
  int _commonOrientation = 2;
  KROCurve* _newCurve = nullptr;
  int _newOrientation = 2;
  KROCurve* _supportCurve = nullptr;
  int16_t _supportOrientation = 2;
  int16_t _relative = 2;
};

// The tracks of a simple nuplet: clearing it keeps its tracks and
// vertices.
class KRO_BREPOPS_EXPORT KROSmplIntRibTopNuplet : public KROTopRibTopNuplet {
 public:
  explicit KROSmplIntRibTopNuplet(int32_t n) : KROTopRibTopNuplet(n) {}
  KROSmplIntRibTopNuplet(const KROSmplIntRibTopNuplet&) = default;
  KROSmplIntRibTopNuplet& operator=(const KROSmplIntRibTopNuplet&) = default;
  void Clear(KROBody*) override {}
};

#endif
