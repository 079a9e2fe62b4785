#ifndef KROhkPoint_h
#define KROhkPoint_h
// A thick point of a thickness run: the offset image of an input vertex on
// the surfaces that meet there, as one parameter on each of several
// surfaces, with the offset reached on each (done) and the offset aimed at
// (target). Running a point follows its surfaces towards the targets and
// gives a son, so points form trees whose roots are the initial points of
// a vertex; a point belongs to at most one vertex rep and is recorded on
// the accumulation points of its surfaces' surface reps. Chain "Tp".
//
// The kinds (tri-points, bi-points, uni-sector points) implement the run;
// the per-surface data lives here.
#include <cstdint>
#include <memory>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROMathPoint.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROhkAlgoElt.h"

class KROCrvParam;
class KROEdgeCurve;
class KROPointOnEdgeCurve;
class KROSurface;
class KROhkAccuPt;
class KROhkDegenPoint;
class KROhkContext;
class KROhkVertexRep;

// The poecs of N surfaces at their start and their end, with two side
// numbers each (2 unknown), as the bi- and tri-points keep them.
template <int N>
struct KROhkPoecSlots {
  KROhkPoecSlots() {
    for (auto& surface : side)
      for (auto& slot : surface) slot[0] = slot[1] = 2;
  }
  // Surface i's start and end poecs, sides[0], sides[1] the start's and
  // sides[2], sides[3] the end's; null poecs or sides clear.
  void Set(int i, KROPointOnEdgeCurve* const poecs[2], const int16_t sides[4]) {
    for (int e = 0; e < 2; ++e) {
      poec[i][e] = poecs ? poecs[e] : nullptr;
      for (int k = 0; k < 2; ++k) side[i][e][k] = sides ? sides[2 * e + k] : 2;
    }
  }
  // The end poec of surface i when it also starts surface (i + 1) mod N.
  KROPointOnEdgeCurve* Common(int i) const {
    KROPointOnEdgeCurve* p = poec[i][1];
    return p && p == poec[(i + 1) % N][0] ? p : nullptr;
  }
  KROPointOnEdgeCurve* poec[N][2] = {};
  int16_t side[N][2][2];
};

class KRO_BREPOPS_EXPORT KROhkPoint : public KROhkAlgoElt {
 public:
  enum Status {
    Unknown = -1, Initial = 0, Work = 1, Final = 2, Stop = 3, Untouched = 4, Degener = 5, Waiting = 6, ExTrigger = 7
  };
  // Diagnostic bits of a run.
  enum Diag { HomStop = 1, SpecifiedLimits = 2, SeamLimits = 4, GoToPole = 8, NoIntersection = 16, StartFromPole = 32 };
  // Deepest run level of a tree.
  enum { MaxRunLevel = 58 };

  // A point of n surfaces (0 is an internal error), put in the vertex rep
  // and attached to the father when given; a run level above 58 is an
  // internal error.
  KROhkPoint(KROhkContext* context, KROhkPoint* father, KROhkVertexRep* vertexRep, int32_t nbSurfaces);
  // A copy: a new son of `other` with its surfaces, status and result, in
  // no vertex rep.
  KROhkPoint(const KROhkPoint& other);
  KROhkPoint& operator=(const KROhkPoint&) = delete;
  // A point still in a vertex rep is an internal error unless the vertex
  // reps go as a whole. The tree is not touched.
  ~KROhkPoint() override;

  static KROhkPoint* Cast(KROhkAlgoElt* element);

  // ---- per-surface data (index 0 .. n - 1; another index is an internal
  // error)
  int32_t GetNbSurfaces() const { return _nSurf; }
  KROSurface* GetSurface(int i) const;
  KROSurParam GetSurParam(int i) const;
  double GetDoneOffset(int i) const;
  // The offset still to reach on surface i; a kind that aims at no offset
  // (a plain bi-point) refuses the question.
  virtual double GetTargetOffset(int i) const;
  // The first n surfaces with their parameters, target and done offsets, as
  // a run of a kind reads them.
  void GetRunInputs(int n, KROSurface* s[], KROSurParam p[], double target[], double done[]) const;
  // Replaces surface i, its parameter and its done offset.
  virtual void SetSurface(int i, KROSurface* surface, const KROSurParam& param, double doneOffset);
  void SetTargetOffset(int i, double target);
  // Records the accumulation point of surface i and makes it hold this
  // point at i (and the point's vertex rep).
  virtual void SetAccuPtBackRef(int i, KROhkAccuPt* point);
  virtual KROhkAccuPt* GetAccuPt(int i) const;
  // Limits stored for surface i (null when none); SetLimits stores a copy.
  const KROSurLimits* GetLimits(int i) const;
  void SetLimits(int i, const KROSurLimits& limits);
  // 0 regular, 1 the offset surface degenerates exactly there, 2 or more
  // the offset goes beyond what the surface admits.
  int16_t GetOffsetDegenState(int i) const;
  void SetOffsetDegenState(int i, int16_t state);

  // ---- what the kinds implement
  // Runs the homotopy and stores the son in the result.
  virtual void Run(int16_t flag) = 0;
  virtual int32_t GetDiag() const { return 0; }
  // Bits 0..3: UMin, UMax, VMin, VMax stops of surface i in the last run.
  virtual int32_t GetIsoStop(int i) const;
  virtual int32_t GetCurveStop(int i) const;
  // True when the point was not moved by a homotopy of its own.
  virtual int16_t IsClone() const { return 0; }
  // 1 at a pole; -1 when the kind does not know.
  virtual int16_t IsAPole() const { return -1; }
  // 1 sharp, -1 smooth, 0 not known or not adjacent.
  virtual int32_t GetPairSharpness(int i, int j) const;
  virtual int16_t AreAdjacent(int i, int j) const;
  // Puts the point on the offset surfaces of its done offsets: each
  // surface with a done offset above KROEpsg moves to its offset surface
  // (done offset 0, a state 1 back to 0); a state of 2 or more, a missing
  // offset surface, or a state 1 where the offset surface has collapsed
  // (its area element, relative to the base's, below the run's
  // resolution) makes the point Degener, else it is Final. With `handle`
  // a Degener point goes to the degenerate-point handling with its states
  // (KROhkUtilDegen::ProcessDegeneration).
  virtual void Update(int16_t handle);
  // The edge curve joining surfaces i and j at the point (null when the
  // kind knows none) and its parameter there (answers 0 when none).
  virtual KROEdgeCurve* GetJoiningEdgeCurve(int i, int j) const;
  virtual int16_t GetJoiningCrvParam(int i, int j, KROCrvParam& param) const;

  // ---- poecs: the vertex's points on the edge curves beside the surfaces
  // The next non-null poec after the iterator (start at 0), with the
  // surfaces on its two sides (-1 unknown) and its two side numbers (2
  // unknown); null at the end, at once for a kind that keeps no poecs.
  virtual KROPointOnEdgeCurve* NextPoec(int& iterator, int indexes[2], int16_t sides[2]) const;
  // The poec that ends surface i and starts the next one; null when none.
  virtual KROPointOnEdgeCurve* GetCommonPoec(int i) const;
  // The poecs of surface i at its start and its end with two side numbers
  // each (sides[0], sides[1] the start's, sides[2], sides[3] the end's);
  // an internal error on a kind that keeps no poecs per surface.
  virtual void SetPoec(int i, KROPointOnEdgeCurve* const poecs[2], const int16_t sides[4]);

  // The degenerate point the point went to, or was made by (null when
  // none).
  KROhkDegenPoint* GetDegenPt() const { return _degenPt; }
  void SetDegenPt(KROhkDegenPoint* point) { _degenPt = point; }

  // ---- tree
  KROhkPoint* GetFatherTpt() const { return _father; }
  KROhkPoint* GetFirstSon() const { return _firstSon; }
  KROhkPoint* GetNextBrother() const { return _nextBrother; }
  KROhkPoint* GetPrevBrother() const { return _prevBrother; }
  KROhkPoint* GetResult() const { return _result; }
  void SetResult(KROhkPoint* result) { _result = result; }
  // The offsets after a run reached `reached` on each of n surfaces:
  // remaining = target - reached, newDone = done + reached; true when every
  // remaining offset is within KROEpsg.
  static bool AdvanceOffsets(int n, const double target[], const double reached[], const double done[],
                             double remaining[], double newDone[]);
  // Records the son of a run as the result unless its spread is too large
  // under the option ActionIfTooBigHomTpt: 1 or 3 raise the internal error
  // of the caller's failure point, 2 deletes the son and answers false,
  // other values (0: no check) keep it.
  bool KeepSonAsResult(KROhkPoint* son, int failurePoint, const char* unit);
  int32_t GetRunLevel() const { return _runLevel; }
  int32_t GetStatus() const { return _status; }
  void SetStatus(int32_t status) { _status = status; }
  // Becomes the youngest son of the father (leaving a former father).
  void SetFather(KROhkPoint* father);
  // Leaves the father; unless kept, leaves the brothers too.
  void UnsetFather(bool keepInBrothers);
  // Pre-order step below `point`: sons (youngest first), then older
  // brothers, then up. With `attachedOnly`, points without father are
  // passed over. A null point is an internal error.
  static KROhkPoint* NextInTree(KROhkPoint* point, bool attachedOnly);
  // The father of the point's brother chain, with its clone answer.
  static KROhkPoint* GetFather(KROhkPoint* point, int16_t* clone = nullptr);
  // The root above the point when it is Initial, else null; clone is true
  // when every point above the given one is a clone (true for a root).
  static KROhkPoint* GetInitialAncestor(KROhkPoint* point, int16_t* clone = nullptr);

  // ---- vertex rep
  KROhkVertexRep* GetVertexRep() const { return _vertexRep; }
  KROhkPoint* GetNextFromVRep() const { return _nextFromVRep; }
  // Becomes the head of the vertex rep's list (null is an internal error).
  void PutInVRep(KROhkVertexRep* vertexRep);
  // PutInVRep, then every accumulation point of the point takes the rep.
  void SetVertexRep(KROhkVertexRep* vertexRep);
  void RemoveFromVRep();
  // The next point of the vertex rep (its first for null).
  static KROhkPoint* NextInVRep(const KROhkPoint* point, const KROhkVertexRep* vertexRep);
  static int CountInVRep(const KROhkPoint* point);

  // ---- searches
  // The first point of the vertex rep (of the whole run without one) with
  // at least n surfaces whose accumulation points are among the given
  // ones: with `atLeast` all of them must be set, more surfaces than n are
  // allowed; without, exactly n surfaces and the set ones up to the first
  // null must be among them. Points of other counts are passed over.
  static KROhkPoint* FindByAccuPts(KROhkContext* context, int n, KROhkAccuPt* const points[], bool atLeast,
                                   const KROhkVertexRep* vertexRep);
  // A point of the run, neither Initial nor Stop, of exactly n surfaces
  // with that initial ancestor, whose surfaces pair with the given ones:
  // same surface, parameters within the resolution, done and target
  // offsets within KROEpsg.
  static bool ExistsEquivalent(KROhkContext* context, int n, KROSurface* const surfaces[], const KROSurParam params[],
                               const double done[], const double target[], KROhkPoint* initialAncestor);

  // ---- surface reps
  // Records parameter i on the surface rep of the surface (0 when it has
  // none): an accumulation point of the rep holds it.
  int RecordOffSurParam(int i);
  // Every surface that is set (and touched, when asked).
  void RecordAllOffSurParams(bool onlyTouched);

  // Limits of a homotopy on surface i: those stored, else (unless only
  // stored ones are wanted) the closure limits of its attribute (widened
  // to the maximal limits across a direction neither closed nor held by
  // closure curves), else, for a surface of the input that closes in no
  // direction, its current limits widened to its maximal ones (none when
  // they are the same), else, with the option
  // AntiClosureCreationRequired, the half of each closed
  // direction's period on the point's side of its mid-value (decided by
  // the vertex's faces on the surface when the point is at mid-value). Any
  // closed direction that cannot be decided fails the whole computation.
  // Computed limits are stored.
  int16_t GetHomotopyLimits(int i, KROSurLimits& limits, bool storedOnly);
  // The spread of the offset images of the surfaces' points; reports on
  // the error output and answers 0 when it exceeds HomTptMaxDiam times the
  // run's resolution.
  int16_t CheckDiameter(KROMathPoint* centre = nullptr, double* diameter = nullptr) const;

  void Dump(KROPLXOutput& output, int level, int flags) const override;

 protected:
  struct SurfaceData {
    KROSurface* surface = nullptr;
    KROSurParam param;
    double done = 0.0;
    double target = 0.0;
    KROhkAccuPt* accuPt = nullptr;
    std::unique_ptr<KROSurLimits> limits;
    int16_t degenState = 0;
  };
  SurfaceData& Data(int i);
  const SurfaceData& Data(int i) const;

 private:
  void CheckIndex(int i) const;

  KROhkPoint* _result = nullptr;
  KROhkDegenPoint* _degenPt = nullptr;
  KROhkVertexRep* _vertexRep = nullptr;
  KROhkPoint* _nextFromVRep = nullptr;
  KROhkPoint* _prevFromVRep = nullptr;
  KROhkPoint* _father = nullptr;
  KROhkPoint* _nextBrother = nullptr;
  KROhkPoint* _prevBrother = nullptr;
  KROhkPoint* _firstSon = nullptr;
  int32_t _nSurf;
  int32_t _status = Unknown;
  int32_t _runLevel = 0;
  std::vector<SurfaceData> _data;
};

#endif
