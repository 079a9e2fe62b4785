// The macro tool and tool of a neutral-line draft ribbon.
#include "KRONtrlDrftRib.h"

#include <algorithm>

#include "KRODomain.h"
#include "KROFace.h"
#include "KRONtrlDrftRibNuplet.h"
#include "KRORibGeomUtilities.h"
#include "KROTopOpErrors.h"
#include "KROTopRibSupport.h"

KRO_DEFINE_CLASS_POOL(KRONtrlDrftRibTool, 20)
KRO_DEFINE_CLASS_POOL(KRONtrlDrftRibMacroTool, 10)

namespace {

constexpr unsigned int kBadNumberOfSupports = 0x2000e;
// The draft extent is this many times the box's extent along the pull.
constexpr double kExtentRatio = 1.2;

}  // namespace

// ------------------------------------------------------------------ tool

KRONtrlDrftRibTool::KRONtrlDrftRibTool(KRONtrlDrftRibMacroTool* macroTool, KROBody* creationBody,
                                       const KROListPtrKROBody& bodies, const KROListPtrKRODomain& domains)
    : KRORlmTool(macroTool, creationBody, bodies, domains), _draft(macroTool) {}

KROTopRibNuplet* KRONtrlDrftRibTool::CreateNuplet() {
  if (GetKind() == 2) return new KRONtrlDrftOutNuplet;
  return new KRONtrlDrftRibNuplet;
}

int32_t KRONtrlDrftRibTool::GetNbExitContact() {
  auto* previous = dynamic_cast<KRORlmNuplet*>(GetPrevNuplet());
  if (previous && previous->GetRlmType() == 2) return KRORlmTool::GetNbExitContact();
  return -1;
}

KROMathVector KRONtrlDrftRibTool::GetDirection() const {
  return _draft ? _draft->GetDirection() : KROMathVector(0, 0, 1);
}
double KRONtrlDrftRibTool::GetAngle() const { return _draft ? _draft->GetAngle() : 0.0; }
KROMathBox KRONtrlDrftRibTool::GetBox() const { return _draft ? _draft->GetBox() : KROMathBox(); }
void KRONtrlDrftRibTool::GetDraftExtent(double& low, double& high) const {
  low = high = 0.0;
  if (_draft) _draft->GetDraftExtent(low, high);
}
int KRONtrlDrftRibTool::GetNeutralIndex() const { return _draft ? _draft->GetNeutralIndex() : 0; }
int KRONtrlDrftRibTool::GetInitialIndex() const { return _draft ? _draft->GetInitialIndex() : 0; }
void KRONtrlDrftRibTool::AddEquivNeutralFace(KROFace* face) {
  if (_draft) _draft->AddEquivNeutralFace(face);
}

// ------------------------------------------------------------ macro tool

KRONtrlDrftRibMacroTool::KRONtrlDrftRibMacroTool(KROBody* creationBody, const KROListPtrKROBody& bodies,
                                                 const KROListPtrKRODomain* domains,
                                                 const KRORawCollint* orientations)
    : KRORlmMacroTool(creationBody, 2, 1, bodies, domains, orientations) {
  SetSharpEdgesMode(false);
  if (KRODomain* first = GetSupportDomain(1)) first->GetBoundingBox(_box);
  UpdateDraftExtent();
}

KROTopRibTool* KRONtrlDrftRibMacroTool::GetTool(KROTopRibSupport** supports, int32_t count) {
  if (count != 2 || !supports) (new TopologicalOperatorsInternalError(kBadNumberOfSupports))->Throw(__FILE__, __LINE__, nullptr);
  int kind = 1;
  const int skin = GetSkinToRlm();
  if (skin == 1 || skin == 2) {
    KROTopRibSupport* other = supports[2 - skin];
    if (other && other->GetOldSuppCell()) kind = 2;
  }
  KRONtrlDrftRibTool* found = nullptr;
  for (KRONtrlDrftRibTool* tool : _draftTools)
    if (tool->GetKind() == kind) {
      tool->Clear();
      found = tool;
    }
  if (found) return found;
  auto* tool = new KRONtrlDrftRibTool(this, GetCreationBody(), GetSupportBody(), GetSupportDomain());
  tool->SetKind(kind);
  AddTool(tool);
  _draftTools.push_back(tool);
  return tool;
}

bool KRONtrlDrftRibMacroTool::IsNeutralFace(KROFace* face) const {
  return face && std::find(_neutral.begin(), _neutral.end(), face) != _neutral.end();
}

bool KRONtrlDrftRibMacroTool::IsFaceToDraft(KROFace* face) const {
  return face && std::find(_toDraft.begin(), _toDraft.end(), face) != _toDraft.end();
}

void KRONtrlDrftRibMacroTool::SetDirection(const KROMathVector& direction) {
  _pull = direction.Normalized();
  UpdateDraftExtent();
}

void KRONtrlDrftRibMacroTool::SetBox(const KROMathBox& box) {
  _box = box;
  UpdateDraftExtent();
}

void KRONtrlDrftRibMacroTool::UpdateDraftExtent() {
  double extent = 0.0;
  if (!_box.IsEmpty()) ComputeBoxExtension(_pull, _box, extent);
  _extent[0] = -kExtentRatio * extent;
  _extent[1] = kExtentRatio * extent;
}

bool KRONtrlDrftRibMacroTool::CheckValidity() const {
  auto holds = [&](int index, const std::vector<KROFace*>& faces) {
    KRODomain* domain = GetSupportDomain(index);
    if (!domain || faces.empty()) return false;
    bool all = true;
    for (KROFace* face : faces)
      if (!face || (!domain->Owns(face) && !domain->Owns(GetSupportImage(face)))) all = false;
    return all;
  };
  const bool first = holds(1, _toDraft);
  const bool second = holds(2, _neutral);
  return first && second;
}
