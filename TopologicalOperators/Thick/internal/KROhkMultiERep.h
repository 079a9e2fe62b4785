#ifndef KROhkMultiERep_h
#define KROhkMultiERep_h
// Multi edge reps: edge reps that different generators made for one edge of
// the result (the same end vertex reps, p-curves confused on a shared
// surface rep) gathered, their edge curves merged into one, and replaced by
// a single final edge rep carrying the best p-curve rep of each surface.
//
// An occurrence is a p-curve rep of one of the merged edge reps with its
// orientation against the multi edge rep and whether it is the one kept on
// its surface. The merged edge reps are left Dead, without p-curve reps,
// once the final edge rep is made.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROhkAlgoElt.h"

class KROEdgeCurve;
class KROPLXOutput;
class KROPointOnEdgeCurve;
class KROhkContext;
class KROhkEdgeRep;
class KROhkPCurveRep;
class KROhkSurfRep;
class KROhkVertexRep;

class KRO_BREPOPS_EXPORT KROhkMultiERep : public KROhkAlgoElt {
 public:
  struct Occurrence {
    KROhkPCurveRep* pcRep;
    int16_t orientation;
    int16_t select;
  };

  // A rep of the run's chain of multi edge reps, empty.
  explicit KROhkMultiERep(KROhkContext* context);
  // Without final edge rep, the merged curve and its end points made for
  // it are left to the context's sweep of the run's geometry.
  ~KROhkMultiERep() override;
  static KROhkMultiERep* Cast(KROhkAlgoElt* element);

  // The confused couples of the run's edge reps stored in multi edge reps;
  // answers the number of multi edge reps made.
  static int32_t Initialize(KROhkContext* context);
  // Makes the final edge rep of every multi edge rep without one; answers
  // how many were made.
  static int32_t MakeAllFinalEReps(KROhkContext* context);
  // The couple in a multi edge rep (made when neither is in one, `created`
  // then 1; two multi edge reps holding one each are joined).
  static KROhkMultiERep* StoreAsMergeable(KROhkContext* context, KROhkEdgeRep* first, KROhkEdgeRep* second,
                                          int16_t orientation, int16_t& created);
  // Whether the two p-curve reps lie on each other over more than the
  // resolution (both on one surface rep).
  static bool AreConfused(KROhkContext* context, KROhkPCurveRep* first, KROhkPCurveRep* second);

  // An edge rep and its p-curve reps (orientation of the edge rep against
  // the multi edge rep). An edge rep standing on its untouched input edge
  // would import the faces around it (not built: KROTopOpIntError 14).
  void AppendERep(KROhkEdgeRep* edgeRep, int16_t orientation);
  // One occurrence; false when the p-curve rep is there already.
  bool AppendPCurve(KROhkPCurveRep* pcRep, int16_t orientation);
  bool ContainsERep(const KROhkEdgeRep* edgeRep) const;
  // The edge rep's orientation against the multi edge rep (0 when absent).
  int16_t GetERepOrientation(const KROhkEdgeRep* edgeRep) const;
  // The merged curve, its end points and the final edge rep; the merged
  // edge reps turn Dead.
  KROhkEdgeRep* MakeFinalERep();
  void UpdateOrientations();

  int32_t GetNbPCReps() const { return static_cast<int32_t>(_occurrences.size()); }
  const Occurrence& GetOccurrence(int32_t i) const { return _occurrences.at(static_cast<size_t>(i)); }
  KROhkEdgeRep* GetFinalERep() const { return _finalERep; }
  KROEdgeCurve* GetMECrv() const { return _meCrv; }
  KROhkVertexRep* GetEndVRep(int end) const { return _endVRep[end & 1]; }
  // The distinct edge reps of the occurrences, in order.
  std::vector<KROhkEdgeRep*> GetEReps() const;

  void Dump(KROPLXOutput& output, int level, int flags) const override;

 private:
  // The better of two p-curve reps on one surface: 1 the second, 0 the
  // first (the existing one on a tie).
  static int Better(const KROhkPCurveRep* existing, const KROhkPCurveRep* candidate);

  std::vector<Occurrence> _occurrences;
  KROEdgeCurve* _meCrv = nullptr;
  KROhkVertexRep* _endVRep[2] = {nullptr, nullptr};
  KROPointOnEdgeCurve* _endPOEC[2] = {nullptr, nullptr};
  KROhkEdgeRep* _finalERep = nullptr;
};

#endif
