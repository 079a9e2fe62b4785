#ifndef KROBlendTool_h
#define KROBlendTool_h
// The macro tool and the tool of every blend on the ribbon framework. The
// macro tool knows the blend's initialisation and its supports: the
// rolling ones (the blend surfaces lie between consecutive rolling
// supports) and the guide ones, which each kind of blend names; it keeps
// the connect solvers its tools ran. The tool caches the common cells of
// pairs of support cells for a step and creates the geometric solutions on
// the connect solver's pieces.
//
// Errors: KROTopOpIntError 23 "TopOpIntRibbonInternalError" for a null
// connect solver saved.
#include <cstdint>
#include <memory>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROCell.h"
#include "KROEdge.h"
#include "KRORawColl.h"
#include "KROTopRibMacroTool.h"
#include "KROTopRibTool.h"

class KROBlendGeoNuplet;
class KROConnect;
class KROConnectPiece;
class KROConnectTool;
class KROEdgeRibbon;
class KROGeoFactory;
class KRORibInit;
class KRORibTopOp;

// The kind of a blend: 0 here, the kinds' own values elsewhere.
typedef int32_t KROBlendType;

class KRO_BREPOPS_EXPORT KROBlendMacroTool : public KROTopRibMacroTool {
 public:
  // n supports, their bodies, domains, orientations and, when given, their
  // propagation types; no initialisation, no connect solver.
  KROBlendMacroTool(KROBody* creationBody, int n, KROListPtrKROBody* supportBodies,
                    KROListPtrKRODomain* supportDomains, KRORawCollint* orientations,
                    KRORawCollint* propagationTypes, KRORibTopOp* op);
  ~KROBlendMacroTool() override;

  // 2 unless the support's type is 1; then +1 for the first border of
  // exactly one blend surface, -1 for the second border of exactly one, 2
  // for a support bordering none or several.
  int16_t GetSideToKeep(int32_t support) override;
  bool IsStoppedByFreeEdge(int32_t) override { return true; }

  // Surfaces between consecutive rolling supports: surface s (from 1) lies
  // between the rolling supports s and s + 1.
  virtual int GetNbSurface();
  virtual void GetSurfBrdr(int s, int& b1, int& b2);
  virtual int GetNbRollingSupp() = 0;
  virtual int GetNbGuideSupp() = 0;
  // The support position of the rolling (guide) support of rank i.
  virtual int GetPosRolling(int i) = 0;
  virtual int GetPosGuide(int i) = 0;
  // The initialisation's request, null without initialisation.
  virtual KROEdgeRibbon* GetSA();
  virtual KROBlendType GetBlendType() { return 0; }

  // The request's chain and orientations; left untouched without one.
  void GetMacroEdge(KROListPtrKROEdge& edges, KRORawCollint& orientations);
  void SetBlendInit(KRORibInit* init) { _init = init; }
  KRORibInit* GetBlendInit() const { return _init; }
  // Keeps the solver (owned from then on) and answers its index, from 1.
  int SaveConnect(KROConnect* law);
  KROConnect* GetConnect(int index) const;
  // Whether the initialisation keeps the edge.
  bool HasKeepEdge(KROEdge* edge);

 private:
  KRORibInit* _init = nullptr;
  std::vector<std::unique_ptr<KROConnect>> _connects;
};

class KRO_BREPOPS_EXPORT KROBlendTool : public KROTopRibTool {
 public:
  KROBlendTool(KROBlendMacroTool* macroTool, KROBody* const creationBody, const KROListPtrKROBody& supportBodies,
               const KROListPtrKRODomain& supportDomains);
  ~KROBlendTool() override;

  // Forgets the cached pairs (their lists are kept for reuse) and the
  // connect solver.
  void Clear() override;
  // A twisted blend step is never propagated from: ignored then.
  void SetPrevNuplet(KROTopRibNuplet* nuplet) override;
  bool CutClosedEdge() override { return true; }
  // The connect tool of the blend's kind.
  virtual const KROConnectTool* GetConnectTool() = 0;
  // A geometric solution on the piece, with one track per support.
  virtual KROBlendGeoNuplet* CreateGeoNuplet(KROConnectPiece* const piece, KROGeoFactory* factory);
  virtual int GetNbRollingSupp();
  virtual int GetNbGuideSupp();
  virtual int GetPosRolling(int i);
  virtual int GetPosGuide(int i);
  // The cells two support cells share, kept for the step (the list is the
  // tool's): when of one dimension every cell on both their borders
  // (borders of borders included: two faces give their common edges and
  // those edges' vertices), else the one on the other's border. When none and domains are given, a face of a
  // support answers through its first neighbour in its domain on the same
  // surface.
  virtual KROListPtrKROCell* GetCommonCells(KROCell* c1, KROCell* c2, KROBody* b1 = nullptr, KRODomain* d1 = nullptr,
                                            KROBody* b2 = nullptr, KRODomain* d2 = nullptr);

  // Guide supports plus rolling supports.
  int GetDimension();
  void SaveConnect(KROConnect* law);
  // The solver saved by this tool for the step, null without one.
  KROConnect* GetConnect() const;
  void GetMacroEdge(KROListPtrKROEdge& edges, KRORawCollint& orientations);
  KROEdgeRibbon* GetSA();
  bool HasKeepEdge(KROEdge* edge);
  KROBlendMacroTool* GetBlendMacroTool() const { return _macro; }

 protected:
  // Values of the kinds, 0 here.
  int32_t _kindValues[3] = {0, 0, 0};

 private:
  KROBlendMacroTool* _macro;
  KROListPtrKROCell _firstCells;
  KROListPtrKROCell _secondCells;
  std::vector<std::unique_ptr<KROListPtrKROCell>> _commonCells;
  int _connectIndex = 0;
};

#endif
