#ifndef KRONtrlDrftRib_h
#define KRONtrlDrftRib_h
// The macro tool and tool of a neutral-line draft ribbon: the ribbon
// follows the curve where the faces to draft (support 1, the initial
// support) meet the neutral faces (support 2) over the body. The macro tool
// holds the draft data (the faces of both kinds, the pull direction, the
// angle in degrees, the box the draft must cover and the draft extent, the
// heights along the pull between which draft curves and surfaces are
// built) and chooses the tool of a step: entry nuplets on the real faces,
// exit nuplets where the face to draft was moved onto its extrapolation.
#include <cstdint>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROMathBox.h"
#include "KROMathVector.h"
#include "KRORlmMacroTool.h"
#include "KROTopRibPool.h"

class KROFace;
class KRONtrlDrftRibMacroTool;

class KRO_BREPOPS_EXPORT KRONtrlDrftRibTool : public KRORlmTool {
  KRO_DECLARE_CLASS_POOL(KRONtrlDrftRibTool)
 public:
  KRONtrlDrftRibTool(KRONtrlDrftRibMacroTool* macroTool, KROBody* creationBody, const KROListPtrKROBody& bodies,
                     const KROListPtrKRODomain& domains);
  // Kind 2: an exit nuplet; any other kind an entry nuplet.
  KROTopRibNuplet* CreateNuplet() override;
  using KRORlmTool::CreateNuplet;
  // The framework's answer after an exit nuplet, else -1.
  int32_t GetNbExitContact() override;
  // The face to draft is always extrapolated before a step.
  bool QueryExtrapolSupportSurface(int32_t) override { return true; }

  // The macro tool's values; without it (0, 0, 1), 0, an empty box,
  // (0, 0) and indices 0.
  KROMathVector GetDirection() const;
  double GetAngle() const;
  KROMathBox GetBox() const;
  void GetDraftExtent(double& low, double& high) const;
  int GetNeutralIndex() const;
  int GetInitialIndex() const;
  void AddEquivNeutralFace(KROFace* face);
  KRONtrlDrftRibMacroTool* GetDraftMacroTool() const { return _draft; }

 private:
  KRONtrlDrftRibMacroTool* _draft;
};

class KRO_BREPOPS_EXPORT KRONtrlDrftRibMacroTool : public KRORlmMacroTool {
  KRO_DECLARE_CLASS_POOL(KRONtrlDrftRibMacroTool)
 public:
  // Relimits skin 2 with the best type 1, sharp edges never extrapolated;
  // the box is that of support domain 1, the pull +z, the angle 0.
  KRONtrlDrftRibMacroTool(KROBody* creationBody, const KROListPtrKROBody& bodies, const KROListPtrKRODomain* domains,
                          const KRORawCollint* orientations);

  // Two supports (else TopologicalOperatorsInternalError 0x2000e): the
  // kind is 2 when the support of the face to draft was moved onto its
  // extrapolation, else 1; a tool of that kind is reused, cleared.
  KROTopRibTool* GetTool(KROTopRibSupport** supports, int32_t count) override;
  int16_t GetSideToKeep(int32_t) override { return 2; }
  // Only the faces to draft stop at free edges.
  bool IsStoppedByFreeEdge(int32_t index) override { return index == _initialIndex; }

  void AddNeutralFace(KROFace* face) { _neutral.push_back(face); }
  void AddEquivNeutralFace(KROFace* face) { _equivNeutral.push_back(face); }
  void AddFaceToDraft(KROFace* face) { _toDraft.push_back(face); }
  const std::vector<KROFace*>& GetNeutralFaces() const { return _neutral; }
  const std::vector<KROFace*>& GetEquivNeutralFaces() const { return _equivNeutral; }
  const std::vector<KROFace*>& GetFacesToDraft() const { return _toDraft; }
  bool IsNeutralFace(KROFace* face) const;
  bool IsFaceToDraft(KROFace* face) const;

  // The direction (normalised) and the box recompute the draft extent:
  // 1.2 times the box's extent along the direction, both ways.
  void SetDirection(const KROMathVector& direction);
  const KROMathVector& GetDirection() const { return _pull; }
  // Degrees.
  void SetAngle(double angle) { _angle = angle; }
  double GetAngle() const { return _angle; }
  void SetBox(const KROMathBox& box);
  const KROMathBox& GetBox() const { return _box; }
  void SetDraftExtent(double low, double high) {
    _extent[0] = low;
    _extent[1] = high;
  }
  void GetDraftExtent(double& low, double& high) const {
    low = _extent[0];
    high = _extent[1];
  }
  int GetNeutralIndex() const { return _neutralIndex; }
  int GetInitialIndex() const { return _initialIndex; }
  void SwitchExtrapolSearchDirection() { _searchOtherWay = !_searchOtherWay; }
  bool GetExtrapolSearchSwitch() const { return _searchOtherWay; }

  // Whether support domain 1 holds every face to draft and support domain
  // 2 every neutral face (and neither list is empty).
  bool CheckValidity() const;

 private:
  void UpdateDraftExtent();

  std::vector<KROFace*> _neutral, _equivNeutral, _toDraft;
  KROMathVector _pull{0, 0, 1};
  double _angle = 0.0;
  KROMathBox _box;
  double _extent[2] = {0.0, 0.0};
  int _neutralIndex = 2;
  int _initialIndex = 1;
  bool _searchOtherWay = false;
  std::vector<KRONtrlDrftRibTool*> _draftTools;
};

#endif
