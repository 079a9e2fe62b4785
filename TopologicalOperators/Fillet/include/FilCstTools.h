#ifndef FilCstTools_h
#define FilCstTools_h
// The constant-radius fillet: its macro tool (two rolling supports, one
// blend surface between them), its tool (the ball of the radius as connect
// tool) and its steps.
#include <cstdint>
#include <memory>

#include "KROBlendNuplet.h"
#include "KROBlendTool.h"
#include "KROBrepOpsExport.h"
#include "KROTopRibPool.h"

class KROChamferTool;
class KROConstantFilletTool;
class KROMathBox;
class KROMathPoint;
class KROMathVector;
class KRORlmRib;
class FilCstMacroTool;

class KRO_BREPOPS_EXPORT FilCstTool : public KROBlendTool {
  KRO_DECLARE_CLASS_POOL(FilCstTool)
 public:
  // The fillet mode: a ball of the radius.
  FilCstTool(double radius, FilCstMacroTool* macroTool, KROBody* creationBody, const KROListPtrKROBody& supportBodies,
             const KROListPtrKRODomain& supportDomains);
  // The chamfer mode: a straight section at the two values from the
  // supports' common curve, of the chamfer macro tool's geometric type.
  FilCstTool(const double values[2], int geometricType, KROBlendMacroTool* macroTool, KROBody* creationBody,
             const KROListPtrKROBody& supportBodies, const KROListPtrKRODomain& supportDomains);
  FilCstTool(const FilCstTool&) = delete;
  FilCstTool& operator=(const FilCstTool&) = delete;
  ~FilCstTool() override;

  // A constant fillet's step, or a chamfer's in the chamfer mode.
  KROTopRibNuplet* CreateNuplet() override;
  using KROBlendTool::CreateNuplet;
  // Whether the first box meets the second within twice the radius plus
  // the resolution (true without connect tool or boxes, and in the chamfer
  // mode).
  bool DoBoxesIntersect(KROMathBox* const* boxes) override;
  const KROConnectTool* GetConnectTool() override;
  int GetNbRollingSupp() override { return 2; }
  int GetNbGuideSupp() override { return 0; }
  int GetPosRolling(int i) override { return i; }
  // No guide: 0x20006.
  int GetPosGuide(int i) override;
  bool IsFilletMode() const { return _mode == 1; }

 private:
  std::unique_ptr<KROConstantFilletTool> _ball;
  std::unique_ptr<KROChamferTool> _chamfer;
  int32_t _mode = 1;
};

class KRO_BREPOPS_EXPORT FilCstMacroTool : public KROBlendMacroTool {
  KRO_DECLARE_CLASS_POOL(FilCstMacroTool)
 public:
  FilCstMacroTool(double radius, KROBody* creationBody, KROListPtrKROBody* supportBodies,
                  KROListPtrKRODomain* supportDomains, KRORawCollint* supportOrientations, KRORibTopOp* op);
  FilCstMacroTool(const FilCstMacroTool&) = delete;
  FilCstMacroTool& operator=(const FilCstMacroTool&) = delete;

  // One tool for every step: made at the first call, cleared and given
  // again afterwards (the supports are not looked at).
  KROTopRibTool* GetTool(KROTopRibSupport** supports, int32_t count) override;
  int GetNbSurface() override { return 1; }
  void GetSurfBrdr(int, int& b1, int& b2) override {
    b1 = 1;
    b2 = 2;
  }
  int GetNbRollingSupp() override { return 2; }
  int GetNbGuideSupp() override { return 0; }
  int GetPosRolling(int i) override { return i; }
  // No guide: 0x2001A.
  int GetPosGuide(int i) override;
  KROBlendType GetBlendType() override { return 1; }
  double GetRadius() const { return _radius; }

 private:
  double _radius;
  FilCstTool* _tool = nullptr;
};

class KRO_BREPOPS_EXPORT FilCstNuplet : private KROTopRibNupletStorage<2>, public KROBlendNuplet {
  KRO_DECLARE_CLASS_POOL(FilCstNuplet)
 public:
  FilCstNuplet();

  // The one blend face of the step (the positions are not looked at).
  KROFace* GetFace(int, int) override { return _face; }
  void SetFace(KROFace* face, int, int) override { _face = face; }
  // The relimitation ribbon of support 1 or 2.
  void SetRlmRib(KRORlmRib* ribbon, int support, int) override;
  KRORlmRib* GetRlmRib(int support) override;
  // Where the two face supports meet tangentially at a vertex of an edge
  // they share, the ribbon ends in a point: a contact of every support at
  // that vertex (type 16, on the support's border) becomes the tool's
  // initial contact when the ribbon lies behind the vertex against
  // `direction`, else an exit contact; either is marked singular. Nothing
  // for an edge support. 0x20002 when the tool already holds another
  // initial contact.
  void CheckIfPointedBlend(int direction) override;
  // The tool's radius at both ends.
  double GetLocalRadius(int end) override;
  // The framework's evaluation at the end; for an edge support whose
  // direction cannot be evaluated, the direction from its point to another
  // support's point moved by the radius along that support's normal.
  bool EvalOnNuplet(int side, int32_t index, int what, KROMathPoint* point, KROMathVector* vector) override;
  using KROBlendNuplet::EvalOnNuplet;

 private:
  KROFace* _face = nullptr;
  KRORlmRib* _ribbons[2] = {nullptr, nullptr};
};

// The constant chamfer: two rolling supports, one ruled surface between
// them, made by the tool's chamfer mode from the two values (side 1, then
// side 2: distances, or a distance and an angle in degrees) and the
// chamfer type.
class KRO_BREPOPS_EXPORT ChamferMacroTool : public KROBlendMacroTool {
  KRO_DECLARE_CLASS_POOL(ChamferMacroTool)
 public:
  ChamferMacroTool(const double values[2], int32_t chamferType, KROBody* creationBody,
                   KROListPtrKROBody* supportBodies, KROListPtrKRODomain* supportDomains,
                   KRORawCollint* supportOrientations, KRORibTopOp* op);
  ChamferMacroTool(const ChamferMacroTool&) = delete;
  ChamferMacroTool& operator=(const ChamferMacroTool&) = delete;

  int32_t GetChamferType() const { return _type; }
  // 4 (a distance and an angle from side 1) for the types d1a1 and d2a2,
  // else 3 (two distances).
  int32_t GetChamferGeoType() const { return _type == 2 || _type == 5 ? 4 : 3; }
  double GetValue(int i) const { return _values[i == 1 ? 0 : 1]; }
  // One tool for every step, as the constant fillet's.
  KROTopRibTool* GetTool(KROTopRibSupport** supports, int32_t count) override;
  int GetNbSurface() override { return 1; }
  void GetSurfBrdr(int, int& b1, int& b2) override {
    b1 = 1;
    b2 = 2;
  }
  int GetNbRollingSupp() override { return 2; }
  int GetNbGuideSupp() override { return 0; }
  int GetPosRolling(int i) override { return i; }
  // No guide: 0x2001A.
  int GetPosGuide(int i) override;
  KROBlendType GetBlendType() override { return 3; }

 private:
  double _values[2];
  int32_t _type;
  FilCstTool* _tool = nullptr;
};

// A chamfer's step: a constant fillet's of no radius, which never ends in
// a point.
class KRO_BREPOPS_EXPORT ChamferNuplet : public FilCstNuplet {
  KRO_DECLARE_CLASS_POOL(ChamferNuplet)
 public:
  ChamferNuplet() = default;
  void CheckIfPointedBlend(int) override {}
  double GetLocalRadius(int) override { return 0.0; }
};

#endif
