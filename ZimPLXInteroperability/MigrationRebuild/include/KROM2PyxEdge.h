#ifndef KROM2PyxEdge_h
#define KROM2PyxEdge_h
// Edges and loops of the intermediate model rebuilt as chains of v-edges:
// an edge merges its C2 pcurves on the faces using it into edge curves,
// one v-edge each, and chains them per face; a loop makes its edges, closes
// over one that cannot be made when the gap is small and chains the
// v-edges of consecutive edges.
#include <memory>
#include <vector>

#include "KROM2PyxEngine.h"
#include "KROM2PyxExport.h"

class KROCurve;
class KROMMMCurve;
class KROMMMEdge;
class KROMMMLoop;
class KROWire;
class KROSurface;
class KROMathPoint;
class KROM2PyxFace;
class KROM2PyxLoop;
class KROM2PyxPCurve;
class KROM2PyxVEdge;
class KROM2PyxVertex;

class KRO_M2PYX_EXPORT KROM2PyxEdge : public KROM2PyxMigrObject {
 public:
  KROM2PyxEdge(KROM2PyxEngine* engine, KROMMMEdge* edge, unsigned id);
  ~KROM2PyxEdge() override;
  // Written on the trace: an edge is migrated through its faces.
  void Migrate(KROBody* body) override;
  // Appends the newer edge of every v-edge that has one.
  void GetResultingCells(KROListPtrKROCell& cells) override;

  void SetVertices(KROM2PyxVertex* start, KROM2PyxVertex* end) {
    _startVertex = start;
    _endVertex = end;
  }
  // side -1: the pcurve runs against the edge.
  void AddPCurve(KROM2PyxPCurve* pcurve, int side);
  // A second use of an edge by one face (a seam of a closed surface, used
  // once on each side of the closure): this edge stands for that use. It
  // has no pcurve of its own; its v-edges run on the first use's edge
  // curves, each the twin of the first use's v-edge (the same ends and the
  // same newer edge), and it reports no cell of its own.
  void SetSecondUseOf(KROM2PyxEdge* first) { _firstUse = first; }
  KROM2PyxEdge* GetFirstUse() const { return _firstUse; }
  const std::vector<KROM2PyxPCurve*>& GetPCurves() const { return _pCurves; }
  const std::vector<KROM2PyxVEdge*>& GetVEdges() const { return _vEdges; }
  bool IsMade() const { return _made; }
  bool HasFailed() const { return _failed != 0; }

  // Makes the v-edges once (merging the pcurves of every face) and chains
  // them for the face; false when the edge cannot be made (then and
  // later). Input errors are raised again, other errors as 0x20001.
  bool Make(KROM2PyxFace* face);
  void LinkVEdges(KROM2PyxFace* face);
  // The first and last v-edge in the loop's sense.
  KROM2PyxVEdge* First(const KROM2PyxLoop* loop) const;
  KROM2PyxVEdge* Last(const KROM2PyxLoop* loop) const;
  // Every v-edge in the loop's sense, each with 1 when it lies on the
  // surface (for the loop's face), else 0.
  void GetEdgesOnSurf(const KROM2PyxLoop* loop, const KROSurface* surface, std::vector<KROM2PyxVEdge*>& out,
                      std::vector<int>& flags) const;
  // The v-edge suppresses itself and leaves the edge (deleted); an edge
  // left without v-edges has failed.
  void Suppress(KROM2PyxVEdge* vEdge);
  void Unlink(KROM2PyxFace* face);
  // The first and last v-edges in the loop's sense and the points where
  // the edge starts and ends in that sense; answers the side.
  short GetOrientedEnds(const KROM2PyxLoop* loop, KROM2PyxVEdge*& first, const KROMathPoint*& firstPoint,
                        KROM2PyxVEdge*& last, const KROMathPoint*& lastPoint) const;
  // Tiny v-edges at a junction. Against a neighbour edge (sense +1: the
  // next one, -1: the previous one): this edge's v-edge there goes when it
  // is shorter than a hundred tolerances and the neighbour meets it at its
  // inner end. Between a previous and a next edge, for an edge of one
  // v-edge: the v-edge goes, and the edge leaves the loop (false), when a
  // neighbour meets it within the tolerance at its far end.
  void ValidateVs(KROM2PyxLoop* loop, const KROM2PyxEdge* neighbour, int sense);
  bool ValidateVs(KROM2PyxLoop* loop, const KROM2PyxEdge* previous, const KROM2PyxEdge* next);
  void Dump(const KROSurface* surface) const;

 private:
  short _failed = 0;
  bool _made = false;
  KROM2PyxEdge* _firstUse = nullptr;
  std::vector<KROM2PyxPCurve*> _pCurves;
  std::vector<int> _pCurveSides;
  std::vector<KROM2PyxVEdge*> _vEdges;
  KROM2PyxVertex* _startVertex = nullptr;
  KROM2PyxVertex* _endVertex = nullptr;
};

class KRO_M2PYX_EXPORT KROM2PyxLoop : public KROM2PyxMigrObject {
 public:
  KROM2PyxLoop(KROM2PyxEngine* engine, KROM2PyxFace* face, KROMMMLoop* loop, unsigned id);
  ~KROM2PyxLoop() override;
  // side > 0: the edge runs along the loop. An edge the face uses already
  // (a seam of a closed surface, used once on each side of the closure)
  // is given as a second use of it, owned by the loop.
  void AddEdge(KROM2PyxEdge* edge, short side);
  // Makes every edge for the face and chains them around the loop. One
  // edge that cannot be made is closed over when its neighbours' loose
  // ends are within the confusion squared; otherwise, or for a second one,
  // KROInteropInternalError 0x20002.
  void Make();
  // The loop's v-edges on the surface in contour order, a run crossing the
  // end of the list in one piece; none at all raises 0x20001.
  void GetEdgesOnSurf(const KROSurface* surface, std::vector<KROM2PyxVEdge*>& out) const;
  // 1-based position, 0 when absent.
  int Contains(const KROM2PyxEdge* edge) const;
  short GetEdgeSide(int position) const;
  // 2 when the edge is not in the loop.
  short GetEdgeSide(const KROM2PyxEdge* edge) const;
  const std::vector<KROM2PyxEdge*>& GetEdges() const { return _edges; }
  int GetOriLoop() const { return _oriLoop; }
  KROM2PyxFace* GetFace() const { return _face; }
  // Removes the edge; its former position (0 when absent). Fewer than two
  // edges left raises 0x20001.
  int Suppress(const KROM2PyxEdge* edge);
  void Unlink();
  // A loop of two or three edges of one v-edge each whose two longer edge
  // curves are confused within a hundred tolerances (written on the error
  // trace).
  bool SearchForThinFace() const;
  void Dump(const KROSurface* surface) const;

 private:
  void LinkEdges(KROM2PyxEdge* current, KROM2PyxEdge* previous);
  int _oriLoop = 1;
  std::vector<KROM2PyxEdge*> _edges;
  std::vector<short> _sides;
  KROM2PyxFace* _face;
  std::vector<std::unique_ptr<KROM2PyxEdge>> _secondUses;
};

// An isolated older curve (bounding no face) migrated into a wire.
class KRO_M2PYX_EXPORT KROM2PyxCurve : public KROM2PyxMigrObject {
 public:
  KROM2PyxCurve(KROM2PyxEngine* engine, KROMMMCurve* curve, unsigned id);
  ~KROM2PyxCurve() override;
  // The wire of the C2 curves in the body (frozen); a failure is recorded
  // on this object.
  void Migrate(KROBody* body) override;
  // The wire's cells in order, once made.
  void GetResultingCells(KROListPtrKROCell& cells) override;
  // The C2 curves of the older curve; answers their sense (1 the curve's).
  virtual int MakeC2(KROListPtr<KROCurve>& curves);
  KROWire* GetWire() const { return _wire; }

 private:
  KROWire* _wire = nullptr;
};

#endif
