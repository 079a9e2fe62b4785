#ifndef FilTritgTools_h
#define FilTritgTools_h
// The tritangent fillet: a ball of unknown radius touching three supports
// at once, the two side supports rolling (positions 1 and 3) and the middle
// one guiding (position 2). Its radius follows from the geometry at every
// step: the connect solver of the three surfaces finds it. The blend is one
// surface from the first side support's contact, over the middle one, to
// the second side support's; the middle support's face lies under it.
//
// Errors (TopologicalOperatorsInternalError): 0x2001A a step with more
// than three supports.
#include <cstdint>
#include <memory>

#include "KROBlendGeoNuplet.h"
#include "KROBlendNuplet.h"
#include "KROBlendTool.h"
#include "KROBrepOpsExport.h"
#include "KROTopRibPool.h"

class KROConstantFilletTool;
class KRORlmRib;
class TritgMacroTool;

// A tritangent step's geometric solution: the middle support's track is
// the piece's middle contact, on the piece's parameter and sense.
class KRO_BREPOPS_EXPORT TritgGeoNuplet : public KROBlendGeoNuplet {
 public:
  TritgGeoNuplet(KROConnectPiece* const piece, KROGeoFactory* factory, int n) : KROBlendGeoNuplet(piece, factory, n) {}
  KROGeometry* BuildTrack(int i) override;
  int16_t GetTrackOrientation(int i) override;
};

class KRO_BREPOPS_EXPORT TritgTool : public KROBlendTool {
  KRO_DECLARE_CLASS_POOL(TritgTool)
 public:
  TritgTool(TritgMacroTool* macroTool, KROBody* creationBody, const KROListPtrKROBody& supportBodies,
            const KROListPtrKRODomain& supportDomains);
  TritgTool(const TritgTool&) = delete;
  TritgTool& operator=(const TritgTool&) = delete;
  ~TritgTool() override;

  KROTopRibNuplet* CreateNuplet() override;
  using KROBlendTool::CreateNuplet;
  // A TritgGeoNuplet on the piece.
  KROBlendGeoNuplet* CreateGeoNuplet(KROConnectPiece* const piece, KROGeoFactory* factory) override;
  // The ball of unknown radius (a constant fillet tool of radius 0).
  const KROConnectTool* GetConnectTool() override;
  // The macro tool's answers.
  int GetNbRollingSupp() override;
  int GetNbGuideSupp() override;
  int GetPosRolling(int i) override;
  int GetPosGuide(int i) override;

 private:
  TritgMacroTool* _tritg;
  std::unique_ptr<KROConstantFilletTool> _ball;
};

class KRO_BREPOPS_EXPORT TritgMacroTool : public KROBlendMacroTool {
 public:
  // Three supports: the first side, the middle (the guide), the second
  // side.
  TritgMacroTool(KROBody* creationBody, KROListPtrKROBody* supportBodies, KROListPtrKRODomain* supportDomains,
                 KRORawCollint* supportOrientations, KRORibTopOp* op);
  TritgMacroTool(const TritgMacroTool&) = delete;
  TritgMacroTool& operator=(const TritgMacroTool&) = delete;

  // One tool for every step: made at the first call, then cleared and
  // given again.
  KROTopRibTool* GetTool(KROTopRibSupport** supports, int32_t count) override;
  // 2 at the guide position, else 1.
  int GetSupportType(int32_t position) override;
  // One blend surface, between the two side supports (positions 1 and 3):
  // the ball's section is one arc through the three contacts.
  int GetNbSurface() override { return 1; }
  void GetSurfBrdr(int, int& b1, int& b2) override {
    b1 = 1;
    b2 = 3;
  }
  int GetNbRollingSupp() override { return 2; }
  int GetNbGuideSupp() override { return 1; }
  // Rolling support i at position i, skipping the guide's.
  int GetPosRolling(int i) override { return i >= _guide ? i + 1 : i; }
  int GetPosGuide(int) override { return _guide; }
  // The guide stays in the middle.
  void SetPosGuide(int) {}
  KROBlendType GetBlendType() override { return 5; }

 private:
  int32_t _guide = 2;
  TritgTool* _tool = nullptr;
};

class KRO_BREPOPS_EXPORT TritgNuplet : private KROTopRibNupletStorage<3>, public KROBlendNuplet {
  KRO_DECLARE_CLASS_POOL(TritgNuplet)
 public:
  TritgNuplet();

  // The blend face (between supports 1 and 3; the pair (1, 2) or (2, 3)
  // names it too); none for other pairs.
  KROFace* GetFace(int a, int b) override;
  void SetFace(KROFace* face, int a, int b) override;
  // Supports 1 and 3 keep one relimitation ribbon each; support 2 one per
  // side: side 1 its ribbon, any other its dual ribbon. 0x2001A for
  // another support.
  void SetRlmRib(KRORlmRib* ribbon, int support, int side) override;
  KRORlmRib* GetRlmRib(int support) override;
  KRORlmRib* GetDualRlmRib(int support) override;
  // The connect solver of the three supports' surfaces (all faces, else
  // none): the ball tangent to the three oriented surfaces, their limits
  // the faces' boxes extended by a fifth; the common curves of the pairs
  // (1, 2) and (2, 3) when both pairs share an edge each.
  KROConnect* CreateOpConnect(int end, KROBlendGeoNuplet*& geo) override;
  // 1 when every support is in, else 8 when one is in or none is out,
  // else 2. 0x2001A with more than three supports.
  int GetGlobalSolType() override;
  // Every edge matches: distance and gap untouched.
  bool EdgeMatching(KROEdge* edge, double& distance, double& gap) override;
  // A tritangent ribbon never ends in a point here: nothing (a line under
  // the trace).
  void CheckIfPointedBlend(int end) override;

 private:
  KROFace* _face = nullptr;
  KRORlmRib* _ribbons[3] = {nullptr, nullptr, nullptr};
  KRORlmRib* _dual = nullptr;
};

#endif
