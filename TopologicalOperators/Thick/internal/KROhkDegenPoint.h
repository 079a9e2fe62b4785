#ifndef KROhkDegenPoint_h
#define KROhkDegenPoint_h
// Degenerate points of a thickness run: where offset surfaces collapse.
// When the homotopy brings a thick point onto an offset surface that
// collapses there (a sphere or cylinder offset inwards by its radius), the
// point cannot go on; the run records a degenerate point where the
// surfaces collapse, gathers the thick points that reached it and builds,
// from the surfaces that survive, new thick points that replace them.
// Chain "DgPt".
//
// - KROhkDegenPoint: the point, its ancestor and result thick points.
// - KROhkDegenOffsetPt: the degeneration of offset surfaces at one point,
//   with the surviving surfaces grouped by normal (KROhkDegenUniNorm).
// - KROhkDegenTriSurPt: three offset surfaces collapsing into one point.
#include <cstdint>
#include <memory>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROCrvParam.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROSurParam.h"
#include "KROhkAlgoElt.h"

class KROEdgeCurve;
class KROSurface;
class KROhkPoint;

class KRO_BREPOPS_EXPORT KROhkDegenPoint : public KROhkAlgoElt {
 public:
  KROhkDegenPoint(const KROhkDegenPoint&) = delete;
  KROhkDegenPoint& operator=(const KROhkDegenPoint&) = delete;
  ~KROhkDegenPoint() override;

  static KROhkDegenPoint* Cast(KROhkAlgoElt* element);

  const KROMathPoint& GetPointXYZ() const { return _point; }
  bool IsDone() const { return _done; }
  // Builds the thick points that replace the degenerated ones (once).
  virtual void Run() = 0;
  virtual int GetNbDegeneratedTpts() const = 0;
  virtual KROhkPoint* GetDegeneratedTpt(int i) const = 0;

  // Index of the point (an existing entry is not added twice). A result
  // refers to this degenerate point when it refers to none.
  int AddResult(KROhkPoint* point);
  int AddAncestor(KROhkPoint* point);
  int GetNbResults() const { return static_cast<int>(_results.size()); }
  KROhkPoint* GetResultTpt(int i) const;
  int GetNbAncestors() const { return static_cast<int>(_ancestors.size()); }
  KROhkPoint* GetAncestor(int i) const;
  // The result thick point of the point's degenerate point on the same
  // surfaces as the point's surfaces of the given indexes (negative: none):
  // null when the point has no degenerate point, or when several different
  // results (not of one vertex rep) match. `matching` takes the indexes on
  // the result.
  static KROhkPoint* FindResultTpt(const KROhkPoint* point, int n, const int indexes[], int matching[] = nullptr);
  // 1 for a skin body when an ancestor's vertex rep stands for a vertex on
  // the skin's border; 0 otherwise.
  int16_t HasSkinBorderAncestor() const;

  void Dump(KROPLXOutput& output, int level, int flags) const override;

 protected:
  KROhkDegenPoint(KROhkContext* context, const KROMathPoint& point);
  void SetDone() { _done = true; }

 private:
  KROMathPoint _point;
  bool _done = false;
  std::vector<KROhkPoint*> _results;
  std::vector<KROhkPoint*> _ancestors;
};

// One normal direction met at a degenerate offset point: the surfaces that
// survive there with that normal (or its opposite), and the edge curves
// joining two of them.
class KRO_BREPOPS_EXPORT KROhkDegenUniNorm {
 public:
  struct SurfPtData {
    KROSurface* surface;
    KROSurParam param;
    double done;
    double target;
    int16_t orient;  // 1, or -1 for the opposite normal
  };
  struct ECrvPtData {
    KROEdgeCurve* curve;
    KROCrvParam param;
    KROhkPoint* father;
    int surf[2];  // the records of the two surfaces it joins (-1: none)
  };
  KROhkDegenUniNorm(KROhkContext* context, const KROMathVector& normal) : _context(context), _normal(normal) {}

  const KROMathVector& GetNormal() const { return _normal; }
  // Index of the record; a record of the same surface with a target within
  // the resolution and u and v closer than it is reused.
  int AddSurfPtData(const SurfPtData& data);
  // A record on the same edge curve at a parameter closer than the
  // resolution is not repeated.
  void AddECrvPtData(const ECrvPtData& data);
  const std::vector<SurfPtData>& GetSurfPts() const { return _surf; }
  const std::vector<ECrvPtData>& GetECrvPts() const { return _ecrv; }

 private:
  KROhkContext* _context;
  KROMathVector _normal;
  std::vector<SurfPtData> _surf;
  std::vector<ECrvPtData> _ecrv;
};

class KRO_BREPOPS_EXPORT KROhkDegenOffsetPt : public KROhkDegenPoint {
 public:
  KROhkDegenOffsetPt(KROhkContext* context, const KROMathPoint& point);
  ~KROhkDegenOffsetPt() override;

  static KROhkDegenOffsetPt* Cast(KROhkAlgoElt* element);
  // The degenerate offset point of the run holding degenerated points
  // within the run's resolution of the point, null when none.
  static KROhkDegenOffsetPt* FindNear(KROhkContext* context, const KROMathPoint& point);

  // Records a thick point that reached the degeneration with one level per
  // surface: its surfaces that do not collapse (level below AtCollapse)
  // join the normal group of their normal there (within half a degree
  // either way, else a new group), and two consecutive surfaces of one
  // group and level record the edge curve joining them. A null point or
  // levels are an internal error.
  void AddDegeneratedTpt(KROhkPoint* point, const int16_t levels[]);
  int GetNbDegeneratedTpts() const override { return static_cast<int>(_degenerated.size()); }
  KROhkPoint* GetDegeneratedTpt(int i) const override;
  int GetNbNormalGroups() const { return static_cast<int>(_groups.size()); }
  const KROhkDegenUniNorm& GetNormalGroup(int i) const;

  // The thick points of the surviving surfaces, in this order: sharp
  // tri-points of three groups; curve/surface tri-points (or bi-points)
  // of an edge curve of a group against a surface of another; only when
  // none, sharp bi-points of two groups; only when none, uni-normal points
  // over the runs of surfaces of a group chained by their edge curves.
  // Each is run and its Waiting sons put on their offset surfaces; their
  // Final descendants become results. Runs once.
  void Run() override;

  void Dump(KROPLXOutput& output, int level, int flags) const override;

 private:
  void RegisterResults(KROhkPoint* point);

  std::vector<KROhkPoint*> _degenerated;
  std::vector<std::unique_ptr<KROhkDegenUniNorm>> _groups;
};

class KRO_BREPOPS_EXPORT KROhkDegenTriSurPt : public KROhkDegenPoint {
 public:
  KROhkDegenTriSurPt(KROhkContext* context, const KROMathPoint& point);
  // The tri-surface degenerate point of a thick point of three surfaces:
  // the one it refers to (which must be a tri-surface one), else one of
  // the run within the resolution of the mean of its three surface
  // points, else (with `create`) a new one; the thick point becomes a
  // result. A null point is an internal error.
  static KROhkDegenTriSurPt* FindOrCreate(KROhkPoint* point, bool create);
  void Run() override { SetDone(); }
  int GetNbDegeneratedTpts() const override { return 0; }
  // An internal error.
  KROhkPoint* GetDegeneratedTpt(int i) const override;
};

#endif
