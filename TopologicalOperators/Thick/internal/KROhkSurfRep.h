#ifndef KROhkSurfRep_h
#define KROhkSurfRep_h
// The surface rep of a thickness run: one offset value of one initial
// surface (its offset-surface attribute), with the offset surface once
// built ("image"), the parameter box the run needs on it and the
// accumulation points of the thick points lying on it. Recorded on its
// image under the context's surface-rep key (chain "SRep").
#include <cstdint>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROMathBox.h"
#include "KROSurLimits.h"
#include "KROhkAlgoElt.h"

class KROSurface;
class KROhkAccuPt;
class KROhkContext;
class KROhkPoint;
class KROOffSurAtt;
class KROhkDegenSurfAnomaly;

class KRO_BREPOPS_EXPORT KROhkSurfRep : public KROhkAlgoElt {
 public:
  enum Status { Unknown = -1, Degener = 0, Waiting = 1, Work = 2, Final = 3 };

  // A rep of the attribute; on the attribute's initial surface it records
  // itself there with the value 0. With a surface it becomes Final (see
  // SetSurface), without it waits. An attribute without initial surface is
  // an internal error.
  KROhkSurfRep(KROhkContext* context, KROOffSurAtt* attribute, KROSurface* image = nullptr);
  // Takes the record off its image and forgets itself in its attribute
  // (unless the attributes go as a whole); deletes its accumulation points.
  ~KROhkSurfRep() override;
  KROhkSurfRep(const KROhkSurfRep&) = delete;
  KROhkSurfRep& operator=(const KROhkSurfRep&) = delete;

  // The rep whose image is the surface, null when none.
  static KROhkSurfRep* Find(const KROhkContext* context, const KROSurface* surface);
  static KROhkSurfRep* Cast(KROhkAlgoElt* element);

  KROSurface* GetImage() const { return _image; }
  // Records the image, binds the UV box to it, records the rep on it
  // (a refused record is an internal error), locks it for the run, and
  // turns Unknown or Waiting into Final (Degener and Work stay).
  void SetSurface(KROSurface* surface);
  int GetStatus() const { return _status; }
  void SetStatus(int status) { _status = status; }
  int IsNotFinal() const { return _status != Final ? 1 : 0; }
  KROOffSurAtt* GetOffSurAtt() const { return _attribute; }
  // Called by the attribute that goes.
  void ForgetOffSurAtt() { _attribute = nullptr; }
  // 1 unless the degenerate-point code requires the image to exist.
  int16_t GetDegeneracyAllowed() const { return _degeneracyAllowed; }
  void SetDegeneracyAllowed(int16_t flag) { _degeneracyAllowed = flag; }
  // The anomaly of a degenerate rep (owned by its chain; null when none).
  KROhkDegenSurfAnomaly* GetDgnSurfAnomaly() const { return _dgnSurfAnomaly; }
  void SetDgnSurfAnomaly(KROhkDegenSurfAnomaly* anomaly) { _dgnSurfAnomaly = anomaly; }

  // The parameter box the run needs (in the initial surface's parameters,
  // which the image keeps). Widening invalidates the 3D box.
  const KROSurLimits& GetUVBox() const { return _uvBox; }
  void ExtendUVBox(const KROSurLimits& box);
  void ExtendUVBoxByParam(const KROSurParam& param);
  // The image's 3D box over the UV box, computed once (empty without
  // image or box).
  const KROMathBox& GetBox();

  // Accumulation points: owned by their chain, listed here.
  int GetNbAccuPts() const { return static_cast<int>(_accuPts.size()); }
  KROhkAccuPt* GetAccuPt(int index) const;
  // Appends the point (the gathered flag drops); the thick point (when
  // given) records it at its index; with `widen`, the UV box grows by the
  // thick point's parameter (the point's own without thick point).
  void AppendAccuPt(KROhkAccuPt* point, int widen) { AppendAccuPt(point, nullptr, 0, widen); }
  void AppendAccuPt(KROhkAccuPt* point, KROhkPoint* thickPoint, int index, int widen);
  // Unless a point of the rep holds parameter i of the thick point, a new
  // point for it. Answers the number of points.
  int AppendThkPoint(KROhkPoint* thickPoint, int index, int widen);
  // 1-based position of the (last) point holding the thick point (at
  // index + 1 when `indexPlusOne` is not 0); 0 when none.
  int FindAccuPtOfThkPoint(const KROhkPoint* thickPoint, int indexPlusOne) const;
  // Groups the accumulation points closer than the tolerance in 3D, then
  // in UV within each group: each UV group of several points becomes one
  // point at their mean; the points of one 3D group left apart in UV (both
  // sides of a seam, a pole) join one ring of twins. Nothing when no thick
  // point was added since the last gathering. Answers the number of
  // points removed.
  int GatherCoincidentThkPoints(double tolerance);
  // 0-based index, -1 when absent.
  int IndexOfAccuPt(const KROhkAccuPt* point) const;
  // The point nearest in UV (with its distance), null when none.
  KROhkAccuPt* FindNearestAccuPt(const KROSurParam& param, double* distance = nullptr) const;
  // Replaces the list (the gathering of coincident points).
  void SetAccuPts(const std::vector<KROhkAccuPt*>& points);
  // Forgets the points (they stay in their chain).
  void ResetAccuPts();
  void RemoveAccuPt(const KROhkAccuPt* point);
  int16_t GetGathered() const { return _gathered; }
  void SetGathered(int16_t flag) { _gathered = flag; }

  // 0 (u) for a wish of 0 when the initial surface is closed in u, else 1;
  // the direction when the initial surface is closed with tangent
  // continuity in it, else -1. A wish other than 0 or 1 is an internal
  // error.
  int GetClosedDirection(int wish) const;

  void Dump(KROPLXOutput& output, int level, int flags) const override;

 private:
  KROSurface* _image = nullptr;
  int _status = Unknown;
  KROOffSurAtt* _attribute;
  std::vector<KROhkAccuPt*> _accuPts;
  int16_t _gathered = 1;
  KROSurLimits _uvBox;
  bool _boxValid = false;
  KROMathBox _box;
  int16_t _degeneracyAllowed = 1;
  KROhkDegenSurfAnomaly* _dgnSurfAnomaly = nullptr;
};

#endif
