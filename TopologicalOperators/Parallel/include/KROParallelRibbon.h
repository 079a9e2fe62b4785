#ifndef KROParallelRibbon_h
#define KROParallelRibbon_h
// The parallel ribbon: the curve of a support shell at a law distance from
// a guiding wire, on one side of it, rolled face by face and edge by edge
// on the ribbon framework.
//
// Support 1 is the guiding domain (a wire; for a corner a vertex domain),
// support 2 the support shell. A step (KROParallelNuplet) solves, on one
// edge and one face, the curve of the face's surface at the distance from
// the edge's curve, measured in the edge's normal plane (for a vertex: the
// circle of the radius about the point), with the platform's connect
// solver; each piece it returns is one solution (KROParallelGeoNuplet).
#include <cstdint>
#include <memory>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KRORibLists.h"
#include "KROTopRib.h"
#include "KROTopRibGeoNuplet.h"
#include "KROTopRibMacroTool.h"
#include "KROTopRibNuplet.h"
#include "KROTopRibTool.h"
#include "KROWireInit.h"

class KROConnect;
class KROConnectPiece;
class KROConnectTool;
class KROEdge;
class KROEdgeCurve;
class KROGeoFactory;
class KROLaw;
class KROMacroPoint;
class KROWire;

// The seed of the parallel of one tangent-continuous wire.
class KRO_BREPOPS_EXPORT KROParallelInit : public KROWireInit {
 public:
  // A constant distance.
  KROParallelInit(KROPLXJournalList* journal, KROBody* ribbonBody, KROBody* wireBody, KROWire* wire,
                  KROBody* supportBody, KROShell* supportShell, double distance, int side);
  // A distance law and, when given, one law per cell of the wire mapping
  // the edge's parameter to the law's (not owned).
  KROParallelInit(KROPLXJournalList* journal, KROBody* ribbonBody, KROBody* wireBody, KROWire* wire,
                  KROBody* supportBody, KROShell* supportShell, KROLaw* law, KROLaw** edgeLaws, int side);
  ~KROParallelInit() override;

  // The wire must be tangent-continuous: KROTopOpInError 100
  // "TopOpInDiscontinuousGeometry" otherwise.
  void CheckBodies() override;
  // The macro tool on the first edge and the face carrying it (no fallback
  // face: without one there is no seed), then the seed.
  void Init() override;
  void SetCheckCurvature(long check) { _checkCurvature = check; }
  void GetCheckCurvature(long& check) const { check = _checkCurvature; }

 private:
  KROWire* _parallelWire;
  double _distance;
  KROLaw* _law;
  KROLaw** _edgeLaws;
  int _side;
  long _checkCurvature = 1;
};

// The seed of the circle of a radius rolled about a point lying on a
// support shell: the parallel of a point. With starting points the circle
// starts there (the connect solver cuts it open there).
class KRO_BREPOPS_EXPORT KROCornerInit : public KROWireInit {
 public:
  // The centre is the domain of the point (its one vertex).
  KROCornerInit(KROPLXJournalList* journal, KROBody* ribbonBody, KROBody* pointBody, KRODomain* centre,
                KROBody* supportBody, KROShell* supportShell, double radius);
  ~KROCornerInit() override;
  // Appends the (u, v) of the points on the support's surface.
  void SetStartingPoints(const std::vector<std::vector<double>>& points);
  // The face carrying the point; without one there is no seed.
  void Init() override;
  double GetRadius() const { return _radius; }

 private:
  double _radius;
  int _side = 1;
  KRODomain* _centre;
  std::vector<std::vector<double>> _startingPoints;
};

class KROParallelTool;

// The distance law, the per-edge laws and the side of every step.
class KRO_BREPOPS_EXPORT KROParallelMacroTool : public KROTopRibMacroTool {
 public:
  // Laws not owned; without per-edge laws one identity law is made and
  // repeated for every cell of the guiding domain (owned).
  KROParallelMacroTool(KROGeoFactory* factory, KROLaw* law, KROLaw** edgeLaws, int side, KROBody* creationBody,
                       const KROListPtrKROBody& bodies, const KROListPtrKRODomain& domains,
                       const KRORawCollint& orientations, const KRORawCollint* flags);
  // A constant law of the distance (owned) and the identity laws.
  KROParallelMacroTool(KROGeoFactory* factory, double distance, int side, KROBody* creationBody,
                       const KROListPtrKROBody& bodies, const KROListPtrKRODomain& domains,
                       const KRORawCollint& orientations, const KRORawCollint* flags);
  ~KROParallelMacroTool() override;

  KROTopRibTool* GetTool(KROTopRibSupport** supports, int32_t count) override;
  // 2 (an edge the track runs along) for the guide, 1 for the shell.
  int GetSupportType(int32_t index) override { return index == 1 ? 2 : 1; }
  bool IsStoppedByFreeEdge(int32_t) override { return true; }
  int32_t GetPosRolling(int32_t index) const { return index; }
  KROGeoFactory* GetGeoFactory() const { return _factory; }
  // The (u, v) where the next step is to start, (not owned) handed to the
  // next nuplet.
  void SetStartingPoints(const std::vector<std::vector<double>>* points) { _startingPoints = points; }
  const std::vector<std::vector<double>>* GetStartingPoints() {
    const std::vector<std::vector<double>>* p = _startingPoints;
    _startingPoints = nullptr;
    return p;
  }
  void SetCheckCurvature(long check) { _checkCurvature = check; }
  void GetCheckCurvature(long& check) const { check = _checkCurvature; }
  // The connect operators of the steps, deleted with the macro tool.
  void SaveConnect(KROConnect* connect);

 private:
  void MakeIdentityLaws();
  void PassSharpEdges();

  KROLaw* _law;
  KROLaw** _edgeLaws;
  int _side;
  int _ownership = 0;
  KROGeoFactory* _factory;
  long _checkCurvature = 1;
  const std::vector<std::vector<double>>* _startingPoints = nullptr;
  std::vector<std::unique_ptr<KROConnect>> _connects;
  std::vector<KROLaw*> _ownedEdgeLaws;
  KROParallelTool* _tool = nullptr;
};

// The nuplets of a parallel ribbon and one connect tool per cell of the
// guiding domain: parallel tools on a wire, corner tools on a vertex.
class KRO_BREPOPS_EXPORT KROParallelTool : public KROTopRibTool {
 public:
  KROParallelTool(KROGeoFactory* factory, KROLaw* law, KROLaw** edgeLaws, int side, KROParallelMacroTool* macro,
                  KROBody* creationBody, const KROListPtrKROBody& bodies, const KROListPtrKRODomain& domains);
  ~KROParallelTool() override;

  using KROTopRibTool::CreateNuplet;
  KROTopRibNuplet* CreateNuplet() override;
  // Index 0 and 1 the first tool, k the k-th.
  KROConnectTool* GetConnectTool(long index) const;
  long GetSide() const { return _side; }
  // With 0 the twist check of every parallel tool is off.
  void SetCheckCurvature(long check);
  void SaveConnect(KROConnect* connect);
  KROParallelMacroTool* GetParallelMacroTool() const { return _macro; }
  KROGeoFactory* GetGeoFactory() const { return _factory; }

 private:
  KROGeoFactory* _factory;
  KROParallelMacroTool* _macro;
  std::vector<std::unique_ptr<KROConnectTool>> _connectTools;
  long _side;
};

// One solution of a step: track 0 the guide (the edge's curve, or the
// vertex's point), track 1 the parallel (built from the connect piece).
class KRO_BREPOPS_EXPORT KROParallelGeoNuplet : public KROTopRibGeoNuplet {
 public:
  // On an edge: the piece (owned), the guiding edge's curve and the product
  // of the edge's orientation in the wire by its curve's in the edge.
  KROParallelGeoNuplet(KROConnectPiece* piece, KROGeoFactory* factory, KROEdgeCurve* guide, long orientation);
  // About a vertex (a corner): the point.
  KROParallelGeoNuplet(KROConnectPiece* piece, KROGeoFactory* factory, KROMacroPoint* point, long orientation);
  KROParallelGeoNuplet(const KROParallelGeoNuplet&) = delete;
  KROParallelGeoNuplet& operator=(const KROParallelGeoNuplet&) = delete;
  ~KROParallelGeoNuplet() override;

  int32_t GetDimension() override { return 2; }
  KROGeometry* GetTrack(int i) override;
  KROPCurve* GetReference(int i) override;
  int16_t GetTrackDimension(int i) override;
  KROCrvParam* GetEndParam(int i, int side) override;
  void SetTrack(int i, KROGeometry* track) override;
  int16_t GetTrackOrientation(int i) override;
  void GetPointOnTrack(int i, const KROCrvParam& p, int j, KROCrvParam& q) override;
  int32_t GetSide(int i) override;
  // Moves the parallel's end on that side to the surface parameters.
  using KROTopRibGeoNuplet::Deform;
  void Deform(int side, const KROSurParam& target);
  KROGeoFactory* GetGeoFactory() const { return _factory; }
  // Track 0's bounds (side -1 the start).
  void SetEndParam(long track, int side, const KROCrvParam& param);
  KROConnectPiece* GetConnectPiece() const { return _piece.get(); }
  int GetMode() const { return _mode; }
  // Whether the piece was the only one its step's solver returned, and has
  // not been deformed since.
  void SetOnlyPiece(bool only) { _onlyPiece = only; }
  bool IsOnlyPiece() const { return _onlyPiece; }

 private:
  KROGeometry* BuildTrack(int i);

  int _mode;
  KROGeometry* _curveTracks[2] = {nullptr, nullptr};
  KROGeometry* _pointTracks[2] = {nullptr, nullptr};
  std::unique_ptr<KROCrvParam> _trackStart, _trackEnd;
  std::vector<std::unique_ptr<KROCrvParam>> _returned;
  std::unique_ptr<KROConnectPiece> _piece;
  KROGeoFactory* _factory;
  long _orientation;
  bool _onlyPiece = false;
};

// One step of a parallel ribbon.
// Steps of two supports running along a wire (the parallel's, the
// develop's): each exit contact of the step's end on both supports, its
// topological quality (found) and its mathematical quality (its parameters
// read on the support cells) set on the step's tool.
KRO_BREPOPS_EXPORT void KROLocateWireStepContacts(KROTopRibNuplet* nuplet, int end);
// The end on that side of the edge a wire step runs along (in the step's
// orientation) when the vertex lies on it within the resolution, else null.
KRO_BREPOPS_EXPORT KROCell* KROWireStepEndAt(KROTopRibNuplet* nuplet, int side, KROEdge* edge, KROVertex* vertex);

class KRO_BREPOPS_EXPORT KROParallelNuplet : private KROTopRibNupletStorage<2>, public KROTopRibNuplet {
 public:
  KROParallelNuplet();
  ~KROParallelNuplet() override;

  void SetStartingPoints(const std::vector<std::vector<double>>* points) { _startingPoints = points; }
  long GetSide() const { return _side; }
  // Moves the end of the solution on that side to the surface parameters.
  void Deform(int side, const KROSurParam& target);

  void ComputeSolOnNuplet(int direction, KROListPtrKROTopRibNuplet*& further, int32_t& usedInit,
                          int32_t& usedExit) override;
  bool ComputeInitAndExitData(int direction) override;
  KROCell* SupportBrdrContact(int side, KROTopRibSupport* support, KROVertex* vertex) override;
  // A track whose box meets no boundary edge of the face (of the loop
  // given) and whose middle lies inside it is inside whole, uncut; others
  // are cut by the framework.
  void CutEdgeWithFace(KROEdge* track, KROCurve* curve, KROFace* face, KROListPtrKROCell& pieces,
                       KRORawCollint& codes, KRODomain* loop) override;

 private:
  KROParallelTool* GetParallelTool() const;
  // The connect operator of the step (saved in the macro tool).
  KROConnect* CreateOpConnect();
  KROTopRibGeoNuplet* CreateGeoNuplet(KROConnectPiece* piece);
  // Whether the step before, on the same edge and face, holds the only
  // piece the solver gives there and runs over its whole edge: solving
  // again would give that piece again, with nothing beyond either end.
  bool RepeatsWholeStepBefore() const;

  const std::vector<std::vector<double>>* _startingPoints = nullptr;
  long _side = 1;
};

// The ribbon of a parallel (and of a corner circle).
class KRO_BREPOPS_EXPORT KROParallelRib : public KROTopRib {
 public:
  explicit KROParallelRib(KROTopRibMacroTool* macroTool);
  ~KROParallelRib() override;

  // Propagates from the seed in both directions; 0x20006 without a seed.
  void Run();
  // The number of nuplets still to export, 0 when none.
  int HasSolutions() const;
  // Exports the live parallel tracks as wires of the creation body, the
  // edges reported created (21) from their guiding edges.
  void ExportWires(KROPLXJournalList* journal, std::vector<KRODomain*>& wires);
};

#endif
