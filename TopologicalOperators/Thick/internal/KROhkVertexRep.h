#ifndef KROhkVertexRep_h
#define KROhkVertexRep_h
// A vertex rep of a thickness run: one vertex of the computation. An
// initial rep stands for an input vertex and holds its initial thick
// points; a final rep stands for a vertex of the result and holds the
// thick points that meet there. It owns its thick points and records
// itself on its vertex (the vertex's initial rep and current rep). Chain
// "VRep".
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROMathPoint.h"
#include "KROhkCellRep.h"

class KROBody;
class KRODomain;
class KROVertex;
class KROhkDistrict;
class KROhkContext;
class KROhkEdgeRep;
class KROhkPoint;
class KROhkPolygon;
class KROhkVertexRepBreak;
class KROhkSkinBorderVRep;
class KROhkSurfRep;
class KROSurParam;
class KROSurface;

class KRO_BREPOPS_EXPORT KROhkVertexRep : public KROhkCellRep {
 public:
  // With a vertex, records itself on it as both its initial and current
  // rep.
  KROhkVertexRep(KROhkContext* context, KROVertex* vertex, int16_t final);
  // Clean.
  ~KROhkVertexRep() override;
  KROhkVertexRep(const KROhkVertexRep&) = delete;
  KROhkVertexRep& operator=(const KROhkVertexRep&) = delete;

  static KROhkVertexRep* Cast(KROhkAlgoElt* element);
  // The reps recorded on a vertex (null when none).
  static KROhkVertexRep* GetInitVRep(const KROhkContext* context, const KROVertex* vertex);
  static KROhkVertexRep* GetCurVRep(const KROhkContext* context, const KROVertex* vertex);

  // Takes the record off the vertex, deletes the thick points (unless
  // the thick points go as a whole) and the district; the initial edge
  // reps of the vertex's edges and the skin-border vertex rep no longer
  // name the rep.
  void Clean();

  int16_t IsFinal() const { return _final; }
  void SetFinal(int16_t final) { _final = final; }
  KROVertex* GetVertex() const { return _vertex; }
  // Locks the vertex for the run; the vertex's record names this rep as
  // current and keeps its initial rep (this one when it had none).
  void SetVertex(KROVertex* vertex);
  // The rep's vertex in the result body: made on the first call (a vertex
  // of the body on a new macro point of the run's factory, which the edges
  // bounded by it fill with their end points), then the same vertex.
  KROVertex* Instanciation(KROBody* resultBody);
  // The matter side at the vertex: 1 matter around it, -1 void (the
  // option DefaultVertexMatterBehavior until a vertex attribute of the
  // calling operator says otherwise).
  int16_t GetMatterBehavior() const { return _matterBehavior; }
  void SetMatterBehavior(int16_t behavior) { _matterBehavior = behavior; }
  // The skin-border vertex rep of a rep of a vertex on a skin's free
  // border (null when none); set and cleared by that rep.
  KROhkSkinBorderVRep* GetSkinBorderVRep() const { return _skinBorderVRep; }
  void SetSkinBorderVRep(KROhkSkinBorderVRep* rep) { _skinBorderVRep = rep; }

  // The initial thick points of an initial rep: the district of its vertex
  // in the domain (the first domain holding the vertex when null; a rep
  // without vertex, another domain or a district already made is an
  // internal error), kept by the rep, then the uni-normal and multi-normal
  // points of the district and the sharp and curve/surface tri-points; a
  // vertex that gives none raises KROTopOpIntError 14
  // "TopOpIntNotImplemented".
  void SetThkPoints(KRODomain* domain);
  // The district of an initial rep's vertex, null until SetThkPoints.
  KROhkDistrict* GetDistrict() const { return _district.get(); }
  // Undoes SetThkPoints: the rep's thick points (and their sons) and its
  // district are deleted, so that SetThkPoints may run again.
  void ClearThkPoints();

  KROhkPoint* GetFirstThkPoint() const { return _firstTpt; }
  // Used by the thick points' list links.
  void SetFirstThkPoint(KROhkPoint* point) { _firstTpt = point; }
  int CountThkPoints() const;
  // The initial rep this one descends from: itself (a clone) without
  // thick points; else the one rep holding the initial ancestors of its
  // thick points (null when they lie in different reps). The clone flag is
  // set, with the clone source, by an ancestor reached through clones
  // only (source: the ancestor's rep) or by a point without initial
  // ancestor on a rep its vertex names as both initial and current
  // (source: this rep).
  KROhkVertexRep* GetAncestor(int16_t* clone = nullptr, KROhkVertexRep** cloneSource = nullptr) const;
  // The distinct vertex reps of the initial ancestors of the thick points
  // and of the points each thick point's degenerate point lists (this one
  // when it has no thick points).
  std::vector<KROhkVertexRep*> GetAncestors() const;
  // Of an initial rep: the distinct final reps holding the Final
  // descendants of its Initial thick points (none for a final rep).
  std::vector<KROhkVertexRep*> GetFinalVReps() const;
  // Of an initial rep: the vertex rep of the result of its first thick
  // point (in the rep's order) that is a clone and whose result lies in a
  // vertex rep; null otherwise (and for a final rep).
  KROhkVertexRep* GetCloneResultVRep() const;
  // Whether the rep lies on the surface: an accumulation point of its
  // vertex-rep break on that surface answers 1 first, with its parameter
  // and `byCollision` 1; then a thick point of the rep having the surface
  // among its surfaces, with its parameter there (when asked) and
  // `byCollision` 0.
  int16_t BelongsTo(const KROSurface* surface, int16_t* byCollision, KROSurParam* param) const;
  // The mean of the points of the thick points on their surfaces: the
  // accumulation point's position where the point has one on that
  // surface, else the surface at the point's parameter. A rep without
  // thick points takes its vertex's points on its edges' curves. Neither
  // thick points nor vertex, or no point at all, is an internal error.
  // Cached unless asked again.
  KROMathPoint GetBarycenter(bool recompute = false);
  // The largest distance from the barycentre to those points (cached).
  double GetMaxDistToBarycenter();
  // Recomputes the barycentre of every vertex rep of the run.
  static void UpdateAllBarycenters(KROhkContext* context);

  // Absorbs the other rep: its thick points, its place at the ends of the
  // edge reps and on its vertex's record; keeps the vertex both had, or
  // the one only one had (none when they differ). The other is deleted
  // and the reference cleared. Absorbing the edge-offset stage's current
  // rep, or a vertex without record, is an internal error.
  void MergeVReps(KROhkVertexRep*& other);

  // The element's check; then _Final is 0 or 1, the vertex's record names
  // this rep (initial or current); above level 0, the point of every thick
  // point on each of its surfaces lies within HomTptMaxDiam x resolution
  // of the barycentre (both read from the run at each check). A failure is
  // traced (under the unit's debug level) and is an internal error.
  void CheckValid(int level) const;
  void Check(int depth) const override { CheckValid(depth); }

  // The edge reps through the thick points' accumulation points (those on
  // the surface rep when given) and their p-curve reps, each once unless
  // duplicates are kept, those the filter accepts; a p-curve rep without
  // edge rep is an internal error.
  std::vector<KROhkEdgeRep*> GetEReps(const KROhkSurfRep* surfRep = nullptr,
                                      int (*filter)(KROhkEdgeRep*, void*) = nullptr, void* data = nullptr,
                                      bool keepDuplicates = false) const;

  // The vertex-rep break of the rep (null when none); the break sets it.
  KROhkVertexRepBreak* GetBreak() const { return _break; }
  void SetBreak(KROhkVertexRepBreak* vertexRepBreak) { _break = vertexRepBreak; }

  // Records the polygon built around the thick point (the rep owns it);
  // a polygon already recorded for that point is cleaned and deleted. A
  // null polygon is refused (internal error).
  void AppendPolygon(KROhkPoint* thickPoint, KROhkPolygon* polygon);
  // The polygon recorded for the thick point, or null.
  KROhkPolygon* GetPolygon(const KROhkPoint* thickPoint) const;
  int32_t GetNbPolygons() const { return static_cast<int32_t>(_tptPolygons.size()); }

  // The final rep: its ancestor and clone flag, its incident edge reps;
  // the initial rep: the final reps it gave; then its barycentre when
  // known and its polygons by thick point. Tags and numbers, no address.
  void Dump(KROPLXOutput& output, int level, int flags) const override;
  // The edge reps incident to the rep on one surface rep (GetEReps
  // filtered by it), each dumped once after a heading line.
  void DumpERepsOnSRep(KROPLXOutput& output, const KROhkSurfRep* surfRep, int level) const;

  // As a cell rep: dimension 0, status 0 Final or 1 Initial, no bounding
  // cells (orientation 2, flag 0). The incident cells of an initial rep
  // are the initial edge reps of its vertex's edges in the run's body (a
  // rep without vertex, or an edge without initial edge rep, is an
  // internal error); orientation 1 when the vertex starts the edge only,
  // -1 when it ends it only, 0 when both. Those of a final rep are its
  // edge reps (GetEReps), orientation 1 when the rep starts the edge rep
  // only, -1 when it ends it only, 0 both, 2 neither.
  int16_t GetDimension() const override { return 0; }
  int32_t GetStatus() const override { return _final ? 0 : 1; }
  int32_t GetNbBoundingCells() const override { return 0; }
  KROhkCellRep* NextBoundingCell(KROhkCellRepIter*& iter, int16_t* orientation = nullptr,
                                 int16_t* flag = nullptr) const override;
  int32_t GetNbIncidentCells() const override;
  KROhkCellRep* NextIncidentCell(KROhkCellRepIter*& iter, int16_t* orientation = nullptr,
                                 int16_t* flag = nullptr) const override;

 private:
  void Record(KROhkVertexRep* initial);
  // The points the barycentre is the mean of.
  std::vector<KROMathPoint> BarycenterPoints() const;

  int16_t _final;
  KROVertex* _vertex = nullptr;
  KROhkSkinBorderVRep* _skinBorderVRep = nullptr;
  KROhkPoint* _firstTpt = nullptr;
  int16_t _matterBehavior = 1;
  bool _baryKnown = false;
  bool _distKnown = false;
  KROMathPoint _bary;
  double _maxDist = 0.0;
  std::unique_ptr<KROhkDistrict> _district;
  std::vector<std::pair<KROhkPoint*, std::unique_ptr<KROhkPolygon>>> _tptPolygons;
  KROhkVertexRepBreak* _break = nullptr;
};

#endif
