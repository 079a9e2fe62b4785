#ifndef KROhkHomEdgIter_h
#define KROhkHomEdgIter_h
// The walk over the couples of offset surfaces that meet in thick points,
// the data of one couple's generation, and the edge stage of a domain that
// drives them.
//
// The iterator takes the surface reps in chain order, their accumulation
// points (skipping those flagged), the thick points on each (only those
// newer than the old number after the first pass) and, in each thick
// point, the second surfaces the point declares adjacent to the first. A
// log of the couples delivered, in either order, with the pass that last
// treated them and the number of their generations that made nothing,
// keeps a couple from being delivered twice in a pass and decides which
// couples a later pass takes again.
#include <cstdint>
#include <memory>
#include <vector>

#include "KROBrepOpsExport.h"

class KRODomain;
class KROEdge;
class KROFace;
class KROManThick;
class KROPCurve;
class KROSurface;
class KROhkAccuPt;
class KROhkAlgoElt;
class KROhkContext;
class KROhkEdgGen;
class KROhkPoint;
class KROhkSurfRep;

// The thick points shared by the two surfaces of a couple.
class KRO_BREPOPS_EXPORT KROhkHomEdgGenData {
 public:
  struct TptItem {
    KROhkPoint* tpt = nullptr;
    int32_t ind[2] = {-1, -1};  // the couple's surfaces in tpt
    int16_t exit = 0;           // 1: an old thick point in a later pass
  };
  // An input edge with a face on each initial surface of the couple. Sides
  // per initial surface w: FacSide the side of the face with respect to
  // the edge (seen along the surface's own normal), VolSide the side of the
  // matter; 1 left, -1 right, 0 conflicting or unknown.
  struct InitEdgItem {
    KROEdge* edge = nullptr;
    int16_t FacSide[2] = {0, 0};
    int16_t VolSide[2] = {0, 0};
    KROFace* _InitAdjFace[2] = {nullptr, nullptr};
    KROPCurve* pcurve[2] = {nullptr, nullptr};
    int16_t signature = 0;
  };
  explicit KROhkHomEdgGenData(KROhkContext* context) : _context(context) {}
  virtual ~KROhkHomEdgGenData() = default;

  // Empties the lists.
  void Clean();
  // The couple: surface rep 0 and image surface 1 (its surface rep, when
  // any, found), with their initial surfaces.
  void SetCouple(KROhkSurfRep* srep0, KROSurface* image1);

  // The item of an input edge between the couple's initial surfaces,
  // appended; its index, -1 when a side has no face. A face without
  // shell and an inconsistent sharp edge are internal errors.
  int32_t AddInitEdge(KROEdge* edge);
  const std::vector<InitEdgItem>& GetInitEdgList() const { return _initEdgList; }
  // Sides: equal values give that value, 2 gives the other, 0 with any
  // but 2 gives 0; 1 with -1 gives 0 and answers false.
  static bool CombineSides(int16_t a, int16_t b, int16_t& result);
  // The matter side of each surface of the couple for an edge rep running
  // along the init edge: the attribute's merged matter side, combined with
  // the one its adjacent faces give; a face whose side disagrees with the
  // item's is reported on the error output.
  void FindVolSideGuesses(int32_t initEdge, int16_t guesses[2]) const;
  // The side of each offset face for an edge rep along the init edge
  // (sense 1) or against it (-1): the item's face sides, inverted against.
  void FindFaceSideGuesses(int32_t initEdge, int16_t sense, int16_t guesses[2]) const;
  // The thick points of surface rep 0's accumulation points that also lie
  // on image surface 1, with the duplicates (the same two accumulation
  // points in either order) recorded; a surface rep 0 without
  // accumulation points is an internal error.
  void FindThkPtsOnTwoSurfaces(int32_t oldNumber);
  // Removes the recorded duplicates, keeping the order of the others.
  void TassTptList();

  KROhkContext* GetContext() const { return _context; }
  KROhkSurfRep* _Srep[2] = {nullptr, nullptr};
  KROSurface* _InitSur[2] = {nullptr, nullptr};
  KROSurface* _ImageSur[2] = {nullptr, nullptr};
  const std::vector<TptItem>& GetTptList() const { return _tptList; }
  int32_t GetNbDoublons() const { return static_cast<int32_t>(_doublons.size()); }

 private:
  KROhkContext* _context;
  std::vector<TptItem> _tptList;
  std::vector<int32_t> _doublons;
  std::vector<InitEdgItem> _initEdgList;
};

class KRO_BREPOPS_EXPORT KROhkHomEdgIter {
 public:
  // Registers itself on the chain of accumulation points; restarted.
  KROhkHomEdgIter(KROManThick* father, int32_t tptOldNumber);
  ~KROhkHomEdgIter();
  KROhkHomEdgIter(const KROhkHomEdgIter&) = delete;
  KROhkHomEdgIter& operator=(const KROhkHomEdgIter&) = delete;

  void Restart() { _finished = -1; }
  // True when the data hold a new couple (entered in the log).
  bool NextCoupleOfSurfaces();
  // The generator of the current couple (the caller owns it): kind 2 the
  // two-surface generator; the copy generator (kind 1) is not built and
  // raises KROTopOpIntError 14.
  KROhkEdgGen* CreateEdgeGenerator(int32_t number);
  // One more generation of the current couple that made nothing; an
  // unlogged couple is an internal error.
  void CountEmptyGeneration(const KROSurface* s0, const KROSurface* s1);
  // 1 when the couple was new (appended), 0 when it was there (its pass
  // updated).
  int LogBiSurf(KROSurface* s0, KROSurface* s1);
  // 1-based index of the couple's record, in either order; 0 when none.
  int32_t FindBiSurf(const KROSurface* s0, const KROSurface* s1) const;
  // The logged pass (0) and count (-1) of the current candidate couple
  // when it is not logged.
  void GetBiSurfInfo(int16_t& pass, int16_t& count) const;

  KROManThick* GetFather() const { return _father; }
  void SetPassNumber(int16_t pass) { _passNumber = pass; }
  int16_t GetPassNumber() const { return _passNumber; }
  void SetTptOldNum(int32_t n) { _tptOldNum = n; }
  int16_t GetFinished() const { return _finished; }
  int16_t GetKind() const { return _kind; }
  const KROhkHomEdgGenData& GetData() const { return _heg; }
  int32_t GetNbBiSurf() const { return static_cast<int32_t>(_log.size()); }
  int16_t GetBiSurfCount(int32_t index) const { return _log[index - 1].count; }

 private:
  struct BiSurf {
    KROSurface* sur[2];
    int16_t pass;
    int16_t count;
  };
  static int Observe(void* client, KROhkAlgoElt* element, int eventCode, void* data);
  bool NextSrep0();
  bool NextAccuPt();
  bool NextTpt();
  bool NextSur1();
  void FillCouple();

  KROManThick* _father;
  KROhkContext* _context;
  int16_t _passNumber = 1;
  int32_t _tptOldNum;
  std::vector<BiSurf> _log;
  int16_t _finished = 0;
  int _acPtIndex = -1;  // of _AcPtRef on surface rep 0
  KROhkAccuPt* _AcPtRef = nullptr;
  int _tptIndex = -1;  // of _TptRef on _AcPtRef
  KROhkPoint* _TptRef = nullptr;
  int32_t _IndSur[2] = {-1, -1};
  int16_t _kind = 0;
  KROhkHomEdgGenData _heg;
};

// The edge stage of a domain: the couples of surface reps walked once and
// their edge reps generated. Skin borders, imports of untouched faces,
// confusion vertices and collisions are not built: a run that needs them
// raises KROTopOpIntError 14.
class KRO_BREPOPS_EXPORT KROhkEdgeOff {
 public:
  KROhkEdgeOff(KROManThick* father, KRODomain* domain);
  ~KROhkEdgeOff() { Clean(); }
  KROhkEdgeOff(const KROhkEdgeOff&) = delete;
  KROhkEdgeOff& operator=(const KROhkEdgeOff&) = delete;

  void Run();
  // The offsets of a skin's border edges, when the run has skin-border
  // vertex reps (the skin-border offset operator is not built yet:
  // KROTopOpIntError 14); nothing otherwise.
  void ComputeOffsetSkinBorders();
  // Answers the number of edge reps made.
  int32_t ComputeAll2SurEdgesFromTpts(int16_t firstPass);
  void Clean() { _iter.reset(); }
  int32_t GetNbMade() const { return _made; }
  KRODomain* GetDomain() const { return _domain; }

 private:
  KROManThick* _father;
  KROhkContext* _context;
  KRODomain* _domain;
  int32_t _tptOldNum = 0;
  int32_t _made = 0;
  std::unique_ptr<KROhkHomEdgIter> _iter;
};

#endif
