#ifndef KROhkInitEdgCrv_h
#define KROhkInitEdgCrv_h
// The edge curves of a thickness run: the edge-curve rep (one per edge
// curve of the result, or still to be computed; chain "ECvRp") and the
// initial edge-curve object (one per input edge curve to be offset; chain
// "ItECrv"), which records, per offset value between two surfaces, the
// edge-curve rep that will hold the offset edge curve and the input edges
// lying on it.
#include <cstdint>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROhkAlgoElt.h"

class KROCrvLimits;
class KROEdge;
class KROEdgeCurve;
class KROEdgeCurveOffset;
class KROSurface;
class KROhkContext;
class KROhkInitEdgCrv;

class KRO_BREPOPS_EXPORT KROhkEdgCrvRep : public KROhkAlgoElt {
 public:
  enum Status { Unknown = -1, Degener = 0, Waiting = 1, Absorbed = 2, Work = 3, Final = 4 };
  // With a final edge curve, SetFinalECrv; without, Waiting.
  KROhkEdgCrvRep(KROhkContext* context, KROEdgeCurve* final, KROhkInitEdgCrv* initial = nullptr);
  ~KROhkEdgCrvRep() override;
  KROhkEdgCrvRep(const KROhkEdgCrvRep&) = delete;
  KROhkEdgCrvRep& operator=(const KROhkEdgCrvRep&) = delete;

  static KROhkEdgCrvRep* Find(const KROhkContext* context, const KROEdgeCurve* curve);
  // The rep recorded on the curve, else a new one holding it.
  static KROhkEdgCrvRep* FindOrCreate(KROhkContext* context, KROEdgeCurve* curve);
  static KROhkEdgCrvRep* Cast(KROhkAlgoElt* element);
  // Records the rep on the curve and locks it; Unknown or Waiting become
  // Final. Another curve already set is an internal error.
  void SetFinalECrv(KROEdgeCurve* curve);
  KROEdgeCurve* GetFinalECrv() const { return _final; }
  int GetStatus() const { return _status; }
  void SetStatus(int status) { _status = status; }
  KROhkInitEdgCrv* GetInitECrvObj() const { return _initial; }
  // The operator that computed the final curve, owned by the rep from
  // then on; another one already held is an internal error.
  void SetOffsetOperator(KROEdgeCurveOffset* op);
  KROEdgeCurveOffset* GetOffsetOperator() const { return _offsetOp; }
  // Absorbed by the rep (or other object) that took its place.
  void SetAbsorbed(void* absorber);
  void* GetAbsorber() const { return _absorber; }
  // A member of the ring of edge reps on the curve; none until the edge
  // generation lays edge reps on it.
  KROhkAlgoElt* GetRootERep() const { return _rootERep; }
  // Kept by the edge reps joining and leaving the ring.
  void SetRootERep(KROhkAlgoElt* rep) { _rootERep = rep; }
  // Whether an edge rep on the curve follows a border edge of the skin of
  // the run: an edge rep of the ring whose input edge is a border edge of
  // the skin-border vertex rep of an ancestor of one of its ends (the
  // end's one ancestor, else each of its ancestors). No for a run on a
  // solid, and no while the ring is empty.
  int16_t IsOnSkinBorder() const;
  // Widens the limits by the parameters the curve's edges use: those of
  // the ring's end points and, when the final curve is the input curve of
  // the initial object, those of the input edges on its zero offset.
  void GetUsedLimits(KROCrvLimits& limits) const;

  void Dump(KROPLXOutput& output, int level, int flags) const override;

 private:
  KROEdgeCurve* _final = nullptr;
  int _status = Unknown;
  KROhkInitEdgCrv* _initial;
  KROhkAlgoElt* _rootERep = nullptr;
  KROEdgeCurveOffset* _offsetOp = nullptr;
  void* _absorber = nullptr;
};

class KRO_BREPOPS_EXPORT KROhkInitEdgCrv : public KROhkAlgoElt {
 public:
  // Records the object on the edge curve (when given) and locks it.
  KROhkInitEdgCrv(KROhkContext* context, KROEdgeCurve* curve, int16_t type = 1);
  ~KROhkInitEdgCrv() override;
  KROhkInitEdgCrv(const KROhkInitEdgCrv&) = delete;
  KROhkInitEdgCrv& operator=(const KROhkInitEdgCrv&) = delete;

  static KROhkInitEdgCrv* Find(const KROhkContext* context, const KROEdgeCurve* curve);
  static KROhkInitEdgCrv* Find(const KROhkContext* context, const KROEdge* edge);
  static KROhkInitEdgCrv* Cast(KROhkAlgoElt* element);

  KROEdgeCurve* GetEdgeCurve() const { return _curve; }
  int16_t GetType() const { return _type; }
  // 1 while the object removes its edge curve from the factory when it
  // goes (a curve made for it, not yet the final curve of an edge-curve
  // rep).
  int16_t DeletesEdgeCurve() const { return _deleteCurve; }
  void KeepEdgeCurve() { _deleteCurve = 0; }
  // The record of the value and surface couple (made when absent, with a
  // waiting edge-curve rep; the zero offset's rep holds the input curve)
  // gets the edge with its operation code, once. A record matches the
  // couple in either order when the value times the sign given for its
  // first surface is its own signed value there.
  void AddOffset(double value, KROSurface* s0, KROSurface* s1, int16_t sign0, int16_t sign1, KROEdge* edge,
                 int16_t code);
  int GetNbOffsets() const { return static_cast<int>(_offsets.size()); }
  // The rep of the offset whose signed offset on the surface is the value
  // within KROEpsg; null when none. A null surface is an internal error.
  KROhkEdgCrvRep* GetOffsetEdgeCurve(double value, const KROSurface* surface) const;
  // The final curve of that rep; null when none.
  KROEdgeCurve* FindOffsetEdgeCurve(double value, const KROSurface* surface) const;
  // The signed offset on the surface of the first record holding it that
  // has an edge-curve rep; false when none. A null surface is an internal
  // error.
  bool GetOffsetValue(const KROSurface* surface, double& value) const;
  // The input edges on the zero offset (only those of code 0 when asked).
  std::vector<KROEdge*> GetEdges(bool codeZeroOnly) const;

  void Dump(KROPLXOutput& output, int level, int flags) const override;

 protected:
  // Takes a curve made for the object (one without a curve yet; another
  // case is an internal error): recorded like an input curve, and removed
  // from the factory with the object unless it becomes a final curve.
  void SetOwnedCurve(KROEdgeCurve* curve);

 private:
  void Attach(KROEdgeCurve* curve);

  struct Offset {
    double value;
    KROSurface* surfaces[2];
    int16_t signs[2];
    KROhkEdgCrvRep* rep;
    std::vector<std::pair<KROEdge*, int16_t>> edges;
  };
  KROEdgeCurve* _curve;
  int16_t _type;
  int16_t _deleteCurve = 0;
  bool _owned = false;
  std::vector<Offset> _offsets;
};

#endif
