#ifndef KROM2PyxFace_h
#define KROM2PyxFace_h
// The migration object of an intermediate face: its loops, the grid of C2
// surfaces its older surface becomes, and the questions loops and v-edges
// ask of it (the face's sense of an edge, the grid surfaces a v-edge lies
// on, their positions). The face is disabled by a v-edge that cannot be
// made.
#include <memory>
#include <vector>

#include "KROM2PyxEngine.h"
#include "KROM2PyxExport.h"

class KROError;
class KROIntersectionPCrvPCrv;
class KROPCurve;
class KROFace;
class KROMMMFace;
class KROShell;
class KROM2PyxCouple;
class KROSurface;
class KROM2PyxEdge;
class KROM2PyxLoop;
class KROM2PyxSurface;
class KROM2PyxVEdge;
class KROM2PyxVFace;
class KROM2PyxSurfaceSkip;

class KRO_M2PYX_EXPORT KROM2PyxFace : public KROM2PyxMigrObject {
 public:
  // Counts itself for the engine's progress.
  KROM2PyxFace(KROM2PyxEngine* engine, KROMMMFace* face, unsigned id);
  ~KROM2PyxFace() override;

  void AddLoop(KROM2PyxLoop* loop) { _loops.push_back(loop); }
  void SetSurface(KROM2PyxSurface* surface, int faceOri) {
    _surface = surface;
    _faceOri = faceOri;
  }
  // The whole face into the target body: loops, v-faces, newer faces in a
  // new shell of the working body (added to the target when it holds a
  // face). A failure is recorded on the face (a self-crossing face with
  // 0x20003 in place of an internal error).
  void Migrate(KROBody* target) override;
  // One level of the migration for a shell: 0 the loops, 1 the v-faces,
  // 2 the faces into the shell (with the shell object's orientation of
  // this face, 1 without); other levels do nothing.
  void Make(int level, KROShell* shell, class KROM2PyxShell* shellObject);
  void SetTargetShell(KROShell* shell) { _targetShell = shell; }
  // Every loop unlinks its edges from this face.
  void Unlink();
  // The grid of C2 surfaces of the face's surface, then every loop made.
  void MakeLoops();
  // One v-face per grid surface its v-edges (or a surface skip) reach, and
  // their neighbours.
  void BuildVFaces();
  // Border edges, vertices, edges and faces of every v-face, the faces
  // into the shell with the orientation; nothing for a disabled face.
  void MigrateVFaces(KROShell* shell, int orientation = 1);
  // A v-face on the grid surface across the side of ref (0x20001 when ref
  // is not in the grid, the position is outside it or taken).
  KROM2PyxVFace* BuildAdjFace(KROM2PyxVFace* ref, int side, KROM2PyxCouple* couple);
  // KROInteropInputError 0x20003 (new, the caller's) when the face crosses
  // itself, else null.
  KROError* SelfAnalyze();
  // Two pcurves of one grid surface meeting away from their common ends
  // (neighbours in the loop and the two uses of a seam never cross).
  bool IsSelfCrossed();
  // The loops' v-edges on the surface, loop by loop.
  void GetEdgesOnSurf(const KROSurface* surface, std::vector<KROM2PyxVEdge*>& out) const;

  int GetFaceOri() const { return _faceOri; }
  int GetSurfOri() const { return _surfOri; }
  int GetNbU() const { return _nbU; }
  int GetNbV() const { return _nbV; }
  const std::vector<KROM2PyxLoop*>& GetLoops() const { return _loops; }
  KROSurface* GetSurface(int row, int col) const;
  KROM2PyxLoop* GetLoopOwning(const KROM2PyxEdge* edge) const;
  // The side of the edge in the first loop holding it with a non-zero
  // side; 0 (and a line on the error trace) when none.
  short GetOrientation(const KROM2PyxEdge* edge) const;
  // The grid surfaces (row-major) the v-edge lies on for this face; the
  // first two are stored.
  int GetSurfaceOwning(const KROM2PyxVEdge* vEdge, KROSurface* surfaces[2]) const;
  bool GetSurfacePosition(const KROSurface* surface, int& row, int& col) const;
  // The v-face at a grid position (owned by the face from then on; one
  // there before is deleted).
  void SetVFace(int row, int col, KROM2PyxVFace* vFace);
  KROM2PyxVFace* GetVFace(int row, int col) const;
  // Whether the v-face lies in the grid with a position across the side.
  bool CanHaveAdjFace(const KROM2PyxVFace* vFace, int side) const;
  KROSurface* GetAdjSurface(const KROM2PyxVFace* vFace, int side) const;
  KROM2PyxVFace* GetVFaceOwning(const KROM2PyxVEdge* vEdge) const;
  bool IsFatherOf(const KROFace* face) const;
  void GetResultingCells(KROListPtrKROCell& cells) override;
  // The contours holding the v-edge drop it (the first v-face that does,
  // row by row); 0 when none does.
  short Suppress(KROM2PyxVEdge* vEdge);
  // The face fails (recorded without error) because of the v-edge.
  void Disable(KROM2PyxVEdge* cause);
  // Sets the state unless value is -1; answers it.
  short IsStillOK(short value = -1) {
    if (value != -1) _isOK = value;
    return _isOK;
  }
  void Dump(const KROSurface* surface) const;

 private:
  bool CrossAwayFromEnds(KROIntersectionPCrvPCrv& crossing, const KROSurface* surface, const KROPCurve* pe,
                         const KROM2PyxVEdge* e, const KROM2PyxVEdge* f) const;
  KROM2PyxSurface* _surface = nullptr;
  int _faceOri = 1;
  std::vector<KROM2PyxLoop*> _loops;
  int _nbU = 0;
  int _nbV = 0;
  int _surfOri = 1;
  std::vector<KROSurface*> _surfaces;
  short _isOK = 1;
  std::vector<KROM2PyxVFace*> _vFaces;
  KROShell* _targetShell = nullptr;

  bool MakeVEdgesLists(std::vector<std::vector<KROM2PyxVEdge*>>& lists);
  bool SuppressBorderEdges(const std::vector<KROM2PyxVEdge*>& vEdges, std::vector<KROM2PyxVEdge*>& kept, int row,
                           int col, bool& gapSuspected);
  bool CheckVEdgeVsSide(int row, int col, KROM2PyxVEdge* e, int side, bool& moved);
  KROSurface* SurfaceAcross(int row, int col, int side) const;
  void GetSurfacesSkips(const std::vector<std::vector<KROM2PyxVEdge*>>& lists,
                        std::unique_ptr<KROListPtr<KROM2PyxSurfaceSkip>[]>& skips);
  void SetAdjVFaces();
};

#endif
