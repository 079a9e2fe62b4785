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
#include <functional>
#include <memory>
#include <vector>

#include "KROBrepOpsExport.h"

class KRODomain;
class KROEdge;
class KROEdgeCurve;
class KROFace;
class KROManThick;
class KROPCurve;
class KROPLXOutput;
class KROSurface;
class KROhkAccuPt;
class KROhkAlgoElt;
class KROhkContext;
class KROhkEdgGen;
class KROhkPoint;
class KROhkSurfRep;
class KROhkVertexRep;
class KROVertex;

// The thick points shared by the two surfaces of a couple.
class KRO_BREPOPS_EXPORT KROhkHomEdgGenData {
 public:
  struct TptItem {
    KROhkPoint* tpt = nullptr;
    int32_t ind[2] = {-1, -1};  // the couple's surfaces in tpt
    // The vertex rep of the ancestor, the index of its vertex in the
    // vertex list (-1 until set) and the initial ancestor (for a point
    // without one that has a degenerate point, the ancestor that point
    // gives for the couple).
    KROhkVertexRep* initVRep = nullptr;
    int32_t vlistIndex = -1;
    KROhkPoint* ancTpt = nullptr;
    int16_t exit = 0;  // 1: an old thick point in a later pass
  };
  // An input vertex of the listed thick points, with the init edges at it:
  // the edge's side at the vertex (1 the edge starts there, -1 it ends
  // there, 0 both or conflicting, 2 undetermined) and that side times the
  // edge's signature (0 when conflicting).
  struct VertexEntry {
    int32_t elistIndex = -1;
    int16_t edgSide = 2;
    int16_t detSign = 0;
  };
  struct VertexItem {
    KROVertex* vertex = nullptr;
    std::vector<VertexEntry> entries;
  };
  // An input edge with a face on each initial surface of the couple. Sides
  // per initial surface w: FacSide the side of the face with respect to
  // the edge (seen along the surface's own normal), VolSide the side of the
  // matter; 1 left, -1 right, 0 conflicting or unknown.
  struct InitEdgItem {
    KROEdge* edge = nullptr;
    // The vertex reps of the edge's initial edge rep (start, end), the best
    // initial thick points there and the couple's surfaces in each.
    KROhkVertexRep* vreps[2] = {nullptr, nullptr};
    KROhkPoint* tpts[2] = {nullptr, nullptr};
    int32_t tptInd[2][2] = {{-1, -1}, {-1, -1}};
    int16_t FacSide[2] = {0, 0};
    int16_t VolSide[2] = {0, 0};
    KROFace* _InitAdjFace[2] = {nullptr, nullptr};
    KRODomain* loop[2] = {nullptr, nullptr};  // of the adjacent face, holding the edge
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
  int32_t AddInitEdge(KROEdge* edge) { return AddInitEdge(edge, -1, -1, 0); }
  // The same between listed vertices a and b (v1ToV2 1 when the edge runs
  // from a to b, -1 the other way, 0 unknown), with their entries and the
  // best end thick points.
  int32_t AddInitEdge(KROEdge* edge, int32_t a, int32_t b, int16_t v1ToV2);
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
  // True when every listed thick point has a father that is a clone in
  // the initial state (true for an empty list).
  bool IsTptListUntouched() const;
  // The input vertex of each item's init vertex rep, listed once, its
  // index kept by the item (-1 without init vertex rep).
  void FindInitVertices();
  // The input edges joining two listed vertices with a face on each
  // initial surface of the couple, each with its sides, faces, loops,
  // p-curves, best end thick points and entries in the vertex items.
  void FindInitEdges();
  // The initial thick point of the vertex rep that best stands for the end
  // of the edge between the two surfaces (face sides per surface, 0 when
  // unknown), with the surfaces' indexes in it; null when none matches.
  // Better: a Final result (0 when the point is a listed item's ancestor,
  // else 1) before any other (2) before a stopped one (99); then fewer side
  // mismatches; then a point that is an end of the edge.
  KROhkPoint* FindBestInitTript(KROhkVertexRep* vertexRep, KROEdge* edge, const int16_t faceSides[2],
                                KROSurface* const surfaces[2], int32_t indexes[2]) const;
  // The side of the init edge at the vertex, 2 when either is not listed.
  int16_t GetEdgeSideAtVertex(const KROVertex* vertex, int32_t initEdge) const;
  // The values of an entry of a vertex item; the sign is 0 when a thick
  // point of an item of that vertex has its two surfaces meeting smoothly.
  void GetVertexEdge(int32_t vertexIndex, int32_t entry, int32_t& initEdge, int16_t& side, int16_t& sign) const;
  // The sign of every vertex entry of the init edge with that side: 0 when
  // none or when they disagree.
  int16_t GetDetSign(int32_t initEdge, int16_t side) const;
  // Whether the thick point of item `tptItem` is an end of the init edge
  // (side 1 its start, -1 its end, 0 or 2 either), directly or through the
  // thick points its two accumulation points share (twins too when
  // `searchTwins` is not 0; 2 also accepts an end whose vertex rep holds
  // the item's ancestor). `bestInd` takes the surfaces' indexes that
  // matched; `bestItem`, when given, the item holding the point with them.
  bool IsRelatedTo(int32_t tptItem, int16_t side, int32_t initEdge, int32_t bestInd[2], int searchTwins,
                   int32_t* bestItem) const;
  // The init edges on the edge curve that arrive at and leave the item's
  // thick point (-1 when none).
  void FindInitEdgeItemsAtTpt(int32_t tptItem, const KROEdgeCurve* curve, int32_t& arriving,
                              int32_t& leaving) const;
  const std::vector<VertexItem>& GetVertexList() const { return _vertexList; }

  // ---- side guesses of a new edge between two ends (thick-point items,
  // start first, -1 for an end without one)
  // Called with (item, init edge, tpi side, edge side).
  using AncestorVisitor = std::function<void(int32_t, int32_t, int16_t, int16_t)>;
  // Hands the visitor each init edge related to the item (its side 1 the
  // edge's start, -1 its end), of a sign S x GetDetSign not below 0 first,
  // any sign when none was (filter level 0 only), searching twins deeper
  // (0, 1, 2) while none is found; answers the common sign (0 when they
  // differ or none).
  int16_t CompileFromAllAncestors(int32_t item, int16_t sign, int16_t tpiSide, const AncestorVisitor& visitor,
                                  int filterLevel) const;
  // The matter side of each surface: its attribute's merged side, combined
  // with what the faces beside the init edges of both ends give; 2 when
  // both ends come from one input vertex.
  void FindVolSideGuesses(const int32_t ends[2], int16_t guesses[2]) const;
  // The side of each offset face for the new edge of signature
  // `signature` (0: unknown) with the matter sides `volSides`.
  void FindFaceSideGuesses(const int32_t ends[2], int16_t signature, const int16_t volSides[2],
                           int16_t guesses[2]) const;
  // The one face, loop or p-curve per initial surface that the init edges
  // of both ends share (null when none or several).
  void FindInitFaces(const int32_t ends[2], int16_t signature, KROFace* faces[2]) const;
  void FindInitLoops(const int32_t ends[2], int16_t signature, KRODomain* loops[2]) const;
  void FindInitPCurves(const int32_t ends[2], int16_t signature, KROPCurve* pcurves[2]) const;
  // The input edge the new edge descends from (null when none), with its
  // sign and `spans` 1 when it joins the vertices of the two ends' init
  // vertex reps.
  KROEdge* FindCommonInitEdge(const int32_t ends[2], int16_t signature, KROhkVertexRep* const endVReps[2],
                              int16_t& sign, int16_t& spans) const;
  // The couple and, with `lists`, the three lists as tables.
  void Dump(KROPLXOutput& output, bool lists) const;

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
  std::vector<VertexItem> _vertexList;
  void AddVertexEntry(int32_t vertexIndex, int32_t initEdge, int16_t side, int16_t sign);
  bool SameVertexAtBothEnds(const int32_t ends[2]) const;
  // The faces (which 0), loops (1) or p-curves (2) shared by both ends.
  void FindInitObj(const int32_t ends[2], int16_t signature, int which, const void* objects[2]) const;
};

class KRO_BREPOPS_EXPORT KROhkHomEdgIter {
 public:
  // Registers itself on the chain of accumulation points; restarted.
  KROhkHomEdgIter(KROManThick* father, int32_t tptOldNumber);
  // The same on a run context without driver (the generators run by
  // themselves, tests and timings).
  KROhkHomEdgIter(KROhkContext* context, int32_t tptOldNumber);
  ~KROhkHomEdgIter();
  KROhkHomEdgIter(const KROhkHomEdgIter&) = delete;
  KROhkHomEdgIter& operator=(const KROhkHomEdgIter&) = delete;

  void Restart() { _finished = -1; }
  // True when the data hold a new couple (entered in the log).
  bool NextCoupleOfSurfaces();
  // The generator of the current couple (the caller owns it): kind 1 the
  // copy generator, kind 2 the two-surface generator.
  KROhkEdgGen* CreateEdgeGenerator(int32_t number);
  // The iterator's state and bi-surface log as framed tables, then the
  // current couple's generation data with their lists (addresses only
  // when the debug pilot shows them).
  void DumpHomEdgIter(KROPLXOutput& output) const;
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

// The edge stage of a domain: the couples of surface reps walked and their
// edge reps generated, confused edge reps merged, and, when the collision
// pilot requires them, collision passes each followed by a new walk of the
// couples newer thick points make. Skin borders are offset first; after the
// first walk the untouched faces of offset 0 are copied into the run (and
// after every walk the untouched faces along an edge rep that stands on its
// input edge's own curve). Confusion vertices are not built; a collision
// pass that meets a new vertex raises KROTopOpIntError 14.
class KRO_BREPOPS_EXPORT KROhkEdgeOff {
 public:
  KROhkEdgeOff(KROManThick* father, KRODomain* domain);
  ~KROhkEdgeOff() { Clean(); }
  KROhkEdgeOff(const KROhkEdgeOff&) = delete;
  KROhkEdgeOff& operator=(const KROhkEdgeOff&) = delete;

  void Run();
  // The offsets of a skin's border edges, when the run has skin-border
  // vertex reps; nothing otherwise.
  void ComputeOffsetSkinBorders();
  // Answers the number of edge reps made.
  int32_t ComputeAll2SurEdgesFromTpts(int16_t firstPass);
  // One pass of edge/surface collisions: the crossings of every candidate
  // edge-curve rep with its offset surface recorded on the edge reps'
  // breaks, then the breaks grouped and sorted, their new vertices made
  // (not built: KROTopOpIntError 14 when a crossing needs one), the edge
  // reps cut and merged; answers the number of crossings.
  int32_t FindEdgeSurfaceCollisions();
  // The confused edge reps of the run gathered in multi edge reps and
  // replaced by their final edge reps (the merged ones turn Dead);
  // answers the number of final edge reps made.
  static int32_t MergeEReps(KROhkContext* context);
  // A seam's edge rep carried over a pole of its surface (the two p-curve
  // reps of a surface with itself, the closure's lines u = c, while its
  // end lies on the far meridian u = c + half a turn past that pole) cut
  // there: a vertex rep at the pole, the piece past it on the far meridian
  // in both p-curve reps; answers the number of edge reps cut.
  static int32_t CutSeamsAtPoles(KROhkContext* context);
  // On a skin, the offset of each touched inner edge between uses of one
  // closed surface (a seam, or two faces of a cylinder or a sphere meeting
  // on their closing lines) whose faces share a surface rep: an edge rep
  // of the edge's straight lines at the input's (u, v) on the offset
  // surface, one p-curve rep per use with its face's side, replacing the
  // reps of the edge that stand on that surface rep for one side only;
  // answers the number of edge reps made. Other edges are left as they are.
  int32_t OffsetSkinSeams();
  // A touched inner edge of the skin between uses of one closed surface.
  static bool IsSkinSeam(KROhkContext* context, KROEdge* edge);
  // Whether such an edge has its offset: a final edge rep of it with a
  // p-curve rep of a known face side on each side of the surface rep.
  static bool IsSkinSeamOffset(KROhkContext* context, KROEdge* edge);
  // Every untouched face of offset 0 copied into the run with its edges,
  // newest attribute first (a list that does not empty is an internal
  // error).
  void ImportUntouchedFaces();
  // The untouched faces along the final edge reps newer than the number
  // that stand on their input edge's curve without being that edge,
  // imported with their edges (special case 19 each); answers their count.
  int32_t ImportFacesNextToUntouchedEdges(int32_t newestERep);
  void Clean() { _iter.reset(); }
  int32_t GetNbMade() const { return _made; }
  // The trace level of the stage (its row of the debug pilot).
  static int16_t EdgeOffTrace();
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
