/*
 * Holds what the ribbons of one operation share: the support bodies and domains, the nuplets and
 * tools, the contacts and nuplets at exits, and the splitting edges, parting element and
 * complementary faces. At construction, supports that must not be touched are copied into the
 * creation body and their entries redirected to the copies. Cells that callers pass later are
 * therefore translated to their copies before they are stored or compared. Positions are counted
 * from 1 in the kernel lists. The destructor deletes what is still held here, so taking an object
 * out or releasing it also moves the duty to delete it.
 */
#include "KROTopRibMacroTool.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "KROComplFace.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROLoop.h"

#include "KROError.h"
#include "KROFactoryTransaction.h"
#include "KROGeoFactory.h"
#include "KROSmartBodyDuplicator.h"
#include "KROPLXOutput.h"
#include "KRORibTopOp.h"
#include "KRORlmClasses.h"
#include "KRORibErrors.h"
#include "KRORibInit.h"
#include "KRORibInputs.h"
#include "KROSupContact.h"
#include "KROTopRibNuplet.h"
#include "KROTopRibSupport.h"
#include "KROTopRibTool.h"
#include "KROTopTools.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"

namespace {

// Internal error numbers of the macro tool.
constexpr unsigned int kBadIndex = 0x20010;
constexpr unsigned int kBadTypeSol = 0x20019;

// The cell's orientation in the domain (read in the body's domains without
// one); the reference when it is not found there or is held both ways.
int16_t OrientationIn(KROCell* cell, KROBody* body, KRODomain* domain, int16_t reference) {
  int16_t o = 2;
  if (domain) {
    if (!domain->Owns(cell, &o)) o = 2;
  } else if (body) {
    // The search passes over a domain that holds the cell both ways, as o is still 2, and stops at
    // the first that gives a definite sense.
    for (int32_t d = 1; d <= body->GetNbDomains() && o == 2; ++d)
      if (!body->GetDomain(d)->Owns(cell, &o)) o = 2;
  }
  return o == 1 || o == -1 ? o : reference;
}

// +1 when the cell has the reference orientation in the domain, else -1.
int GoodOrientation(KROCell* cell, KROBody* body, KRODomain* domain, int16_t reference) {
  // A cell that is not found takes the reference itself and so yields +1.
  return OrientationIn(cell, body, domain, reference) == reference ? 1 : -1;
}

// The bodies and domains given, checked before anything is made: a
// creation body that is removed or of no open factory is no creation body
// (error 23); a support body removed or of another factory than the
// creation body (the first support body's without one), a domain without
// body, removed, of another factory or not of its body (0x20002).
void CheckSupports(KROBody* creation, const KROListPtrKROBody& bodies, const KROListPtrKRODomain* domains) {
  KROGeoFactory* factory = nullptr;
  if (creation) {
    factory = creation->GetFactory();
    if (!KRORibIsLive(creation, factory)) KROTopRibObject::ThrowInternalError();
  }
  // The longer list sets the count, so a domain placed beyond the last body is reached too and
  // refused for having no body.
  const int32_t count = domains ? std::max(domains->Size(), bodies.Size()) : bodies.Size();
  for (int32_t i = 1; i <= count; ++i) {
    KROBody* body = i <= bodies.Size() ? bodies[i] : nullptr;
    KRODomain* domain = domains && i <= domains->Size() ? (*domains)[i] : nullptr;
    // Without a creation body, the first body present sets the factory that the following bodies
    // and domains must belong to.
    if (body && !factory) factory = body->GetFactory();
    if (body && !KRORibIsLive(body, factory)) KRO_RIB_RAISE(KRORibBadTopology);
    if (!domain) continue;
    if (!body || !KRORibIsLive(domain, factory) || !KRORibDomainOfBody(domain, body))
      KRO_RIB_RAISE(KRORibBadTopology);
  }
}

}  // namespace

KROTopRibMacroTool::KROTopRibMacroTool(KROBody* creationBody, int32_t n, const KROListPtrKROBody& bodies,
                                       const KROListPtrKRODomain* domains, const KRORawCollint* orientations,
                                       const KRORawCollint* copyFlags, KRORibTopOp* op)
    : _creationBody(creationBody), _nbSupports(n), _bodies(bodies) {
  // The checks come before the transaction, so bad input is refused before anything has been
  // created.
  CheckSupports(creationBody, bodies, domains);
  if (orientations) _orientations.Append(*orientations);
  // Whatever the copies and the operator's update make goes again when
  // either raises.
  KROFactoryTransaction transaction(creationBody ? creationBody->GetFactory() : nullptr);
  if (domains)
    CopySupportBodies(*domains, copyFlags);
  else if (KROTopRibObject::GetTraceOption() > 0)
    KROPLXOutput::_std_out << "WARNING : KROTopRibMacroTool sans domaine" << "\n";
  if (op) {
    SetRibTopOp(op);
    // This must follow the copying: the operator gets the bodies and domains as given, together
    // with the member list that already names the copies.
    op->UpdateSupports(bodies, creationBody, domains ? *domains : KROListPtrKRODomain(), _domains);
  }
  transaction.Commit();
}

// The support domains in order (a null or repeated one too); the bodies of
// the supports to copy, each copied once into the creation body, after
// which every support on that body takes the creation body and its
// domain's copy.
void KROTopRibMacroTool::CopySupportBodies(const KROListPtrKRODomain& domains, const KRORawCollint* copyFlags) {
  const int32_t count = domains.Size();
  std::vector<bool> marked(static_cast<size_t>(count) + 1, false);
  for (int32_t i = 1; i <= count; ++i) {
    KRODomain* domain = domains[i];
    // A repeated domain is not marked a second time. The copy made for its first position also
    // serves this one, through the loop over positions below.
    if (domain && _domains.Locate(domain) == 0) {
      const bool mayCopy = !copyFlags || (i <= copyFlags->Size() && (*copyFlags)[i] != 0);
      // The kernel needs no preparation of the domain before its copy: a
      // domain the duplicator does not copy (a wire or skin made elsewhere
      // over the body's cells) is copied over the copies of its cells.
      KROBody* body = GetSupportBody(i);
      // A body other than the creation body is copied whatever its flag says. The flag matters
      // only on the creation body itself, for a domain that cannot be modified; missing flags
      // permit the copy, but a flag list that is too short does not.
      if (body != _creationBody || (!domain->IsModifiable() && mayCopy)) marked[static_cast<size_t>(i)] = true;
    }
    // Null domains are appended as well, so that a position in this list stays the support's
    // index.
    _domains.Append(domain);
  }
  // There may be more bodies than domains, and those further positions must be redirected too.
  const int32_t positions = std::max(count, _bodies.Size());
  std::vector<bool> replaced(static_cast<size_t>(positions) + 1, false);
  std::vector<KROBody*> handled;
  for (int32_t i = 1; i <= count; ++i) {
    KROBody* body = GetSupportBody(i);
    if (!marked[static_cast<size_t>(i)] || replaced[static_cast<size_t>(i)]) continue;
    if (std::find(handled.begin(), handled.end(), body) != handled.end()) continue;
    handled.push_back(body);
    if (!body) KRO_RIB_RAISE(KRORibBadTopology);
    if (!_creationBody) ThrowInternalError();
    // Geometry copied too: the ribbon may extrapolate a support's surface
    // in place, which must not reach the body given.
    std::unique_ptr<KROSmartBodyDuplicator> copy(_creationBody->CreateSmartDuplicator(body));
    copy->SetFullDuplication(1);
    copy->Run();
    // The copies stand for the support's cells, which the ribbon reads and
    // never changes: a frozen body of the macro tool holds them too, so
    // that the kernel reports them, as it reports an input's cells, as not
    // modifiable (the ribbon tells the cells it made by that).
    if (!_copyHolder) _copyHolder = _creationBody->GetFactory()->CreateBody();
    for (int32_t d = 1; d <= body->GetNbDomains(); ++d)
      if (KRODomain* image = copy->GetDuplicateDomain(body->GetDomain(d))) _copyHolder->AddDomain(image);
    for (int32_t j = 1; j <= positions; ++j) {
      // The replaced mark is needed because redirected positions now name the creation body. If
      // support 1 lay on body A and support 2 on the creation body, both copied, the second round
      // would otherwise match position 1 as well and look up its domain in the wrong duplicator.
      if (replaced[static_cast<size_t>(j)] || GetSupportBody(j) != body) continue;
      replaced[static_cast<size_t>(j)] = true;
      _bodies[j] = _creationBody;
      // A position without a domain has only its body redirected.
      if (j > count || !_domains[j]) continue;
      KRODomain* image = copy->GetDuplicateDomain(_domains[j]);
      if (!image) image = CopyDomainOverCopies(*copy, _domains[j]);
      if (!image) KRO_RIB_RAISE(KRORibBadTopology);
      _domains[j] = image;
    }
    // The duplicators are kept because FindSupportImage asks them later for the copies of single
    // cells.
    _copies.push_back(std::move(copy));
  }
  // Freezing waits until the loop has added the domains of every copied body.
  if (_copyHolder) _copyHolder->Freeze();
}

// A domain of the body that the body does not hold (a wire or skin made
// elsewhere over its cells): a domain of the same kind over the copies of
// its cells, used as the cells are, held by the macro tool's body of the
// copies; null when a cell has no copy. The same domain given for several
// supports has one copy.
KRODomain* KROTopRibMacroTool::CopyDomainOverCopies(const KROSmartBodyDuplicator& copy, KRODomain* domain) {
  // A domain already rebuilt for another support is reused, so supports that shared a domain still
  // share one afterwards.
  for (const std::pair<const KRODomain*, KRODomain*>& done : _domainCopies)
    if (done.first == domain) return done.second;
  std::vector<std::pair<KROCell*, int16_t>> uses;
  for (int32_t u = 1; u <= domain->GetNbCellUses(); ++u) {
    int16_t o = 1;
    KROCell* cell = domain->GetCell(u, &o);
    KROCell* image = copy.GetDuplicateCell(cell);
    // The uses are collected before the new domain is created, so a cell without a copy leaves no
    // half-filled domain behind.
    if (!image) return nullptr;
    uses.emplace_back(image, o);
  }
  KRODomain* image =
      _creationBody->CreateDomain(domain->GetLowDimension(), domain->GetHighDimension(), domain->GetLocation());
  for (const std::pair<KROCell*, int16_t>& use : uses) image->AddCell(use.first, use.second);
  if (!_copyHolder) _copyHolder = _creationBody->GetFactory()->CreateBody();
  _copyHolder->AddDomain(image);
  _domainCopies.emplace_back(domain, image);
  return image;
}

// The duplicators are asked first, then the domains rebuilt over copied cells, which no duplicator
// knows. Null means that the object is null or has no copy.
KROGeometry* KROTopRibMacroTool::FindSupportImage(const KROGeometry* object) const {
  if (!object) return nullptr;
  for (const std::unique_ptr<KROSmartBodyDuplicator>& copy : _copies)
    if (KROGeometry* image = copy->GetDuplicate(object)) return image;
  for (const std::pair<const KRODomain*, KRODomain*>& done : _domainCopies)
    if (done.first == object) return done.second;
  return nullptr;
}

KROTopRibMacroTool::~KROTopRibMacroTool() {
  try {
    // Nuplets still held by managers of initial solutions are deleted below:
    // the managers drop them first.
    std::vector<KRORibMultiInitManager*> managers;
    // The swap empties the member first, so a manager that calls UnwatchInits meanwhile does not
    // disturb this loop.
    managers.swap(_initManagers);
    for (KRORibMultiInitManager* m : managers) m->ForgetMacroTool(this, _linked);
    for (int i = 1; i <= _special.Size(); ++i) {
      if (!_special[i]) continue;
      _special[i]->ClearOutputs();
      delete _special[i];
    }
    // Linked nuplets are deleted before the tools. Each slot is cleared and the nuplet told to
    // forget its tool before it goes.
    for (int i = 1; i <= _linked.Size(); ++i) {
      KROTopRibNuplet* n = _linked[i];
      if (!n) continue;
      _linked[i] = nullptr;
      n->ForgetTool();
      delete n;
    }
    for (int i = 1; i <= _tools.Size(); ++i) delete _tools[i];
    ClearExitContact(0);
    // The copies stay in the creation body.
    if (_copyHolder)
      if (KROGeoFactory* f = _copyHolder->GetFactory())
        if (f->IsValidObject(_copyHolder)) f->Remove(_copyHolder, 0);
    for (int i = 1; i <= _complFaces.Size(); ++i) {
      KROComplFace* c = _complFaces[i];
      _complFaces[i] = nullptr;
      // This gives back the reference taken in CreateComplFace. Faces adopted by an operator have
      // left this list and are not touched here.
      if (c && c->GetRefCount() > 0) c->Release();
      delete c;
    }
  } catch (const KROErrorThrow& e) {
    // The error is cloned and reported because an exception that leaves a destructor ends the
    // program.
    KROReportMisuse(e.Get()->CloneSelf());
  }
}

int KROTopRibMacroTool::GetSupportType(int32_t) { return 1; }

// For three supports the answers are 1, 2 and -1. A single support is both first and last and gets
// 1, as the first test wins.
int16_t KROTopRibMacroTool::GetSideToKeep(int32_t index) {
  if (index == 1) return 1;
  if (index == _bodies.Size()) return -1;
  return 2;
}

bool KROTopRibMacroTool::IsStoppedByFreeEdge(int32_t) { return false; }

int KROTopRibMacroTool::GetCellType(KROCell*) { return 0; }

KROBody* KROTopRibMacroTool::GetSupportBody(int32_t index) const {
  return index >= 1 && index <= _bodies.Size() ? _bodies[index] : nullptr;
}

KRODomain* KROTopRibMacroTool::GetSupportDomain(int32_t index) const {
  return index >= 1 && index <= _domains.Size() ? _domains[index] : nullptr;
}

KROBody* KROTopRibMacroTool::GetCreationBody() const {
  if (!_creationBody) ThrowInternalError();
  return _creationBody;
}

void KROTopRibMacroTool::SetAdditionalDomain(int32_t index, KRODomain* domain) {
  // The index is checked against the number of bodies because the list is given its size only on
  // the first call, just below.
  if (index < 1 || index > std::max(_additionalDomains.Size(), _bodies.Size())) KRO_RIB_RAISE(kBadIndex);
  // A removed domain, or one of another factory, is refused.
  if (domain) {
    KROBody* owner = _creationBody ? _creationBody : GetSupportBody(index);
    if (!KRORibIsLive(domain, owner ? owner->GetFactory() : domain->GetFactory())) KRO_RIB_RAISE(KRORibBadTopology);
  }
  if (_additionalDomains.Size() == 0) _additionalDomains.Size(_bodies.Size());
  _additionalDomains[index] = GetSupportImage(domain);
}

KRODomain* KROTopRibMacroTool::GetAdditionalDomain(int32_t index) const {
  return index >= 1 && index <= _additionalDomains.Size() ? _additionalDomains[index] : nullptr;
}

// Propagation is on unless UnsetPropag has listed the index.
bool KROTopRibMacroTool::HasToPropag(int32_t index) const { return _notPropagated.Locate(index) == 0; }

void KROTopRibMacroTool::UnsetPropag(int32_t index) { _notPropagated.Append(index); }

int KROTopRibMacroTool::GetSuppPropagType(int32_t index) const {
  // Until a type has been set, every index answers 2, and the range is not checked.
  if (_propagTypes.Size() == 0) return 2;
  if (index < 1 || index > _nbSupports) KRO_RIB_RAISE(kBadIndex);
  return _propagTypes[index];
}

void KROTopRibMacroTool::SetSuppPropagType(int32_t index, int type) {
  if (index < 1 || index > _nbSupports) KRO_RIB_RAISE(kBadIndex);
  // The first call fills the list with the default, so the other supports keep their answer: with
  // three supports, setting index 2 to 1 gives 2, 1, 2.
  if (_propagTypes.Size() == 0)
    for (int i = 0; i < _nbSupports; ++i) _propagTypes.Append(2);
  _propagTypes[index] = type;
}

void KROTopRibMacroTool::SetDefaultTypeSol(int type) {
  // Exactly one of the four bits must be given; a combination such as 3 is refused.
  if (type != 1 && type != 2 && type != 4 && type != 8) KRO_RIB_RAISE(kBadTypeSol);
  _defaultSolType = type;
}

// The returned link counts from 1 and stays valid while other nuplets come and go, since unlinking
// empties a slot without removing it. A nuplet still linked at the end is deleted by the
// destructor.
int32_t KROTopRibMacroTool::LinkNuplet(KROTopRibNuplet* nuplet) {
  _linked.Append(nuplet);
  return _linked.Size();
}

void KROTopRibMacroTool::WatchInits(KRORibMultiInitManager* manager) {
  if (manager && std::find(_initManagers.begin(), _initManagers.end(), manager) == _initManagers.end())
    _initManagers.push_back(manager);
}

// A manager must be taken off before it is destroyed, because the destructor here calls each
// manager still listed.
void KROTopRibMacroTool::UnwatchInits(KRORibMultiInitManager* manager) {
  _initManagers.erase(std::remove(_initManagers.begin(), _initManagers.end(), manager), _initManagers.end());
}

KROTopRibNuplet* KROTopRibMacroTool::UnLinkNuplet(int32_t link) {
  if (link < 1 || link > _linked.Size()) KRO_RIB_RAISE(kBadIndex);
  KROTopRibNuplet* n = _linked[link];
  // The emptied slot hands the nuplet over: the caller now has to delete it.
  _linked[link] = nullptr;
  return n;
}

int32_t KROTopRibMacroTool::GetNbSpecialNuplet() { return _special.Size(); }

void KROTopRibMacroTool::RemoveSpecialNuplet(int32_t first, int32_t last) {
  // Removal runs from the back so that the positions still to be removed do not shift.
  for (int i = last; i >= first; --i) {
    if (i < 1 || i > _special.Size()) continue;
    // The nuplet is taken off the list but not deleted, so someone else must hold it by then.
    _special.RemovePosition(i);
    for (int k = 3; k >= 1; --k) _specialValues.RemovePosition(3 * (i - 1) + k);
  }
}

KROTopRibNuplet* KROTopRibMacroTool::GetSpecialNuplet(int32_t index, int32_t values[3]) {
  if (index < 1 || index > _special.Size()) KRO_RIB_RAISE(kBadIndex);
  // Each nuplet has three consecutive values: those of nuplet 2 stand at positions 4 to 6.
  for (int k = 0; k < 3; ++k) values[k] = _specialValues[3 * (index - 1) + k + 1];
  return _special[index];
}

void KROTopRibMacroTool::SetSpecialNuplet(KROTopRibNuplet* nuplet, const int32_t values[3]) {
  // The nuplet now belongs to the macro tool, whose destructor deletes it unless it is removed
  // first.
  _special.Append(nuplet);
  for (int k = 0; k < 3; ++k) _specialValues.Append(values[k]);
}

int32_t KROTopRibMacroTool::SetExitNuplet(KROTopRibNuplet* nuplet, int32_t ribbonNumber, KROTopRib* ribbon) {
  // The three exit lists run in parallel and must grow and shrink together. They own nothing, as
  // the destructor deletes neither these nuplets nor the ribbons.
  _exitNuplets.Append(nuplet);
  _exitRibbonNumbers.Append(ribbonNumber);
  _exitRibbons.Append(ribbon);
  return _exitNuplets.Size();
}

void KROTopRibMacroTool::SwapExitNuplet(int32_t index, KROTopRibNuplet* nuplet) {
  if (index < 1 || index > _exitNuplets.Size()) KRO_RIB_RAISE(kBadIndex);
  _exitNuplets[index] = nuplet;
}

void KROTopRibMacroTool::SwapExitNuplet(KROTopRibNuplet* nuplet, int32_t ribbonNumber) {
  // Only the first exit recorded for the ribbon number is changed, and an unknown number is
  // ignored, whereas the overload by index raises.
  const int32_t index = _exitRibbonNumbers.Locate(ribbonNumber);
  if (index > 0) _exitNuplets[index] = nuplet;
}

KROTopRibNuplet* KROTopRibMacroTool::GetExitNuplet(int32_t index, KROTopRib** ribbon) const {
  if (index < 1 || index > _exitNuplets.Size()) KRO_RIB_RAISE(kBadIndex);
  if (ribbon) *ribbon = static_cast<KROTopRib*>(_exitRibbons[index]);
  return _exitNuplets[index];
}

int32_t KROTopRibMacroTool::GetNumRibOfExit(int32_t index) const {
  if (index < 1 || index > _exitRibbonNumbers.Size()) KRO_RIB_RAISE(kBadIndex);
  return _exitRibbonNumbers[index];
}

int32_t KROTopRibMacroTool::GetNumRibOfExit(const KROTopRib* ribbon) const {
  // An unknown or null ribbon gives 0 instead of an error.
  const int32_t index = ribbon ? _exitRibbons.Locate(const_cast<KROTopRib*>(ribbon)) : 0;
  return index > 0 ? _exitRibbonNumbers[index] : 0;
}

void KROTopRibMacroTool::ClearExitNupletsFromRibbon(int32_t ribbonNumber) {
  if (ribbonNumber < 1) return;
  // Going backwards keeps the positions still to be visited in place. The indices SetExitNuplet
  // returned for later exits move down, so they must not be kept across this call.
  for (int32_t i = _exitRibbonNumbers.Size(); i >= 1; --i) {
    if (_exitRibbonNumbers[i] != ribbonNumber) continue;
    _exitNuplets.RemovePosition(i);
    _exitRibbonNumbers.RemovePosition(i);
    _exitRibbons.RemovePosition(i);
  }
}

void KROTopRibMacroTool::ClearExitNuplet() {
  _exitNuplets.RemoveAll();
  _exitRibbonNumbers.RemoveAll();
  _exitRibbons.RemoveAll();
}

void KROTopRibMacroTool::CheckGivenCell(const KROCell* cell, bool mayBeNull) const {
  if (!cell) {
    if (mayBeNull) return;
    KRO_RIB_RAISE(KRORibBadTopology);
  }
  // Without a creation body the first support's factory decides; without either, the cell is
  // tested against its own factory.
  KROBody* owner = _creationBody ? _creationBody : GetSupportBody(1);
  if (!KRORibIsLive(cell, owner ? owner->GetFactory() : cell->GetFactory())) KRO_RIB_RAISE(KRORibBadTopology);
}

// The array needs one contact per support and must come from new[], because ClearExitContact
// deletes it with delete[]. If a cell is refused, the array still belongs to the caller. A null
// array is recorded as it is.
void KROTopRibMacroTool::SetExitContact(KROSupContact* contacts) {
  // Removed cells are refused before the array is taken.
  for (int32_t i = 0; contacts && i < _nbSupports; ++i) {
    const KROSupContact& c = contacts[i];
    const KROCell* cells[4] = {c.GetEndVertex(), c.GetLinkCell(), c.GetTrackCell(), c.GetBaseCell()};
    for (const KROCell* cell : cells) CheckGivenCell(cell, true);
  }
  // Cells of a copied support body stand for their copies.
  for (int32_t i = 0; contacts && HasSupportCopies() && i < _nbSupports; ++i) {
    KROSupContact& c = contacts[i];
    // The contacts are rewritten in the caller's own array, so a caller that still looks at it
    // sees the copies.
    c = KROSupContact(GetSupportImage(c.GetEndVertex()), GetSupportImage(c.GetLinkCell()),
                      GetSupportImage(c.GetTrackCell()), GetSupportImage(c.GetBaseCell()), c.GetContactType());
  }
  _exitContacts.Append(contacts);
}

KROSupContact* KROTopRibMacroTool::GetExitContact(int32_t index) const {
  if (index < 1 || index > _exitContacts.Size()) KRO_RIB_RAISE(kBadIndex);
  return static_cast<KROSupContact*>(_exitContacts[index]);
}

void KROTopRibMacroTool::ClearExitContact(int32_t index) {
  if (index == 0) {
    for (int i = 1; i <= _exitContacts.Size(); ++i) delete[] static_cast<KROSupContact*>(_exitContacts[i]);
    _exitContacts.RemoveAll();
    return;
  }
  // An index out of range is ignored. After a removal the later contacts move down by one.
  if (index < 1 || index > _exitContacts.Size()) return;
  delete[] static_cast<KROSupContact*>(_exitContacts[index]);
  _exitContacts.RemovePosition(index);
}

void KROTopRibMacroTool::ReleaseExitContact(int32_t index) {
  // This drops the entries as ClearExitContact does, with 0 for the whole list, but does not
  // delete the arrays, which then belong to the caller.
  if (index == 0)
    _exitContacts.RemoveAll();
  else if (index >= 1 && index <= _exitContacts.Size())
    _exitContacts.RemovePosition(index);
}

// The tool is owned from here on and deleted in the destructor.
void KROTopRibMacroTool::AddTool(KROTopRibTool* tool) { _tools.Append(tool); }

bool KROTopRibMacroTool::IsInGoodDomain(int32_t index, KROCell* cell) {
  if (!cell) return true;
  // The domains alone decide: without a previous cell no parting question
  // is asked.
  bool inDomain = false;
  return IsInGoodDomain(index, cell, nullptr, nullptr, inDomain);
}

// ------------------------------------------------------------ splitting edges

const KROTopRibMacroTool::SplittingFace* KROTopRibMacroTool::FindSplitting(KROFace* face) const {
  // Faces are recorded as their copies, so the face asked about must be translated before the
  // comparison.
  face = GetSupportImage(face);
  for (const SplittingFace& f : _splitting)
    if (f.face == face) return &f;
  return nullptr;
}

void KROTopRibMacroTool::AddSplittingEdge(KROFace* face, KROEdge* edge, int16_t orientation, const int* flag) {
  CheckGivenCell(face, false);
  CheckGivenCell(edge, false);
  face = GetSupportImage(face);
  edge = GetSupportImage(edge);
  SplittingFace* recorded = nullptr;
  for (SplittingFace& f : _splitting)
    if (f.face == face) recorded = &f;
  if (!recorded) {
    _splitting.push_back(SplittingFace{face, {}});
    recorded = &_splitting.back();
  }
  // An edge already recorded for the face keeps its first orientation and flag; the new ones are
  // dropped.
  for (const SplittingEdge& e : recorded->edges)
    if (e.edge == edge) return;
  recorded->edges.push_back(SplittingEdge{edge, orientation, flag ? *flag : 0});
}

void KROTopRibMacroTool::GetPartingCuttingEdges(KROFace* face, KROListPtrKROCell& edges) const {
  // Without a parting element the list is left as it was.
  if (_parting) _parting->GetCuttingEdges(GetSupportImage(face), edges, nullptr, nullptr);
}

int32_t KROTopRibMacroTool::GetNbCuttingEdges(KROFace* face) const {
  const SplittingFace* recorded = FindSplitting(face);
  KROListPtrKROCell parting;
  GetPartingCuttingEdges(face, parting);
  // This is the upper bound for GetCuttingEdge, which numbers the recorded edges first and the
  // parting element's after them.
  return (recorded ? static_cast<int32_t>(recorded->edges.size()) : 0) + parting.Size();
}

KROEdge* KROTopRibMacroTool::GetCuttingEdge(KROFace* face, int32_t index, int16_t* orientation, int* flag) const {
  // The outputs are set first because edges of the parting element carry no recorded orientation
  // or flag, and neither does an index out of range.
  if (orientation) *orientation = 2;
  if (flag) *flag = 0;
  const SplittingFace* recorded = FindSplitting(face);
  const int32_t own = recorded ? static_cast<int32_t>(recorded->edges.size()) : 0;
  if (index < 1) return nullptr;
  if (index > own) {
    KROListPtrKROCell parting;
    GetPartingCuttingEdges(face, parting);
    // With two recorded edges, index 4 reads the parting element's second edge.
    return index - own <= parting.Size() ? dynamic_cast<KROEdge*>(parting[index - own]) : nullptr;
  }
  const SplittingEdge& e = recorded->edges[static_cast<size_t>(index - 1)];
  if (orientation) *orientation = e.orientation;
  if (flag) *flag = e.flag;
  return e.edge;
}

bool KROTopRibMacroTool::IsACuttingEdge(KROFace* face, KROEdge* edge, int16_t* orientation) const {
  const SplittingFace* recorded = FindSplitting(face);
  edge = GetSupportImage(edge);
  // The parting element is asked only for a face without recorded edges, and its edges answer with
  // orientation 2. When the result is false, the caller's orientation is left unchanged.
  if (!recorded) {
    KROListPtrKROCell parting;
    GetPartingCuttingEdges(face, parting);
    if (!edge || parting.Locate(edge) == 0) return false;
    if (orientation) *orientation = 2;
    return true;
  }
  for (const SplittingEdge& e : recorded->edges)
    if (e.edge == edge) {
      if (orientation) *orientation = e.orientation;
      return true;
    }
  return false;
}

KROTopRibMacroTool::SplittingEdges KROTopRibMacroTool::ReleaseSplittingEdge() {
  SplittingEdges released;
  // The swap hands the records over and leaves this macro tool with none. SetSplittingEdge can
  // take them back.
  released.swap(_splitting);
  return released;
}

void KROTopRibMacroTool::SetSplittingEdge(bool copy, SplittingEdges& given) {
  // Every cell is checked before anything is taken or replaced.
  for (const SplittingFace& f : given) {
    CheckGivenCell(f.face, false);
    for (const SplittingEdge& e : f.edges) CheckGivenCell(e.edge, false);
  }
  // The new records are completed in a local list and swapped in at the end, replacing the earlier
  // ones. Unless a copy is asked for, the caller's list is emptied.
  SplittingEdges taken;
  if (copy)
    taken = given;
  else
    taken.swap(given);
  for (SplittingFace& f : taken) {
    f.face = GetSupportImage(f.face);
    for (SplittingEdge& e : f.edges) e.edge = GetSupportImage(e.edge);
  }
  _splitting.swap(taken);
}

// ---------------------------------------------------------------- parting element

void KROTopRibMacroTool::SetPartingElement(KROParting* parting, int sideMask, int option) {
  _parting = parting;
  // The mask tells IsInGoodDomain which parting faces to admit. With 0 that method leaves the
  // parting element out and goes by the domains.
  _partingMask = sideMask;
  _partingOption = option;
  if (sideMask != 0 && option == 0) KRO_RIB_RAISE(KRORibBadTopology);
}

bool KROTopRibMacroTool::IsCuttingEdge(KROEdge* edge, KROCell*& cell, int16_t* orientation) {
  cell = nullptr;
  return _parting && _parting->IsCuttingEdge(GetSupportImage(edge), cell, orientation) != 0;
}

KROFace* KROTopRibMacroTool::GetOutFace(KROFace* face, KROEdge* edge, KRODomain*& shell) {
  shell = nullptr;
  return _parting ? _parting->GetOutPartingFace(GetSupportImage(face), GetSupportImage(edge), shell) : nullptr;
}

void KROTopRibMacroTool::GetSupportCandidatesOfInitialShell(KROCell* cell, KROFace* face, KROListPtrKROCell& edges,
                                                            KROListPtrKROCell& faces) {
  // Nothing is added to either list unless the face is a parting face.
  if (_parting && face && cell && _parting->IsPartingFace(GetSupportImage(face)))
    _parting->GetSupportCandidatesOfInitialShell(GetSupportImage(cell), edges, faces);
}

bool KROTopRibMacroTool::IsInGoodDomain(int32_t index, KROCell* candidate, KROCell* previous, KROCell* contact,
                                        bool& inDomain) {
  // The return value tells whether the candidate may be used, while inDomain tells whether it
  // stays within the same domain or parting shell. The parting element is asked first, then the
  // support's domain, then the additional one.
  inDomain = false;
  candidate = GetSupportImage(candidate);
  previous = GetSupportImage(previous);
  contact = GetSupportImage(contact);
  KROFace* x = dynamic_cast<KROFace*>(candidate);
  KROFace* p = dynamic_cast<KROFace*>(previous);
  // The parting rules need two faces; a null previous cell goes straight to the domains.
  if (_parting && _partingMask != 0 && x && p) {
    int cx = 0, cp = 0;
    const bool xParting = _parting->IsPartingFace(x, &cx) != 0;
    const bool pParting = _parting->IsPartingFace(p, &cp) != 0;
    if (xParting) {
      // With mask 1, a face of value 2 is refused because it shares no bit, and one of value 5 is
      // refused because bit 4 is set.
      if ((cx & _partingMask) == 0 || (cx & 4) != 0) return false;
      // Stepping from an ordinary face onto an admitted parting face is allowed, but inDomain
      // stays false.
      if (!pParting) return true;
      // Between two parting faces, the values must share a bit and both faces must lie in the same
      // parting shell.
      if ((cx & cp) == 0) return false;
      if (_parting->GetPartingShell(x) != _parting->GetPartingShell(p)) return false;
      inDomain = true;
      // The cell the contact lies on decides: none, or a face, admits.
      KROCell* on = nullptr;
      if (contact && contact->GetDimension() == 0) {
        // For a vertex, the operator looks up the cell it lies on; for an edge, the parting
        // element names that cell.
        KROTopologicalOperator op(GetCreationBody()->GetFactory(), nullptr, GetCreationBody());
        on = op.GetCellSupport(contact);
      } else if (KROEdge* edge = dynamic_cast<KROEdge*>(contact)) {
        _parting->IsCuttingEdge(edge, on);
      }
      return !on || on->GetDimension() >= 2;
    }
    // Leaving a parting face for an ordinary one is allowed without asking the domains, again with
    // inDomain false.
    if (pParting) return true;
  }
  KRODomain* domain = GetSupportDomain(index);
  if (domain && candidate && domain->Owns(candidate)) {
    inDomain = true;
    return true;
  }
  if (KRODomain* additional = GetAdditionalDomain(index)) {
    if (!candidate || !additional->Owns(candidate)) return false;
    // The candidate is admitted by the additional domain either way, but it counts as inside only
    // if the previous cell was there too. The first step across therefore reports false.
    inDomain = previous && additional->Owns(previous);
    return true;
  }
  // With no domain at all nothing restricts the candidate; with a domain that does not hold it, it
  // is refused.
  return !domain;
}

int KROTopRibMacroTool::CalculateGoodOrientation(int32_t index, KROTopRibNuplet* nuplet, KROCell* current,
                                                 KROCell* candidate, KROCell* contact, bool skipParting) {
  current = GetSupportImage(current);
  candidate = GetSupportImage(candidate);
  contact = GetSupportImage(contact);
  KROFace* a = dynamic_cast<KROFace*>(current);
  KROFace* x = dynamic_cast<KROFace*>(candidate);
  if (!skipParting && _parting && a && x) {
    int cx = 0, ca = 0;
    const bool xParting = _parting->IsPartingFace(x, &cx) != 0;
    const bool aParting = _parting->IsPartingFace(a, &ca) != 0;
    if (xParting || aParting) {
      // Bit 2 on either parting face selects side 2; otherwise side 1 is used.
      const int side = (xParting && (cx & 2)) || (aParting && (ca & 2)) ? 2 : 1;
      const int16_t relative = _parting->GetRelativeOrientation(side);
      // A switched support answers from the face it left.
      KROTopRibSupport* support = nuplet ? nuplet->GetSupp(index) : nullptr;
      KROFace* left = support ? support->GetOldSuppCell() : nullptr;
      // The face the support left takes the place of the current one, and its shell and
      // orientation enter the product.
      KROFace* from = left ? left : a;
      KRODomain* fromShell = KROTopTools::GetShell(GetCreationBody(), from);
      KRODomain* xShell = KROTopTools::GetShell(GetCreationBody(), x);
      if (!fromShell || !xShell) KRO_RIB_RAISE(KRORibBadTopology);
      int16_t oa = 2, ox = 2;
      if (!fromShell->Owns(from, &oa) || !xShell->Owns(x, &ox)) KRO_RIB_RAISE(KRORibBadTopology);
      // The result is the product of the two orientations in their shells and the relative one:
      // -1, 1 and -1 give 1.
      return oa * relative * ox;
    }
  }
  // A contact is required only from here on, as the parting case above returns without one.
  if (!contact) KRO_RIB_RAISE(KRORibBadTopology);
  if (contact->GetDimension() == 0) {
    KROBody* body = GetSupportBody(index);
    KRODomain* domain = GetSupportDomain(index);
    // At a vertex there is no common edge to compare along, so the domain decides: a current cell
    // held as -1 and a candidate held as 1 give -1. A current cell that is not found counts as 1.
    const int16_t sense = OrientationIn(current, body, domain, 1);
    return GoodOrientation(candidate, body, domain, sense);
  }
  KROEdge* edge = dynamic_cast<KROEdge*>(contact);
  // Along an edge both cells must be faces, since the orientation is worked out from how the two
  // meet there.
  if (!edge || !a || !x) KRO_RIB_RAISE(KRORibBadTopology);
  return KROTopTools::GetGoodOrientation(a, x, edge);
}

// ---------------------------------------------------------------- complementary faces

void KROTopRibMacroTool::SetRibTopOp(KRORibTopOp* op) {
  _ribTopOp = op;
  // With a null operator, the calls below go back to this object's own list of complementary
  // faces.
  if (!op) return;
  for (int32_t i = 1; i <= _complFaces.Size(); ++i)
    if (_complFaces[i]) op->AdoptComplFace(_complFaces[i]);
  // The list is emptied because the operator has adopted the faces; left here, they would be
  // released and deleted again by the destructor.
  _complFaces.RemoveAll();
}

void KROTopRibMacroTool::SetRibTopOpFromOtherMacroTool(const KROTopRibMacroTool* other) {
  if (!other || !other->_ribTopOp) KRO_RIB_RAISE(KRORibBadTopology);
  SetRibTopOp(other->_ribTopOp);
}

int32_t KROTopRibMacroTool::LocateComplFace(const KROComplFace* complement) const {
  // As long as an operator is set, it answers for the complementary faces, so an index must be
  // used with the same holder that gave it.
  if (_ribTopOp) return _ribTopOp->LocateComplFace(complement);
  return complement ? _complFaces.Locate(complement) : 0;
}

int32_t KROTopRibMacroTool::LocateComplFace(const KROFace* face, const KRODomain* loop) const {
  if (_ribTopOp) return _ribTopOp->LocateComplFace(face, loop);
  for (int32_t i = 1; i <= _complFaces.Size(); ++i)
    if (_complFaces[i] && _complFaces[i]->GetInitialFace() == face && _complFaces[i]->GetInitialLoop() == loop)
      return i;
  // 0 means not found, as positions count from 1.
  return 0;
}

int32_t KROTopRibMacroTool::CreateComplFace(KROFace* face, KRODomain* loop) {
  if (_ribTopOp) return _ribTopOp->CreateComplFace(face, loop);
  // The loop must be a domain of low dimension 1 that belongs to this very face, which is also
  // what allows the cast to a loop below.
  if (!loop || loop->GetLowDimension() != 1 || loop->GetOwningCell() != face) KRO_RIB_RAISE(KRORibBadTopology);
  std::unique_ptr<KROComplFace> made(new KROComplFace(GetCreationBody(), face, static_cast<KROLoop*>(loop)));
  // The list's own reference is counted here and given back in the destructor. No search for an
  // earlier complement of the same face and loop is made, so callers that want to reuse one ask
  // LocateComplFace first.
  made->AddRef();
  _complFaces.Append(made.release());
  return _complFaces.Size();
}

KROComplFace* KROTopRibMacroTool::GetComplFace(int32_t index) const {
  if (_ribTopOp) return _ribTopOp->GetComplFace(index);
  if (index < 1 || index > _complFaces.Size()) KRO_RIB_RAISE(KRORibBadTopology);
  return _complFaces[index];
}

int32_t KROTopRibMacroTool::GetNumberOfComplFaces() const {
  return _ribTopOp ? _ribTopOp->GetNumberOfComplFaces() : _complFaces.Size();
}
