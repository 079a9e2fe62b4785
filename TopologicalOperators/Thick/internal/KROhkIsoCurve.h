#ifndef KROhkIsoCurve_h
#define KROhkIsoCurve_h
// Iso-curves of a thickness run: curves of an initial surface on which the
// homotopy of a thick point stopped (a border of the surface's maximal
// box, a line of constant u or v) or a line across two faces meeting
// smoothly at a vertex. Each is an initial edge-curve object (chain
// "ItECrv") owning an edge curve made for it through its pcurves, so that
// the edge stage offsets it like an input edge curve; it keeps, per side
// (0 left, 1 right), the thick points that stopped on it.
//
// Kinds recorded on the offset-surface attribute: 0-3 borders (KROhkBorder),
// 4 constant u and 5 constant v (KROhkMonoIsoCrv), 6 normal lines
// (KROhkNormalPLine).
#include <cstdint>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROhkInitEdgCrv.h"

class KROEdge;
class KROPCurve;
class KROSurface;
class KROhkPoint;

class KRO_BREPOPS_EXPORT KROhkIsoCurve : public KROhkInitEdgCrv {
 public:
  ~KROhkIsoCurve() override;
  KROhkIsoCurve(const KROhkIsoCurve&) = delete;
  KROhkIsoCurve& operator=(const KROhkIsoCurve&) = delete;

  // The iso-curve of an element of the run, null for anything else.
  static KROhkIsoCurve* Cast(KROhkAlgoElt* element);

  int16_t IsClosed() const { return _isClosed; }
  // Appends a point of two or three surfaces to the list of side 0 or 1;
  // any other point or side is ignored.
  void AddStopPoint(KROhkPoint* point, int side);
  // Whether the point is in each side's list (either pointer may be null).
  void IsStopPoint(const KROhkPoint* point, int16_t* onLeft, int16_t* onRight) const;
  int GetNbStopPoints(int side) const;

  // What the edge generation needs on each side (0 left, 1 right) of the
  // curve: face side (1 left, -1 right), volume side (1, -1, 0 matter on
  // both sides, 2 unknown), initial pcurve and input edge (null when not
  // known).
  struct InitData {
    int16_t faceSides[2] = {1, -1};
    int16_t volumeSides[2] = {2, 2};
    KROPCurve* pcurves[2] = {nullptr, nullptr};
    KROEdge* edges[2] = {nullptr, nullptr};
  };
  // The data of a generation between the two end thick points, on the
  // couple of surfaces it offsets. Each end's initial ancestor (required)
  // gives the input vertex; its result, when stopped on this curve, makes
  // the end count for the sides it stopped on. Around each vertex the
  // faces on the curve's surfaces are gathered with the edges before and
  // after them; a side takes what its counted ends share: its one face
  // gives the volume side (edge curve orientation times the face's side in
  // its volume, 0 in a skin; edges that disagree leave it unknown), its one
  // edge, or the one on that face's border, the input edge. Sides that
  // know more fill the other; volume sides that differ become unknown.
  virtual void FindInitData(KROhkPoint* const ends[2], KROSurface* const couple[2], InitData& data) const;
  // The surface the curve was made on, with its index among the curve's.
  virtual KROSurface* GetOriginalSurface(int* index) const = 0;
  // 1 when the surface is one of the curve's, with the curve's orientation
  // coefficient on it; 0 otherwise.
  virtual int GetCoefOri(const KROSurface* surface, int16_t* coefficient) const = 0;
  virtual void GetPCurves(KROPCurve** left, KROPCurve** right) const = 0;

  void Dump(KROPLXOutput& output, int level, int flags) const override;

 protected:
  KROhkIsoCurve(KROhkContext* context, int16_t type);
  // The edge curve through the pcurves (their orientations, null: all 1),
  // owned by the object.
  void MakeEdgeCurve(int count, KROPCurve* const pcurves[], const int16_t orientations[]);

  int16_t _isClosed = 0;

 private:
  std::vector<KROhkPoint*> _stops[2];
};

// A border of the maximal box of one or two initial surfaces: numbers 1 low
// u, 2 high u, 3 low v, 4 high v; its pcurves run over the current limits
// of the other parameter. The first surface is the original one and needs
// its offset-surface attribute.
class KRO_BREPOPS_EXPORT KROhkBorder : public KROhkIsoCurve {
 public:
  KROhkBorder(KROhkContext* context, KROSurface* const surfaces[2], const int borders[2]);
  KROSurface* GetOriginalSurface(int* index) const override;
  int GetCoefOri(const KROSurface* surface, int16_t* coefficient) const override;
  void GetPCurves(KROPCurve** left, KROPCurve** right) const override;
  KROSurface* GetSurface(int side) const { return side == 0 || side == 1 ? _surfaces[side] : nullptr; }
  void Dump(KROPLXOutput& output, int level, int flags) const override;

 private:
  KROSurface* _surfaces[2] = {nullptr, nullptr};
  int16_t _originalIndex = 0;
  int16_t _coefficients[2] = {1, 1};
  KROPCurve* _pcurves[2] = {nullptr, nullptr};
};

// The line of constant u (flag 0) or constant v (any other flag) at a value
// of one surface, over the current limits of the other parameter.
class KRO_BREPOPS_EXPORT KROhkMonoIsoCrv : public KROhkIsoCurve {
 public:
  KROhkMonoIsoCrv(KROhkContext* context, KROSurface* surface, int flag, double value);
  KROSurface* GetOriginalSurface(int* index) const override;
  int GetCoefOri(const KROSurface* surface, int16_t* coefficient) const override;
  void GetPCurves(KROPCurve** left, KROPCurve** right) const override;
  // 1 constant u, 2 constant v.
  int GetDirection() const { return _direction; }
  void Dump(KROPLXOutput& output, int level, int flags) const override;

 private:
  KROSurface* _surface;
  KROPCurve* _pcurve = nullptr;
  int _direction = 1;
};

// A line over the pcurves shared by two sectors of a vertex: type 1 one
// pcurve used on both sides, type 2 two pcurves (the second turned by the
// sign of the two derivatives' scalar product). Always closed.
class KRO_BREPOPS_EXPORT KROhkNormalPLine : public KROhkIsoCurve {
 public:
  KROhkNormalPLine(KROhkContext* context, KROPCurve* const pcurves[2], int type, const double params[2],
                   int16_t initType);
  // Not available for a normal line: an internal error.
  KROSurface* GetOriginalSurface(int* index) const override;
  int GetCoefOri(const KROSurface* surface, int16_t* coefficient) const override;
  void GetPCurves(KROPCurve** left, KROPCurve** right) const override;
  // No face or volume side is known; the pcurves are swapped when they lie
  // on the couple's surfaces in the other order.
  void FindInitData(KROhkPoint* const ends[2], KROSurface* const couple[2], InitData& data) const override;
  double GetParam(int side) const { return side == 0 || side == 1 ? _params[side] : 0.0; }
  void Dump(KROPLXOutput& output, int level, int flags) const override;

 private:
  KROSurface* _supports[2] = {nullptr, nullptr};
  int16_t _coefficients[2] = {1, 1};
  KROPCurve* _pcurves[2] = {nullptr, nullptr};
  double _params[2] = {0.0, 0.0};
};

#endif
