#ifndef KROSweepRib_h
#define KROSweepRib_h
// Sweep ribbons: a segment swept along a spine wire, from a guide wire to
// its foot on the faces of a skin. In the plane normal to the spine at each
// of its points, the segment runs from the guide point G to the point P of
// the skin whose normal passes through G (the platform's sweep segment
// connect solver). The swept segments become faces of a result body, one
// shell per face, split where the guide crosses the skin; each face carries
// three characteristic values:
//   kind        the guide's side of the skin, the sign of o (G - P).N (o the
//               skin orientation given, N the face's normal in its shell):
//               +1 or -1, 0 when the guide lies on the skin;
//   orientation the guide's sense along the spine, the sign of G'.S' (S the
//               spine): +1 or -1, 2 when it changes over the face;
//   value       the segment's length |G - P| at the start of the ribbon the
//               face comes from (the first section solved on that spine
//               edge and skin face).
// The position of a face is 1 plus the number of other faces of the same
// kind and orientation with a value smaller by more than the resolution.
//
// Support layout: 1 the skin; with the guide the spine itself, 2 the spine
// (two supports); otherwise 2 the guide and 3 the spine. No support is a
// guide in the blend sense: every support rolls.
//
// Faces are built where the swept segments stay in one plane: a straight
// track on the skin with a guide straight or a circular arc in that plane
// (every section of a plane skin under a spine line and a guide in the
// spine's plane). Other sweeps are refused (KROTopOpIntError 16
// "TopOpIntBadGeometry", nothing left behind).
//
// Errors: TopologicalOperatorsInternalError 0x20002 "BadTopology" for a
// guide wire whose first cell is not an edge, or a spine wire without an
// edge or a skin shell without a face; KROTopOpIntError 16
// "TopOpIntBadGeometry" for a sweep the faces cannot be built for.
#include <cstdint>
#include <memory>
#include <vector>

#include "KROBlendNuplet.h"
#include "KROBlendTool.h"
#include "KROBrepOpsExport.h"
#include "KRORawColl.h"
#include "KRORibTopOp.h"
#include "KROTopRibNuplet.h"
#include "KRORibInit.h"

class KROConnect;
class KROEdge;
class KROFace;
class KROGeoFactory;
class KROShell;
class KROSweepSegmentTool;

class KRO_BREPOPS_EXPORT KROSweepMacroTool : public KROBlendMacroTool {
  KRO_DECLARE_CLASS_POOL(KROSweepMacroTool)
 public:
  // The blend macro tool on the supports; no guide nor spine position.
  KROSweepMacroTool(KROBody* creationBody, int n, KROListPtrKROBody* supportBodies,
                    KROListPtrKRODomain* supportDomains, KRORawCollint* orientations,
                    KRORawCollint* propagationTypes, KRORibTopOp* op);
  ~KROSweepMacroTool() override;
  // The macro tool owns its tool and its solvers: never copied.
  KROSweepMacroTool(const KROSweepMacroTool&) = delete;
  KROSweepMacroTool& operator=(const KROSweepMacroTool&) = delete;

  // The one sweep tool, cleared at every further request.
  KROTopRibTool* GetTool(KROTopRibSupport** supports, int32_t count) override;
  // 2 for the guide position, 1 otherwise.
  int GetSupportType(int32_t support) override;
  bool IsStoppedByFreeEdge(int32_t) override { return true; }
  int GetNbSurface() override { return 1; }
  // The supports less the guide when a guide position is set.
  int GetNbRollingSupp() override;
  int GetNbGuideSupp() override { return _posGuide > 0 ? 1 : 0; }
  // i below the guide position, i + 1 from it on (when one is set).
  int GetPosRolling(int i) override;
  int GetPosGuide(int) override { return _posGuide; }
  void SetPosGuide(int position) { _posGuide = position; }
  void SetPosSpine(int position) { _posSpine = position; }
  int GetPosSpine() const { return _posSpine; }

 private:
  int _posGuide = 0;
  int _posSpine = 0;
  KROTopRibTool* _tool = nullptr;
};

class KRO_BREPOPS_EXPORT KROSweepTool : public KROBlendTool {
  KRO_DECLARE_CLASS_POOL(KROSweepTool)
 public:
  KROSweepTool(KROSweepMacroTool* macroTool, KROBody* creationBody, const KROListPtrKROBody& supportBodies,
               const KROListPtrKRODomain& supportDomains);
  ~KROSweepTool() override;
  // The tool owns its connect tool: never copied.
  KROSweepTool(const KROSweepTool&) = delete;
  KROSweepTool& operator=(const KROSweepTool&) = delete;

  KROTopRibNuplet* CreateNuplet() override;
  const KROConnectTool* GetConnectTool() override;
  int GetPosSpine() const;

  // The sweep solver of a skin face (its surface, the face's parameter box,
  // skin orientation times the face's orientation in its shell and its
  // surface's), the guide edge (null: the spine is the guide) and the spine
  // edge, each curve limited to its vertices' parameters. Support order (0,
  // 1, 2). Owned by the caller.
  static KROConnect* CreateSweepConnect(KROGeoFactory* factory, const KROConnectTool* tool, KROFace* face,
                                        int orientation, KROEdge* guide, KROEdge* spine);

 private:
  std::unique_ptr<KROSweepSegmentTool> _connectTool;
};

// A step of a sweep ribbon: the skin face, the guide and the spine cells.
class KRO_BREPOPS_EXPORT KROSweepNuplet : private KROTopRibNupletStorage<3>, public KROBlendNuplet {
  KRO_DECLARE_CLASS_POOL(KROSweepNuplet)
 public:
  KROSweepNuplet();
  KROSweepNuplet(const KROSweepNuplet&) = delete;
  KROSweepNuplet& operator=(const KROSweepNuplet&) = delete;
  bool IsStillRolling(int, int32_t) override { return true; }
  KROFace* GetFace(int, int) override { return _face; }
  void SetFace(KROFace* face, int, int) override { _face = face; }
  void SetRlmRib(KRORlmRib*, int, int) override {}
  KRORlmRib* GetRlmRib(int) override { return nullptr; }
  // The sweep solver on support 1 (a face) and the guide and spine edges;
  // null when support 1 is not a face or the guide not an edge.
  KROConnect* CreateOpConnect(int end, KROBlendGeoNuplet*& geo) override;

 private:
  KROFace* _face = nullptr;
};

class KRO_BREPOPS_EXPORT KROSweepInit : public KRORibInit {
  KRO_DECLARE_CLASS_POOL(KROSweepInit)
 public:
  // The ribbon initialisation on the result body; the skin, the spine,
  // the guide and the skin orientation (+1 or -1) are kept.
  KROSweepInit(KROPLXJournalList* journal, KROBody* resultBody, KROBody* skinBody, KROShell* skinShell,
               KROBody* guideBody, KRODomain* guideWire, KROBody* spineBody, KRODomain* spineWire,
               int skinOrientation);
  ~KROSweepInit() override;
  KROSweepInit(const KROSweepInit&) = delete;
  KROSweepInit& operator=(const KROSweepInit&) = delete;

  bool IsSpineEqualToGuide() const { return GetGuideWire() == GetWire(); }
  // The first spine edge and the first face of the skin become current;
  // the guide's first cell (when the guide is not the spine) must be an
  // edge; the macro tool is made once (two supports, spine position 2,
  // when the guide is the spine; else three, propagation types (1, 1, 0),
  // spine position 3). Raises 0x20002 for a guide, a spine or a skin
  // without the cell it needs.
  void Init() override;
  KROBody* GetWireBody() const { return _spineBody; }
  KRODomain* GetWire() const { return _spineWire; }
  KROBody* GetSupportBody() const { return _skinBody; }
  KROShell* GetSupportShell() const { return _skinShell; }
  KROCell* GetCurrentEdge() const { return _currentEdge; }
  KROFace* GetCurrentFace() const { return _currentFace; }
  KRODomain* GetGuideWire() const { return _guideWire; }
  KROBody* GetGuideBody() const { return _guideBody; }
  int GetSkinOrientation() const { return _skinOrientation; }
  const KROListPtrKROCell& GetGuideCells() const { return _guideCells; }
  KROSweepMacroTool* GetSweepMacroTool() const { return _macro.get(); }
  // Appends, in order, the faces (when given), the guide cells (when the
  // guide is not the spine) and the cells (when given); the orientations
  // are the macro tool's.
  void GetSupports(const KROListPtrKROCell* cells, const KROListPtrKROCell* faces, KROListPtrKROCell& supports,
                   KRORawCollint& orientations) const;

 private:
  KROBody* _skinBody;
  KROShell* _skinShell;
  KROBody* _spineBody;
  KRODomain* _spineWire;
  KROCell* _currentEdge = nullptr;
  KROFace* _currentFace = nullptr;
  KROBody* _guideBody;
  KRODomain* _guideWire;
  int _skinOrientation;
  KROListPtrKROCell _guideCells;
  std::unique_ptr<KROSweepMacroTool> _macro;
  KROListPtrKROBody _bodies;
  KROListPtrKRODomain _domains;
};

// One face of a sweep with its characteristic values.
struct KRO_BREPOPS_EXPORT KROSweepFaceInfo {
  int kind = 0;
  int orientation = 0;
  double value = 0.0;
  int position = 0;
};

// The sweep's operator on the result body: Run solves each spine edge over
// each skin face with each guide edge, builds the faces and their shells in
// the result body and lists their characteristic values, entry i for the
// body's i-th new domain. All or nothing: after a failure the factory holds
// what it held and the result body its former domains.
class KRO_BREPOPS_EXPORT KROSweepTopOp : public KRORibTopOp {
  KRO_DECLARE_CLASS_POOL(KROSweepTopOp)
 public:
  KROSweepTopOp(KROGeoFactory* factory, KROPLXJournalList* journal, KROBody* resultBody);
  ~KROSweepTopOp() override;
  KROSweepTopOp(const KROSweepTopOp&) = delete;
  KROSweepTopOp& operator=(const KROSweepTopOp&) = delete;

  // Freezes the result body under "SweepSegment" when the flag is set.
  void Run(int freeze = 0) override;
  void ComputeRibbon() override;
  void CreateRibbon() override;

  int GetNbCaracteristicInformation() const { return static_cast<int>(_infos.size()); }
  // Entry i (from 1); 0x2001a outside 1..count.
  void GetCaracteristicInformation(int i, int& kind, int& orientation, int& position) const;
  double GetCaracteristicValue(int i) const;
  // The domains made by the last run, in the order of their entries.
  const std::vector<KRODomain*>& GetSweepDomains() const { return _domains; }

  // The positions of values grouped by (kind, orientation): 1 plus the
  // number of other entries of the same kind and orientation with a value
  // smaller by more than the tolerance (lengths equal within the
  // resolution share their position).
  static std::vector<int> Positions(const std::vector<KROSweepFaceInfo>& infos, double tolerance = 0.0);
  // The split parameters of a track [u0, u1] by the parameters of a piece
  // (its start, its changes, its end): the interior ones strictly inside
  // the track; without any, `kindOut` is the kind of the first interval
  // holding the track (unchanged when none does).
  static std::vector<double> SplitParameters(const std::vector<double>& pieceParams, const std::vector<int>& kinds,
                                             double u0, double u1, int& kindOut);

 private:
  void SweepFace(KROSweepInit* init, KROFace* face, int16_t faceInShell, KROEdge* guide, KROEdge* spine);
  void BuildFace(KROSweepInit* init, KROFace* skinFace, KROEdge* guide, KROEdge* spine, const void* piece,
                 double w0, double w1, int kind, int sense, double value);

  KROGeoFactory* _factory;
  int _freeze = 0;
  std::vector<KROSweepFaceInfo> _infos;
  std::vector<KRODomain*> _domains;
};

#endif
