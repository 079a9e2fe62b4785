#ifndef FilVarTools_h
#define FilVarTools_h
// The variable-radius fillet: its macro tool (three supports: the two faces
// the ball rolls on at positions 1 and 3, the filleted edge at position 2
// guiding it), its tool (a ball whose radius the request's radius law gives
// along the spine) and its steps.
#include <cstdint>

#include "KROBlendNuplet.h"
#include "KROBlendTool.h"
#include "KROBrepOpsExport.h"
#include "KROConnectTool.h"
#include "KROTopRibPool.h"

class KROCurve;
class KROEdgeFilletRibbon;
class KROLaw;
class KRORlmRib;
class KROVariableFilletLaw;
class FilVarMacroTool;

class KRO_BREPOPS_EXPORT FilVarTool : public KROBlendTool {
  KRO_DECLARE_CLASS_POOL(FilVarTool)
 public:
  // The ball along the spine with the two laws (the request's law's: not
  // owned).
  FilVarTool(KROCurve* spine, KROLaw* radiusLaw, KROLaw* mappingLaw, FilVarMacroTool* macroTool,
             KROBody* creationBody, const KROListPtrKROBody& supportBodies, const KROListPtrKRODomain& supportDomains);
  FilVarTool(const FilVarTool&) = delete;
  FilVarTool& operator=(const FilVarTool&) = delete;
  ~FilVarTool() override;

  KROTopRibNuplet* CreateNuplet() override;
  using KROBlendTool::CreateNuplet;
  const KROConnectTool* GetConnectTool() override { return &_ball; }
  int GetNbRollingSupp() override { return 2; }
  int GetNbGuideSupp() override { return 1; }
  KROVariableFilletLaw* GetCleanCurveLaw();

 private:
  KROVariableFilletTool _ball;
};

class KRO_BREPOPS_EXPORT FilVarMacroTool : public KROBlendMacroTool {
  KRO_DECLARE_CLASS_POOL(FilVarMacroTool)
 public:
  // Three supports; the guide's flag 0 keeps its domain out of the support
  // domains copied into the creation body.
  FilVarMacroTool(KROEdgeFilletRibbon* request, KROBody* creationBody, KROListPtrKROBody* supportBodies,
                  KROListPtrKRODomain* supportDomains, KRORawCollint* supportOrientations, KRORibTopOp* op);
  FilVarMacroTool(const FilVarMacroTool&) = delete;
  FilVarMacroTool& operator=(const FilVarMacroTool&) = delete;

  // A new tool at every call, on the spine and laws of the clean edge the
  // guide support lies on: 0x2001A when the request gives none.
  KROTopRibTool* GetTool(KROTopRibSupport** supports, int32_t count) override;
  // 2 at the guide's position, 1 elsewhere.
  int GetSupportType(int32_t position) override { return position == _guide ? 2 : 1; }
  int GetCellType(KROCell*) override { return 0; }
  int GetNbSurface() override { return 1; }
  void GetSurfBrdr(int, int& b1, int& b2) override {
    b1 = _rolling[1];
    b2 = _rolling[2];
  }
  int GetNbRollingSupp() override { return 2; }
  int GetNbGuideSupp() override { return 1; }
  int GetPosRolling(int i) override { return i == 1 || i == 2 ? _rolling[i] : 0; }
  // The guide for i = 1; 0x2001A otherwise.
  int GetPosGuide(int i) override;
  void SetPosRolling(int i, int position);
  // Only 2: 0x2001A otherwise.
  void SetPosGuide(int position);
  KROEdgeRibbon* GetSA() override;
  KROBlendType GetBlendType() override { return 2; }
  KROEdgeFilletRibbon* GetRequest() const { return _request; }
  KROVariableFilletLaw* GetCleanCurveLaw();

 private:
  int _rolling[3] = {0, 1, 3};
  int _guide = 2;
  KROEdgeFilletRibbon* _request;
};

class KRO_BREPOPS_EXPORT FilVarNuplet : private KROTopRibNupletStorage<3>, public KROBlendNuplet {
  KRO_DECLARE_CLASS_POOL(FilVarNuplet)
 public:
  FilVarNuplet();

  KROFace* GetFace(int, int) override { return _face; }
  void SetFace(KROFace* face, int, int) override { _face = face; }
  // The relimitation ribbon of the support at position 1 to 3.
  void SetRlmRib(KRORlmRib* ribbon, int position, int) override;
  KRORlmRib* GetRlmRib(int position) override;
  // The blend's connect between the two rolling faces with the variable
  // ball; the spine is the solver's third support (2), after the first
  // face's parameters and before the second's.
  KROConnect* CreateOpConnect(int end, KROBlendGeoNuplet*& geo) override;
  // The radius law at the arc-length position of the end along the chain:
  // the end's spine parameter through the mapping law.
  double GetLocalRadius(int end) override;
  // The blend's pointed ends where the faces meet tangentially, and at an
  // end of an open chain whose radius is null there.
  void CheckIfPointedBlend(int direction) override;
  // The blend's matching; `gap` becomes the smaller of itself and the
  // distance from the guide's track (the point under the step's middle
  // section) to the middle of the edge; 0x2001A without that point.
  bool EdgeMatching(KROEdge* edge, double& distance, double& gap) override;
  // A support whose flags carry the bit 2 (out) is accepted (the guide's
  // point lies outside the solution); otherwise the framework decides.
  bool IsSolOkOnSupport(int32_t index, int expected, int actual) override;
  // The global type of a step reads the rolling supports only: the rolling
  // faces alone place and cut the steps, on open and closed chains.
  int GetSolType(int count = 0, const int* indices = nullptr) const override;
  // The tool's geometric solution on the piece with its guide. The guide's
  // track is the point of the guide edge under the section at the middle
  // of the piece: the spine runs on its own parameter, not the sections',
  // so the contacts with the rolling faces alone place and cut the step.
  // On a closed chain the guide first moves onto the clean edge under that
  // section (a step past the end of one clean edge is guided by the next).
  // 0x20002 when the guide support is not an edge.
  KROBlendGeoNuplet* CreateGeoNuplet(KROConnectPiece* piece) override;
  // The spine's parameter where a step goes on from the previous one: the
  // foot on the guide's curve of the centre of the previous step's end
  // section (its guide point, under its middle section, stands elsewhere).
  bool GetGuideStartParam(int32_t exit, int end, KROEdge* guide, KROCrvParam& param) override;
  // The guide's point track (under the step's middle section) holds any
  // contact of the guide: the rolling supports alone say whether a contact
  // lies on the step. Other supports as the framework decides.
  int IsPointIncludedOnTrack(KROGeoFactory* factory, KROXParam& point, int32_t index, double tolerance,
                             KROCrvParam& param, KROCurve*& curve) override;
  // The guide's point track says nothing of where the step ends.
  bool HoldsNoEnd(int32_t index) override;

 private:
  bool OpenChain() const;
  KROFace* _face = nullptr;
  KRORlmRib* _ribbons[3] = {nullptr, nullptr, nullptr};
};

#endif
