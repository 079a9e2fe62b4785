#ifndef KROM2PyxSurfShell_h
#define KROM2PyxSurfShell_h
// One newer shell over a grid of C2 surface patches: a face per patch,
// edges shared between neighbouring patches, vertices shared at the grid
// corners, rows and columns that close on themselves sewn across their
// closure.
#include <memory>
#include <vector>

#include "KROListPtr.h"
#include "KROM2PyxEngine.h"
#include "KROM2PyxExport.h"

class KROCurve;
class KROEdge;
class KROPCurve;
class KROShell;
class KROSurface;
class KROVertex;
class KROM2PyxCurveBuilder;

class KRO_M2PYX_EXPORT KROM2PyxSurfShell : public KROM2PyxObject {
 public:
  // patches in row order: patch (i, j), row i by u, column j by v, is
  // element i x nbV + j; sense +1 or -1 orients the faces in the shell.
  KROM2PyxSurfShell(KROM2PyxEngine* engine, KROSurface* const* patches, int nbU, int nbV, int sense);
  KROM2PyxSurfShell(KROM2PyxEngine* engine, const KROListPtr<KROSurface>& patches, int nbU, int nbV, int sense);
  ~KROM2PyxSurfShell() override;
  KROM2PyxSurfShell(const KROM2PyxSurfShell&) = delete;
  KROM2PyxSurfShell& operator=(const KROM2PyxSurfShell&) = delete;

  // Builds the shell in the engine's target body (not added to it); an
  // error abandons the whole shell (written on the error trace, raised
  // again).
  void Run();
  KROShell* GetShell() const { return _shell; }
  int GetNbU() const { return _nbU; }
  int GetNbV() const { return _nbV; }
  bool IsRowClosed(int i) const { return _closedRows[i] != 0; }
  bool IsColumnClosed(int j) const { return _closedColumns[j] != 0; }
  // Whether the two curves are one within tolerance over their own limits
  // (0 when either is null; a first curve without factory raises 0x20001).
  static short AreConfused(KROCurve* c1, KROCurve* c2, double tolerance);

 private:
  struct Patch {
    KROSurface* surface = nullptr;
    KROPCurve* pcurves[4] = {};
    KROM2PyxCurveBuilder* builders[4] = {};
    KROEdge* edges[4] = {};
  };
  void Allocate(KROSurface* const* patches);
  void Make();
  void MakeEdges();
  KROEdge* MakeEdge(KROM2PyxCurveBuilder* builder, KROVertex* first, KROVertex* second);
  void MakeVertices();
  KROVertex* MakeVertex(KROListPtr<KROM2PyxCurveBuilder>& builders);
  int GetCrvBOn(int i, int j, int side, int direction, KROListPtr<KROM2PyxCurveBuilder>& builders,
                bool& crossed) const;
  void MakeCurveBuilders();
  void MakeCrvBBetween(Patch& patch, int side, Patch* neighbour);
  void MakePatchBoundaries(Patch& patch);
  void Split(int axis);
  void ReAllocate(int axis);
  void MakeHalfPatchBoundaries(Patch& first, Patch& second, int axis);
  KROPCurve* BoxLine(KROSurface* surface, double u0, double v0, double u1, double v1);
  Patch& At(int i, int j) { return _patches[static_cast<size_t>(i * _nbV + j)]; }
  const Patch& At(int i, int j) const { return _patches[static_cast<size_t>(i * _nbV + j)]; }
  KROVertex*& Vertex(int a, int i) { return _vertices[static_cast<size_t>(a * (_nbV + 1) + i)]; }

  int _nbU;
  int _nbV;
  std::vector<Patch> _patches;
  std::vector<KROVertex*> _vertices;  // the body's
  KROShell* _shell = nullptr;
  int _sense;
  std::vector<short> _closedRows;
  std::vector<short> _closedColumns;
  std::vector<std::unique_ptr<KROM2PyxCurveBuilder>> _builders;
};

#endif
