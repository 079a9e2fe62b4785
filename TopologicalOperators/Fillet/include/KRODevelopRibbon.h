#ifndef KRODevelopRibbon_h
#define KRODevelopRibbon_h
// The develop ribbon: a wire lying on a source shell carried over to a
// target shell. The wire's curve, read flat through the global mapping of
// the source surfaces, is laid onto the target surfaces through the global
// mapping of the target (both isometries: lengths are kept), face by face
// and edge by edge on the ribbon framework.
//
// Support 1 is the guide (the wire), support 2 the rolling support (the
// target shell). The source shell is kept apart by the macro tool: the
// ribbon never rolls on it; each step reads there the pcurve of its guide
// edge. A step (KRODevelopNuplet) solves the platform's curve mapping
// (KROCurveMappingOpeTool) between that pcurve and the target face's
// surface; each piece it returns is one solution.
#include <cstdint>
#include <memory>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KRORibLists.h"
#include "KRORibTopOp.h"
#include "KROParallelRibbon.h"
#include "KROTopRibMacroTool.h"
#include "KROTopRibNuplet.h"
#include "KROTopRibTool.h"
#include "KROWireInit.h"

class KROConnect;
class KROCrvParam;
class KROEdgeCurve;
class KROGeoFactory;
class KROConnectPiece;
class KROCurveMappingOpeTool;
class KROEdge;
class KROFace;
class KROPCurve;
class KROSurTo2DGlobalMapping;
class KROSurTo2DMapping;

// The seed of a develop ribbon: the first wire edge that a candidate face
// of the target shell (the initial face alone when one is given, else every
// face of the shell in order) accepts.
class KRO_BREPOPS_EXPORT KRODevelopInit : public KROWireInit {
 public:
  // The mappings are not owned; the initial face may be null.
  KRODevelopInit(KROPLXJournalList* journal, KROBody* resultBody, KROBody* wireBody, KRODomain* wire,
                 KROBody* sourceBody, KROShell* sourceShell, KROBody* targetBody, KROShell* targetShell,
                 KROFace* initialFace, KROSurTo2DGlobalMapping* sourceMapping,
                 KROSurTo2DGlobalMapping* targetMapping);
  KRODevelopInit(const KRODevelopInit&) = delete;
  KRODevelopInit& operator=(const KRODevelopInit&) = delete;
  ~KRODevelopInit() override;

  // The macro tool and its ribbon, then the seed: for each wire edge in
  // order, each candidate face until one accepts it (the first face's
  // search, else the faces next to it).
  void Init() override;
  KROTopRib* CreateNewRib(KROTopRibMacroTool* macroTool) override;
  // The first candidate face that carries no seed yet is the current one:
  // the wire does not lie on the target, so no face carries it.
  KROFace* FindFaceSupport(int16_t* geometryOrientation, int16_t* faceOrientation) override;
  // Whether the last seed came from the first face's search (not from the
  // faces next to it).
  bool GetFirstFaceFlag() const { return _firstFace; }
  KROFace* GetInitialFace() const { return _initialFace; }
  KROSurTo2DGlobalMapping* GetMappingIn() const { return _in; }
  KROSurTo2DGlobalMapping* GetMappingOut() const { return _out; }

 private:
  KROFace* _initialFace;
  KROSurTo2DGlobalMapping* _in;
  KROSurTo2DGlobalMapping* _out;
  bool _firstFace = false;
};

class KRODevelopTool;

// The guide position, the source shell and the two global mappings of the
// ribbon; owns the connect operators of its steps.
class KRO_BREPOPS_EXPORT KRODevelopMacroTool : public KROTopRibMacroTool {
 public:
  // `guide` is the caller's wire (support `guidePosition`), read to find the
  // source edge behind each copy the ribbon rolls on.
  KRODevelopMacroTool(KROBody* creationBody, int32_t n, const KROListPtrKROBody& bodies,
                      const KROListPtrKRODomain& domains, int32_t guidePosition, KRODomain* guideSupport,
                      KROSurTo2DGlobalMapping* sourceMapping, KROSurTo2DGlobalMapping* targetMapping,
                      const KRORawCollint& orientations);
  KRODevelopMacroTool(const KRODevelopMacroTool&) = delete;
  KRODevelopMacroTool& operator=(const KRODevelopMacroTool&) = delete;
  ~KRODevelopMacroTool() override;

  // The first call makes the tool; later calls clear it and answer it.
  KROTopRibTool* GetTool(KROTopRibSupport** supports, int32_t count) override;
  // 2 for the guide position, 1 otherwise.
  int GetSupportType(int32_t index) override { return index == _guidePosition ? 2 : 1; }
  // A develop ribbon runs on over free borders: its end is its own closure
  // or the lack of a next step.
  bool IsStoppedByFreeEdge(int32_t) override { return false; }
  int32_t GetNbRollingSupp() const { return GetNbSupports() - 1; }
  int32_t GetNbGuideSupp() const { return 1; }
  // i + 1 from the guide position on, else i.
  int32_t GetPosRolling(int32_t i) const { return i >= _guidePosition ? i + 1 : i; }
  // 0x20003 when no guide position is set.
  int32_t GetPosGuide() const;
  void SetPosGuide(int32_t i) { _guidePosition = i; }
  KROSurTo2DGlobalMapping* GetMappingIn() const { return _in; }
  KROSurTo2DGlobalMapping* GetMappingOut() const { return _out; }
  // The source shell.
  KRODomain* GetGuideSupport() const { return _guideSupport; }
  // The caller's edge whose copy the ribbon rolls on (the edge itself when
  // it is no copy); null when the wire holds none.
  KROEdge* GetSourceEdge(KROCell* edge) const;
  void SaveConnect(KROConnect* connect);

 private:
  int32_t _guidePosition;
  KRODomain* _guideSupport;
  KRODomain* _wire;
  KROSurTo2DGlobalMapping* _in;
  KROSurTo2DGlobalMapping* _out;
  std::vector<std::unique_ptr<KROConnect>> _connects;
  KRODevelopTool* _tool = nullptr;
};

// The steps of a develop ribbon; owns the curve mapping tools made per step
// and their 2D mappings.
class KRO_BREPOPS_EXPORT KRODevelopTool : public KROTopRibTool {
 public:
  KRODevelopTool(KRODevelopMacroTool* macro, KROBody* creationBody, const KROListPtrKROBody& bodies,
                 const KROListPtrKRODomain& domains);
  KRODevelopTool(const KRODevelopTool&) = delete;
  KRODevelopTool& operator=(const KRODevelopTool&) = delete;
  ~KRODevelopTool() override;

  using KROTopRibTool::CreateNuplet;
  KROTopRibNuplet* CreateNuplet() override;
  // Null: the connect tools are made per step.
  KROConnectTool* GetConnectTool() const { return nullptr; }
  // Takes the tool and both of its mappings.
  void AddConnectTool(KROCurveMappingOpeTool* tool);
  int32_t GetNbConnectTools() const { return static_cast<int32_t>(_tools.size()); }
  KRODevelopMacroTool* GetDevelopMacroTool() const { return _macro; }
  KROSurTo2DGlobalMapping* GetMappingIn() const { return _macro->GetMappingIn(); }
  KROSurTo2DGlobalMapping* GetMappingOut() const { return _macro->GetMappingOut(); }
  KRODomain* GetGuideSupport() const { return _macro->GetGuideSupport(); }

 private:
  struct Owned {
    std::unique_ptr<KROCurveMappingOpeTool> tool;
    std::unique_ptr<KROSurTo2DMapping> in, out;
    Owned();
    Owned(Owned&&) noexcept;
    ~Owned();
  };
  KRODevelopMacroTool* _macro;
  std::vector<Owned> _tools;
};

// One solution of a develop step: track 0 the guide (the guide edge's curve
// as the ribbon reads it), track 1 the developed curve. The piece's contact
// 0 lies on the source surface: the guide's parameter at a piece parameter
// is the pcurve's parameter there (found on the pcurve over the edge's
// range), carried onto the edge's curve.
class KRO_BREPOPS_EXPORT KRODevelopGeoNuplet : public KROParallelGeoNuplet {
 public:
  // The piece is owned; `source` is the caller's edge curve holding the
  // pcurve, whose parameters the guide's curve shares.
  KRODevelopGeoNuplet(KROConnectPiece* piece, KROGeoFactory* factory, KROEdgeCurve* guide, long orientation,
                      KROEdgeCurve* source, KROPCurve* pcurve, double t0, double t1);
  ~KRODevelopGeoNuplet() override;
  int16_t GetTrackOrientation(int i) override;
  KROCrvParam* GetEndParam(int i, int side) override;
  void GetPointOnTrack(int i, const KROCrvParam& p, int j, KROCrvParam& q) override;
  // The guide's parameter at the piece's parameter w.
  double GuideParam(double w) const;

 private:
  KROEdgeCurve* _source;
  KROPCurve* _pcurve;
  double _t0, _t1;
  std::vector<std::unique_ptr<KROCrvParam>> _ends;
};

// One step of a develop ribbon: one guide edge on one target face.
class KRO_BREPOPS_EXPORT KRODevelopNuplet : private KROTopRibNupletStorage<2>, public KROTopRibNuplet {
 public:
  KRODevelopNuplet();
  KRODevelopNuplet(const KRODevelopNuplet&) = delete;
  KRODevelopNuplet& operator=(const KRODevelopNuplet&) = delete;
  ~KRODevelopNuplet() override;

  void ComputeSolOnNuplet(int direction, KROListPtrKROTopRibNuplet*& further, int32_t& usedInit,
                          int32_t& usedExit) override;
  bool ComputeInitAndExitData(int direction) override;
  KROCell* SupportBrdrContact(int side, KROTopRibSupport* support, KROVertex* vertex) override;

  KROFace* GetFace() const { return _face; }
  void SetFace(KROFace* face) { _face = face; }
  // -1 when the guide's track runs against the guide edge's curve as the
  // wire reads it, else 1.
  int ComputeConventionalOrientation() override;
  // The connect of the step (kept by the macro tool), null when a 2D
  // mapping cannot lay its surface flat: no solution then. 0x20006 when
  // the guide edge has no pcurve on a face of the source shell.
  KROConnect* CreateOpConnect();
  // The face of the shell on whose surface the curve has a pcurve (the
  // first in the shell's order) and that pcurve; null and null when none.
  static KROPCurve* FindFaceInShell(KROCurve* curve, KRODomain* shell, KROFace*& face);

 private:
  KRODevelopTool* GetDevelopTool() const;

  KROFace* _face = nullptr;
  // What the step's connect was made on: the caller's edge curve, its
  // pcurve on the source and the pcurve's range over the edge.
  KROEdgeCurve* _source = nullptr;
  KROPCurve* _pcurve = nullptr;
  double _t0 = 0.0, _t1 = 0.0;
};

// The ribbon of a develop: propagated both ways from its seed; it ends at
// its own closure or where the framework finds no next step.
class KRO_BREPOPS_EXPORT KRODevelopRib : public KROParallelRib {
 public:
  explicit KRODevelopRib(KROTopRibMacroTool* macroTool);
  ~KRODevelopRib() override;
  unsigned char CheckIfEnded(int direction, int mode, int32_t end) override;
};

// The ribbon operator of the develop: its ribbons computed, their tracks
// exported as wires of the operator's body (the support copies go, the
// exported wires stay).
class KRO_BREPOPS_EXPORT KRODevelopTopOp : public KRORibTopOp {
 public:
  KRODevelopTopOp(KROPLXJournalList* journal, KROBody* resultBody);
  ~KRODevelopTopOp() override;
  // Every ribbon run; KROTopOpIntError "TopOpInInitialization_ERR_5004"
  // when there is none.
  void ComputeRibbon() override;
  // Every ribbon's tracks exported; the exported wires kept.
  void CreateRibbon() override;
  // CheckBodies of every initialisation.
  virtual void CheckBodies();
  const KROListPtrKRODomain& GetExportedDomains() const { return _exported; }

 private:
  KROTopRib* NextRib();

  KROListPtrKRODomain _exported;
  int32_t _lastExhausted = 0;
  std::vector<bool> _done;
};

#endif
