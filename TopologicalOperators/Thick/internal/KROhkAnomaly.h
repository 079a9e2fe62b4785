#ifndef KROhkAnomaly_h
#define KROhkAnomaly_h
// Anomalies of a thickness run and the tri-surface points they trigger.
// Around a degenerate offset surface the offset model needs points that no
// vertex homotopy gives: where three neighbouring offset surfaces meet.
//
// - KROhkAnomaly: the surface reps met around an anomaly (its neighbours),
//   whether it triggers collisions and tri-surface points, and the
//   tri-surface points found for it. Chain "Anomaly".
// - KROhkDegenSurfAnomaly: the anomaly of a degenerate surface rep, with
//   the degenerate offset points put on it.
// - KROhkTriSurPtOp: the points where the offset surfaces of three surface
//   reps meet, each a Final sharp tri-point handed to the anomalies that
//   asked for it. Chain "TriSurPt".
// - KROhkTriSurPtGen: one operator per triple of usable neighbours of each
//   triggering anomaly, all run.
#include <cstdint>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROhkAlgoElt.h"

class KROhkDegenOffsetPt;
class KROhkPoint;
class KROhkSurfRep;

class KRO_BREPOPS_EXPORT KROhkAnomaly : public KROhkAlgoElt {
 public:
  KROhkAnomaly(const KROhkAnomaly&) = delete;
  KROhkAnomaly& operator=(const KROhkAnomaly&) = delete;
  ~KROhkAnomaly() override;

  static KROhkAnomaly* Cast(KROhkAlgoElt* element);

  int16_t IsCollisionTrigger() const { return _isCollisionTrigger; }
  int16_t IsTriSurfTrigger() const { return _isTriSurfTrigger; }
  // Appended unless present.
  void AddNeighbourSRep(KROhkSurfRep* rep);
  const std::vector<KROhkSurfRep*>& GetNeighbourSReps() const { return _neighbours; }
  // Ignored when null or present; else appended and treated.
  void AddTriSurPt(KROhkPoint* point);
  const std::vector<KROhkPoint*>& GetTriSurPts() const { return _triSurPts; }
  virtual void TreatTriSurPt(KROhkPoint* point) = 0;

  void Dump(KROPLXOutput& output, int level, int flags) const override;

 protected:
  explicit KROhkAnomaly(KROhkContext* context);
  void SetTriggers(int16_t flag) { _isCollisionTrigger = _isTriSurfTrigger = flag; }

 private:
  int16_t _isCollisionTrigger = 0;
  int16_t _isTriSurfTrigger = 0;
  std::vector<KROhkPoint*> _triSurPts;
  std::vector<KROhkSurfRep*> _neighbours;
};

class KRO_BREPOPS_EXPORT KROhkDegenSurfAnomaly : public KROhkAnomaly {
 public:
  // Records itself on the rep; the rep's image, when it has one, is a
  // neighbour. A null rep is an internal error.
  KROhkDegenSurfAnomaly(KROhkContext* context, KROhkSurfRep* rep);
  ~KROhkDegenSurfAnomaly() override;

  // The anomaly recorded on the rep (null when none).
  static KROhkDegenSurfAnomaly* Of(const KROhkSurfRep* rep);

  KROhkSurfRep* GetDegenSRep() const { return _rep; }
  const std::vector<KROhkDegenOffsetPt*>& GetDegenOffsetPts() const { return _points; }
  // Records a degenerate offset point of the rep at a degeneration level:
  // the anomaly triggers collisions and tri-surface points from a level 2
  // on, or at level 1 on an input surface when the point has a skin-border
  // ancestor; every surface rep (other than this one) met by the point's
  // thick points on the rep's initial surface becomes a neighbour. A null
  // point, a missing attribute or surface rep are internal errors.
  void AddDegenOffsetPt(KROhkDegenOffsetPt* point, int16_t level);
  // The thick points of the degenerate offset points that share at least
  // two offset surfaces with the tri-surface point (on a surface that
  // answers closed or periodic, the normals of the two points agreeing)
  // join the degenerate tri-surface point of the point.
  void TreatTriSurPt(KROhkPoint* point) override;

  void Dump(KROPLXOutput& output, int level, int flags) const override;

 private:
  KROhkSurfRep* _rep;
  std::vector<KROhkDegenOffsetPt*> _points;
};

class KRO_BREPOPS_EXPORT KROhkTriSurPtOp : public KROhkAlgoElt {
 public:
  KROhkTriSurPtOp(KROhkContext* context, KROhkSurfRep* const reps[3]);
  ~KROhkTriSurPtOp() override;
  KROhkTriSurPtOp(const KROhkTriSurPtOp&) = delete;
  KROhkTriSurPtOp& operator=(const KROhkTriSurPtOp&) = delete;

  static KROhkTriSurPtOp* Cast(KROhkAlgoElt* element);
  // The operator of the run on the three reps in any order, null when none.
  static KROhkTriSurPtOp* AlreadyExists(KROhkSurfRep* const reps[3], KROhkContext* context);
  // Appended unless null or present.
  void AddTriggerAnomaly(KROhkAnomaly* anomaly);
  const std::vector<KROhkAnomaly*>& GetTriggerAnomalies() const { return _anomalies; }
  // Intersects the three images over the reps' boxes; each point without
  // an equivalent thick point becomes a Final sharp tri-point (no father,
  // no vertex rep, null offsets) given to every trigger anomaly. A
  // solution outside a rep's box is an internal error.
  void Run();
  int GetNbIntersectionPoints() const { return static_cast<int>(_points.size()); }
  KROhkPoint* GetIntersectionPoint(int i) const;

  void Dump(KROPLXOutput& output, int level, int flags) const override;

 private:
  KROhkSurfRep* _reps[3];
  std::vector<KROhkPoint*> _points;
  std::vector<KROhkAnomaly*> _anomalies;
};

class KRO_BREPOPS_EXPORT KROhkTriSurPtGen {
 public:
  explicit KROhkTriSurPtGen(KROhkContext* context) : _context(context) {}
  // The operators of every triggering anomaly with at least three usable
  // neighbours (an image, no anomaly of their own), one per triple, made
  // once (special case 28 when one is made); then every operator runs.
  // Answers the number of operators made.
  int Run();

 private:
  KROhkContext* _context;
};

#endif
