#ifndef KROhkAccuPt_h
#define KROhkAccuPt_h
// An accumulation point of a thickness run: one position on one surface
// rep where thick points arrive, with the thick points lying there (each
// with the index of the surface rep's surface in it), its UV and 3D
// position, whether it lies on the seam of a closed direction or at a pole,
// and the vertex rep it stands for. The points of different surface reps
// (or of both sides of one seam) that stand for one result vertex are
// linked in a ring of twins. Chain "AcPt".
#include <cstdint>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROMathPoint.h"
#include "KROSurParam.h"
#include "KROhkAlgoElt.h"

class KROSurface;
class KROhkContext;
class KROhkSurfRep;
class KROhkPoint;
class KROhkPCurveRep;
class KROhkVertexRep;

class KRO_BREPOPS_EXPORT KROhkAccuPt : public KROhkAlgoElt {
 public:
  // Border sides: low u, high u, low v, high v.
  enum Side { UMin = 0, UMax = 1, VMin = 2, VMax = 3 };

  // A point alone in its ring, without position, thick points or vertex
  // rep; appended to the surface rep's list when `record` is 1.
  KROhkAccuPt(KROhkContext* context, KROhkSurfRep* surfRep, int record);
  // Leaves its ring of twins.
  ~KROhkAccuPt() override;
  KROhkAccuPt(const KROhkAccuPt&) = delete;
  KROhkAccuPt& operator=(const KROhkAccuPt&) = delete;

  static KROhkAccuPt* Cast(KROhkAlgoElt* element);

  KROhkSurfRep* GetSurfRep() const { return _surfRep; }
  // The surface of the surface rep (its image, or the initial surface
  // while the image is not built); null without surface rep.
  KROSurface* GetSurface() const;

  // Thick points lying here.
  // Adds the entry unless the same pair is there; the point takes the
  // thick point's vertex rep when it has one (given by the caller).
  void AddThkPoint(KROhkPoint* point, int32_t index, KROhkVertexRep* vertexRep = nullptr);
  // Removes every entry of the thick point; 1 when one was there.
  int RemoveThkPoint(const KROhkPoint* point);
  // Position of the first entry of the thick point, -1 when none.
  int IndexOfThkPoint(const KROhkPoint* point) const;
  int GetNbThkPoints() const { return static_cast<int>(_entries.size()); }
  KROhkPoint* GetThkPoint(int entry, int32_t* index = nullptr) const;

  // Position: SetSurParam evaluates the 3D point on the surface and
  // recomputes the pole flag (0 on the pole-free kinds: planes, cylinders,
  // tori and their offsets) and the border flags of closed directions.
  KROSurParam GetSurParam() const;
  void SetSurParam(const KROSurParam& param);
  const KROMathPoint& GetPoint() const { return _xyz; }
  // The pole flag, computed when not known.
  int16_t IsAPole();
  // Side 0..3: that border flag (computed when not known); -1: computes
  // the missing flags and answers 1 when any is set.
  int16_t IsOnBorder(int side);
  int16_t GetSkip() const { return _skip; }
  void SetSkip(int16_t flag) { _skip = flag; }

  // Ring of twins.
  KROhkAccuPt* GetNextTwin() const { return _nextTwin; }
  KROhkAccuPt* GetPrevTwin() const { return _prevTwin; }
  int IsAlone() const { return _nextTwin == this ? 1 : 0; }
  int IsTwinOf(const KROhkAccuPt* other) const;
  // This point or its twin on the same surface rep nearest in (u, v) to
  // the parameter (brought into the surface's limits when it lies a period
  // away): on a closed surface a point on a closing border has a twin on
  // the other one, and a p-curve ends at one of them.
  KROhkAccuPt* TwinNearestTo(const KROSurParam& uv);
  // Splices the other's ring into this one (joined 0), or finds them one
  // ring already (joined 1, nothing changes). A point without thick points
  // takes the other's vertex rep.
  void MergeWithChain(KROhkAccuPt* other, int* joined = nullptr);

  // A point of the surface rep holding parameter i of the thick point,
  // placed there (evaluated on the rep's surface), appended to the rep
  // with the thick point (widening its box when asked).
  static KROhkAccuPt* CreateAcptFromTpt(KROhkContext* context, KROhkSurfRep* surfRep, KROhkPoint* point,
                                        int32_t index, int widen);

  // The p-curve reps that have an end here: added once (1 when added),
  // removed keeping the order (1 when it was there).
  int AddAdjPCRep(KROhkPCurveRep* pcRep);
  int RemoveAdjPCRep(const KROhkPCurveRep* pcRep);
  int GetNbAdjPCReps() const { return static_cast<int>(_adjPCReps.size()); }
  KROhkPCurveRep* GetAdjPCRep(int index) const { return _adjPCReps.at(static_cast<size_t>(index)); }

  KROhkVertexRep* GetVRep() const { return _vRep; }
  // The other points of the surface rep standing for that vertex rep join
  // this point's ring; then the point takes it.
  void SetVRep(KROhkVertexRep* vertexRep);
  void SetVRepField(KROhkVertexRep* vertexRep) { _vRep = vertexRep; }
  // The vertex rep of the thick points held here: two different ones, or
  // none at all, is an internal error.
  void UpdateVRep();

  // Replaces the points (all of one surface rep) by one new point at the
  // mean of their UV and 3D positions (not weighted by their thick
  // points), holding all their entries, with merged border and pole flags.
  // The new point is not recorded on the surface rep; the old ones are
  // deleted.
  static KROhkAccuPt* Gather(KROhkContext* context, KROhkSurfRep* surfRep, const std::vector<KROhkAccuPt*>& points);

  // Sets the pole flag when a thick point held here, or a twin, is at a
  // pole; answers the flag.
  int16_t IsAPoleInTwins();

  // The thick points two points share. The walk runs over the pairs of
  // entries of a and b (b's entries first), then, when twins are searched,
  // over b's twins and then a's twins, up to the starting pair. A hit is one
  // thick point in both entries, at two different indexes when both points
  // are one.
  struct SharedIter {
    KROhkAccuPt* a0 = nullptr;
    KROhkAccuPt* b0 = nullptr;
    KROhkAccuPt* a = nullptr;
    KROhkAccuPt* b = nullptr;
    int ia = 0;
    int ib = -1;
  };
  // A missing point is an internal error.
  static void BeginShared(SharedIter& iter, KROhkAccuPt* const points[2]);
  // The next shared thick point with its index in each point (-1, -1 and
  // null at the end).
  static KROhkPoint* NextShared(SharedIter& iter, int32_t indexes[2], int searchTwins);

  // The element's check; then diagnosis 1: an entry's thick point holds
  // another point at that index; in the ring of twins: 2 a null twin, 3 a
  // twin whose number is not one the chain gave, 4 more twins than the
  // chain has points. A diagnosis is traced and is an internal error.
  void CheckValid(int level) const;
  void Check(int depth) const override { CheckValid(depth); }

  // The vertex rep (or "(inconnu)"), the point's order on its surface rep,
  // X, Y, Z and U, V, the thick points with their indexes, the adjacent
  // p-curve reps, the twins, the pole and border flags; numbers, never
  // addresses.
  void Dump(KROPLXOutput& output, int level, int flags) const override;
  // Dumps every accumulation point of the run lying on the surface rep
  // (oldest first) on the output; a null rep is an internal error.
  static void DumpAccuPtOnAGivenSRep(const KROhkSurfRep* surfRep, KROPLXOutput& output);

 private:
  struct Entry {
    KROhkPoint* point;
    int32_t index;
  };
  // Mode 0: only unknown flags; 1: as after a move (the pole flag kept on
  // pole-free kinds, borders of closed directions recomputed); 2: all.
  void ComputeBorderAndPole(int mode);

  KROhkSurfRep* _surfRep;
  std::vector<Entry> _entries;
  KROMathPoint _xyz;
  double _uv[2] = {0.0, 0.0};
  bool _placed = false;
  KROhkAccuPt* _prevTwin;
  KROhkAccuPt* _nextTwin;
  int16_t _onBorder[4] = {-1, -1, -1, -1};
  int16_t _pole = -1;
  int16_t _skip = 0;
  KROhkVertexRep* _vRep = nullptr;
  std::vector<KROhkPCurveRep*> _adjPCReps;
};

#endif
