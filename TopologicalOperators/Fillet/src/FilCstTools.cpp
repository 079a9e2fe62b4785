// The constant-radius fillet's macro tool, tool and steps.
#include "FilCstTools.h"

#include <cmath>
#include <memory>

#include "KROConnectTool.h"
#include "KROFace.h"
#include "KRORawColl.h"
#include "KROSupContact.h"
#include "KROVertex.h"
#include "KROFilletErrors.h"
#include "KROGeoFactory.h"
#include "KROMathBox.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROTopRibSupport.h"

// Rolls a ball of fixed radius, or lays a chamfer, between two supports. Each macro tool makes one
// tool on the first GetTool call, then clears and hands back that same tool. The tool owns either
// a ball or a chamfer definition and creates steps of the matching kind. A fillet step keeps one
// ribbon per support, works out a missing vector at an edge support from the ball's centre, and
// enters singular contacts in its tool at the vertices AreTangents reports.
KRO_DEFINE_CLASS_POOL(FilCstMacroTool, 10)
KRO_DEFINE_CLASS_POOL(FilCstTool, 20)
KRO_DEFINE_CLASS_POOL(FilCstNuplet, 50)
KRO_DEFINE_CLASS_POOL(ChamferMacroTool, 10)
KRO_DEFINE_CLASS_POOL(ChamferNuplet, 50)

// ------------------------------------------------------------------- the tool

FilCstTool::FilCstTool(double radius, FilCstMacroTool* macroTool, KROBody* creationBody,
                       const KROListPtrKROBody& supportBodies, const KROListPtrKRODomain& supportDomains)
    : KROBlendTool(macroTool, creationBody, supportBodies, supportDomains),
      _ball(std::make_unique<KROConstantFilletTool>(radius)) {}

// Leaves the ball unset, so code that wants a radius has to test for the ball first, as
// DoBoxesIntersect does.
FilCstTool::FilCstTool(const double values[2], int geometricType, KROBlendMacroTool* macroTool,
                       KROBody* creationBody, const KROListPtrKROBody& supportBodies,
                       const KROListPtrKRODomain& supportDomains)
    : KROBlendTool(macroTool, creationBody, supportBodies, supportDomains),
      _chamfer(std::make_unique<KROChamferTool>(values[0], values[1], geometricType)),
      _mode(0) {}

FilCstTool::~FilCstTool() = default;

KROTopRibNuplet* FilCstTool::CreateNuplet() {
  if (!IsFilletMode()) return new ChamferNuplet;
  return new FilCstNuplet;
}

// Answers true whenever the boxes cannot settle the question: for a chamfer, without a ball, or
// when a box is missing.
bool FilCstTool::DoBoxesIntersect(KROMathBox* const* boxes) {
  if (!IsFilletMode() || !_ball || !boxes || !boxes[0] || !boxes[1]) return true;
  // A ball spans at most its diameter, so supports further apart than that cannot both touch it.
  // With radius 5 the margin is just over 10: a gap of 9 is within reach, one of 12 is not.
  const double margin = GetCreationBody()->GetFactory()->GetResolution() + 2.0 * _ball->GetRadius();
  return boxes[0]->IsIntersecting(*boxes[1], margin);
}

// The presence of a chamfer, not the mode, decides here. The tool keeps ownership of what it
// returns.
const KROConnectTool* FilCstTool::GetConnectTool() {
  if (_chamfer) return _chamfer.get();
  return _ball.get();
}

// Both supports are rolled on, so there is no guide position to give and any call raises.
int FilCstTool::GetPosGuide(int) { KRO_FILLET_RAISE(KROFilletInternal); }

// ------------------------------------------------------------- the macro tool

FilCstMacroTool::FilCstMacroTool(double radius, KROBody* creationBody, KROListPtrKROBody* supportBodies,
                                 KROListPtrKRODomain* supportDomains, KRORawCollint* supportOrientations,
                                 KRORibTopOp* op)
    : KROBlendMacroTool(creationBody, 2, supportBodies, supportDomains, supportOrientations, nullptr, op),
      _radius(radius) {}

// The radius does not depend on the supports, so the arguments are ignored. Two calls return the
// same object, the second having cleared it; FilVarMacroTool, whose laws depend on the guide,
// makes a new tool each time.
KROTopRibTool* FilCstMacroTool::GetTool(KROTopRibSupport**, int32_t) {
  if (_tool) {
    _tool->Clear();
    return _tool;
  }
  _tool = new FilCstTool(_radius, this, GetCreationBody(), GetSupportBody(), GetSupportDomain());
  AddTool(_tool);
  return _tool;
}

int FilCstMacroTool::GetPosGuide(int) { KRO_FILLET_RAISE(KROFilletBadSupportNumber); }

// ----------------------------------------------------- the chamfer macro tool

ChamferMacroTool::ChamferMacroTool(const double values[2], int32_t chamferType, KROBody* creationBody,
                                   KROListPtrKROBody* supportBodies, KROListPtrKRODomain* supportDomains,
                                   KRORawCollint* supportOrientations, KRORibTopOp* op)
    : KROBlendMacroTool(creationBody, 2, supportBodies, supportDomains, supportOrientations, nullptr, op),
      _values{values[0], values[1]},
      _type(chamferType) {}

// The two values are fixed at construction, so one tool serves whatever supports are passed.
KROTopRibTool* ChamferMacroTool::GetTool(KROTopRibSupport**, int32_t) {
  if (_tool) {
    _tool->Clear();
    return _tool;
  }
  _tool = new FilCstTool(_values, GetChamferGeoType(), this, GetCreationBody(), GetSupportBody(), GetSupportDomain());
  AddTool(_tool);
  return _tool;
}

int ChamferMacroTool::GetPosGuide(int) { KRO_FILLET_RAISE(KROFilletBadSupportNumber); }

// ------------------------------------------------------------------ the steps

FilCstNuplet::FilCstNuplet() : KROBlendNuplet(2, _nupletSlots) {}

// Supports count from 1 and slots from 0, so support 2 goes to slot 1. The third argument is
// ignored, as a support has a single ribbon here.
void FilCstNuplet::SetRlmRib(KRORlmRib* ribbon, int support, int) {
  if (support != 1 && support != 2) KRO_FILLET_RAISE(KROFilletBadSupportNumber);
  _ribbons[support - 1] = ribbon;
}

KRORlmRib* FilCstNuplet::GetRlmRib(int support) {
  if (support != 1 && support != 2) KRO_FILLET_RAISE(KROFilletBadSupportNumber);
  return _ribbons[support - 1];
}

// A chamfer's connect tool fails the cast and gives 0; the radius is the same at both ends.
double FilCstNuplet::GetLocalRadius(int) {
  const auto* ball = dynamic_cast<const KROConstantFilletTool*>(GetBlendTool()->GetConnectTool());
  return ball ? ball->GetRadius() : 0.0;
}

bool FilCstNuplet::EvalOnNuplet(int side, int32_t index, int what, KROMathPoint* point, KROMathVector* vector) {
  if (what == 0) return true;
  const bool done = KROBlendNuplet::EvalOnNuplet(side, index, what, point, vector);
  // Bit 2 asks for the vector. Only a failure to give that vector is made good below; other
  // results go back as they are.
  if (done || !(what & 2)) return done;
  KROCell* cell = GetSupp(index)->GetSuppCell();
  if (!cell || cell->GetDimension() != 1 || !point || !vector) return false;
  KROMathPoint q;
  bool found = false;
  // The first other support that yields both a point and a vector is enough, since either contact
  // leads to the same centre.
  for (int32_t j = 1; j <= GetDimension() && !found; ++j)
    if (j != index) found = KROBlendNuplet::EvalOnNuplet(side, j, 2, &q, vector);
  if (!found) return false;
  const double r = GetLocalRadius(side);
  // The centre is q + r * vector, and d runs to it from the contact on the edge. With r = 2,
  // contact (0, 0, 0), q = (2, 2, 0) and vector (0, -1, 0), the centre is (2, 0, 0) and the result
  // (1, 0, 0).
  KROMathVector d(q.GetX() - point->GetX() + r * vector->GetX(), q.GetY() - point->GetY() + r * vector->GetY(),
                  q.GetZ() - point->GetZ() + r * vector->GetZ());
  const double length = std::sqrt(d * d);
  // A centre on the contact itself gives no direction, and dividing by the length would fail.
  if (length == 0.0) return false;
  *vector = d * (1.0 / length);
  return true;
}

void FilCstNuplet::CheckIfPointedBlend(int direction) {
  KROBlendTool* tool = GetBlendTool();
  KROTopRibSupport* supports[2] = {GetSupp(GetPosRolling(1)), GetSupp(GetPosRolling(2))};
  KROFace* f1 = dynamic_cast<KROFace*>(supports[0]->GetSuppCell());
  KROFace* f2 = dynamic_cast<KROFace*>(supports[1]->GetSuppCell());
  if (!f1 || !f2) return;
  KROListPtrKROCell* common = tool->GetCommonCells(f1, f2);
  if (!common) return;
  KROListPtrKROVertex vertices;
  KRORawCollint signs;
  // Fills the two lists in parallel: signs[k] belongs to vertices[k].
  AreTangents(supports, tool->GetCreationBody(), *common, vertices, signs);
  const int32_t n = GetDimension();
  for (int32_t k = 1; k <= vertices.Size(); ++k) {
    KROVertex* vertex = vertices[k];
    std::unique_ptr<KROSupContact[]> contacts(new KROSupContact[static_cast<size_t>(n)]);
    for (int32_t i = 0; i < n; ++i)
      contacts[i] = KROSupContact(vertex, vertex, GetSupp(i + 1)->GetSuppCell(), nullptr, 16);
    // The product places the vertex relative to the direction: -1 makes it the initial contact,
    // anything else an exit contact whose flag is true for 1 alone. Direction 1 with sign -1 gives
    // an initial contact, direction -1 with sign -1 a flagged exit.
    const int32_t index = direction * signs[k] == -1 ? tool->SetInitContact(contacts.get(), nullptr)
                                                     : tool->SetExitContact(contacts.get(), direction * signs[k] == 1);
    contacts.release();  // the tool's now
    tool->SetSingular(index, true);
  }
}
