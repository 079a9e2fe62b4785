#ifndef KROhkCollVert_h
#define KROhkCollVert_h
// Collision vertices: the candidate pairs of an offset surface and a
// vertex rep (vertex mode) or an edge-curve rep (edge mode) whose offset
// element may touch a surface it was not computed against. The iterator
// walks the offset-surface attributes newest first, each attribute's
// offset surfaces, and for each surface the whole chain of vertex reps or
// edge-curve reps newest first, passing over what the rejection tests of
// the collision pilot reject. Failures raise KROTopOpIntError 13
// "TopOpIntShell" after a failure point of the unit.
#include <cstdint>
#include <vector>

#include "KROBrepOpsExport.h"

class KROEdge;
class KROFace;
class KROOffSurAtt;
class KROSurLimits;
class KROSurParam;
class KROSurface;
class KROhkContext;
class KROhkPolygon;
class KROhkEdgCrvRep;
class KROhkSurfRep;
class KROhkVertexRep;

// One candidate pair.
class KRO_BREPOPS_EXPORT KROhkCollVertGenData {
 public:
  explicit KROhkCollVertGenData(KROhkContext* context);
  virtual ~KROhkCollVertGenData() = default;

  // The attribute and the surface rep of the tested offset surface (null:
  // the attribute's initial surface); the untouched-faces flag follows.
  void SetOffSurObj(KROOffSurAtt* attribute, KROhkSurfRep* surfRep);
  // The surface rep's surface, else the attribute's initial surface.
  KROSurface* GetSurface() const;
  // Where the surface may be touched: the untouched faces' box widened by
  // the zero-offset rep's when the flag is set; else a skin border's
  // surface's own limits; else the surface rep's box.
  void GetSurLimits(KROSurLimits& limits) const;
  // The untouched faces when the flag is set, else none.
  std::vector<KROFace*> GetUntouchedFaces() const;
  // Sets the surface rep (another one already set is an internal error)
  // and recomputes the flag.
  void SetSRep(KROhkSurfRep* surfRep);

  KROhkContext* GetContext() const { return _context; }
  KROOffSurAtt* GetOffSurObj() const { return _OffSurObj; }
  KROhkSurfRep* GetSRep() const { return _SRep; }
  int16_t AreThereUntouchedFaces() const { return _AreThereUntouchedFaces; }
  KROhkVertexRep* GetVRep() const { return _VRep; }
  KROhkEdgCrvRep* GetECrvRep() const { return _ECrvRep; }
  int16_t GetSkinBorder() const { return _skinBorder; }
  void SetVRep(KROhkVertexRep* vertexRep) { _VRep = vertexRep; }
  void SetECrvRep(KROhkEdgCrvRep* edgeCurveRep) { _ECrvRep = edgeCurveRep; }
  void SetSkinBorder(int16_t flag) { _skinBorder = flag; }

 private:
  void UpdateUntouchedFlag();

  KROhkContext* _context;
  KROOffSurAtt* _OffSurObj = nullptr;
  KROhkSurfRep* _SRep = nullptr;
  int16_t _AreThereUntouchedFaces = 0;
  KROhkVertexRep* _VRep = nullptr;
  KROhkEdgCrvRep* _ECrvRep = nullptr;
  int16_t _skinBorder = 0;
};

// One generation on one candidate (the data is the iterator's, not owned).
// In edge mode the crossings of the edge-curve rep's final edge reps with
// the surface (the knife) are recorded on the edge reps' breaks; what would
// need the confused curves or the polygons of the vertex reps is not built
// and raises KROTopOpIntError 14.
class KRO_BREPOPS_EXPORT KROhkCollVertGen {
 public:
  KROhkCollVertGen(KROhkContext* context, KROhkCollVertGenData* data);
  KROhkCollVertGen(const KROhkCollVertGen&) = delete;
  KROhkCollVertGen& operator=(const KROhkCollVertGen&) = delete;

  // The confusion of the vertex rep with the surface: the polygon of each
  // of its thick points not moved by clones only (of the first alone when
  // they coincide; of the input vertex when some were passed over) cut by
  // the surface within the limits; a cut records the mean cut parameter on
  // the data's surface rep through the rep's vertex-rep break, which then
  // cuts the edge reps there through the rep. 1 when a cut was made.
  int16_t GenerateConfusionVReps(const KROSurLimits& limits);
  // The number of crossing points recorded.
  int32_t GenerateCollisionVReps();
  // Exactly one of the knife parameter and the box: whether it lies where
  // the knife may be touched (an untouched face holding it, which is then
  // imported, else the data's search box).
  int16_t IsInCollisionZone(const KROSurParam* param, const KROSurLimits* box);
  // Imports the untouched faces around the input edge.
  void ImportFacesAroundEdge(KROEdge* edge);

  // The stage steps of a pass on every edge-rep break of the run.
  static void SortAllBreakPoecs(KROhkContext* context);
  // The thick points and vertex reps of the break points without vertex
  // rep: a bi-point (one p-curve rep) or tri-points (two: curve/surface on
  // a smooth owner, else sharp) on the knife, final, put in vertex reps by
  // the vertex step; two p-curve reps on one surface or tangent surfaces
  // give the vertex rep a vertex-rep break, whose edge reps are then cut.
  static void CreateMissingTptAndVReps(KROhkContext* context);
  // The number of edge reps modified and made.
  static int32_t CutEReps(KROhkContext* context);
  static void MergeEReps(KROhkContext* context);

 private:
  void Import(KROFace* face);
  // The polygon cut by the surface (within the limits when given): 1 with
  // a cut, recorded on the polygon's vertex rep's break.
  int16_t CutPolygon(KROhkPolygon* polygon, KROSurface* surface, const KROSurLimits* limits);

  KROhkContext* _context;
  KROhkCollVertGenData* _data;
};

// The candidate enumerator. It holds mark slots of the chain it walks
// while it lives: in vertex mode one of the vertex reps (the skin-border
// flag, -1 until computed on a skin), in edge mode two of the edge-curve
// reps (the skin-border flag likewise, the collision candidature -1 until
// computed).
class KRO_BREPOPS_EXPORT KROhkCollVertIter {
 public:
  enum Mode { VertexMode = 0, EdgeMode = 1 };
  KROhkCollVertIter(KROhkContext* context, int16_t mode);
  ~KROhkCollVertIter();
  KROhkCollVertIter(const KROhkCollVertIter&) = delete;
  KROhkCollVertIter& operator=(const KROhkCollVertIter&) = delete;

  // 1 with the next retained candidate in the data, 0 when finished.
  int16_t Next();
  KROhkCollVertGenData& GetData() { return _data; }
  // A generator on the current data, the caller's to delete.
  KROhkCollVertGen* CreateGenerator() { return new KROhkCollVertGen(_context, &_data); }
  int16_t GetMode() const { return _mode; }

 private:
  bool LoadAttribute();
  bool Retain(KROhkVertexRep* vertexRep);
  bool Retain(KROhkEdgCrvRep* edgeCurveRep);
  bool OnInitialSurface() const;

  KROhkContext* _context;
  int16_t _mode;
  std::vector<KROOffSurAtt*> _attributes;  // newest first
  int _attIndex = -1;
  std::vector<KROSurface*> _surfaces;
  std::vector<KROhkSurfRep*> _surfReps;
  int _surfIndex = 0;
  void* _cursor = nullptr;  // the current element of the walked chain
  int _marks[2] = {0, 0};
  int16_t _state = 0;  // 0 not started, 1 running, 2 finished
  KROhkCollVertGenData _data;
};

#endif
