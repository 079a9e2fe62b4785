// Duplication of bodies with images, and the copy-on-write replacement of a
// face in a shell.
#include "KROSmartBodyDuplicator.h"

#include <algorithm>
#include <map>
#include <string>

#include "KROBrepInternal.h"
#include "KROCartesianPoint.h"
#include "KROCloneManager.h"
#include "KROEdgeCurve.h"
#include "KROGeoFactory.h"
#include "KROMacroPoint.h"
#include "KROPCurve.h"
#include "KROPLXAttribute.h"
#include "KROPLXJournalList.h"
#include "KROPointOnEdgeCurve.h"
#include "KROPointOnSurface.h"
#include "KROSurface.h"

using kro_kernel::BodyImpl;
using kro_kernel::CellCore;
using kro_kernel::CellUse;
using kro_kernel::DomainCore;
using kro_kernel::FactoryImpl;
using kro_kernel::ObjectNode;

struct KROSmartBodyDuplicator::Data {
  std::vector<BodyImpl*> sources;
  BodyImpl* target = nullptr;
  KROPLXJournalList* journal = nullptr;
  bool full = false;
  KROCloneManager* clones = nullptr;
  std::map<const ObjectNode*, ObjectNode*> images;  // cells and domains
  std::map<const KROGeometry*, KROGeometry*> copies;  // geometry (full duplication)
  std::map<int32_t, CellCore*> byTag;               // source cell tag -> image
  std::vector<std::pair<CellCore*, CellCore*>> copied;

  ~Data() { delete clones; }

  static KROGeometry* MapGeometry(void* context, KROGeometry* g) {
    Data* d = static_cast<Data*>(context);
    if (!d->full || !g) return g;
    return d->Copy(g);
  }

  // A copy of a piece of geometry: through the clone manager, or rebuilt
  // from its parts through the factory for the kinds the clone manager does
  // not copy (edge curves and points).
  KROGeometry* Copy(KROGeometry* g) {
    auto it = copies.find(g);
    if (it != copies.end()) return it->second;
    // A pcurve's copy goes on the copy of its surface: copy the surface first
    // (the clone manager would otherwise share the source surface).
    if (KROPCurve* pc = dynamic_cast<KROPCurve*>(g)) Copy(pc->GetSurface());
    KROGeometry* copy = nullptr;
    KRO_TRY { copy = clones->Clone(g); }
    KRO_CATCH(KROGeoObInError, e) {
      if (std::string(e->GetMsgId()) != "GeoObInNotCopyable") throw;
      e->Flush();
    }
    KRO_ENDTRY
    if (!copy) copy = Rebuild(g);
    copies[g] = copy;
    return copy;
  }

  KROGeometry* Rebuild(KROGeometry* g) {
    KROGeoFactory* f = Factory();
    if (KROEdgeCurve* ec = dynamic_cast<KROEdgeCurve*>(g)) {
      const int n = ec->GetNbCurves();
      std::vector<KROCurve*> members;
      std::vector<int16_t> orientations;
      for (int i = 1; i <= n; ++i) {
        members.push_back(dynamic_cast<KROCurve*>(Copy(ec->GetCurve(i))));
        orientations.push_back(ec->GetCurveOrientation(i));
      }
      const int32_t kind = ec->GetTypeCode();
      if (n >= 1 && kind == KROTypeEdgeCurveOneCurve) {
        KROEdgeCurve* copy = f->CreateEdgeCurve(members[0], orientations[0]);
        for (int i = 1; i < n; ++i) copy->AddCurve(members[static_cast<size_t>(i)], 0.0, orientations[static_cast<size_t>(i)]);
        return copy;
      }
      if (n >= 1 && kind == KROTypeEdgeCurveMerged)
        return f->CreateMergedCurve(n, members.data(), orientations.data(), 0.0);
      KRORaiseTopObIn("TopObInNotCopyable", "full duplication cannot copy this kind of edge curve");
    }
    KROPoint* point = dynamic_cast<KROPoint*>(g);
    if (!point) KRORaiseTopObIn("TopObInNotCopyable", "full duplication cannot copy this geometry");
    KROPoint* copy = nullptr;
    if (KROPointOnEdgeCurve* poec = dynamic_cast<KROPointOnEdgeCurve*>(point)) {
      KROEdgeCurve* ec = poec->GetEdgeCurve();
      KROCrvParam t;
      poec->GetParamOnCurve(ec, t);
      KROEdgeCurve* image = dynamic_cast<KROEdgeCurve*>(Copy(ec));
      copy = f->CreatePointOnEdgeCurve(image, KROCrvParam(t.GetParam(), image), image);
    } else if (dynamic_cast<KROMacroPoint*>(point)) {
      copy = f->CreateMacroPoint();
    } else if (KROPointOnCurve* pc = dynamic_cast<KROPointOnCurve*>(point)) {
      KROCurve* image = dynamic_cast<KROCurve*>(Copy(pc->GetCurve()));
      copy = f->CreatePointOnCurve(image, KROCrvParam(pc->GetCrvParam().GetParam(), image));
    } else if (KROPointOnSurface* ps = dynamic_cast<KROPointOnSurface*>(point)) {
      KROSurface* image = dynamic_cast<KROSurface*>(Copy(ps->GetSurface()));
      KROSurParam uv = ps->GetSurParam();
      copy = f->CreatePointOnSurface(image, KROSurParam(uv.GetU(), uv.GetV(), image));
    } else {
      copy = f->CreateCartesianPoint(point->GetMathPoint());
    }
    for (int i = 1; i <= point->GetNbRepresentations(); ++i) {
      KROPoint* rep = dynamic_cast<KROPoint*>(Copy(point->GetRepresentation(i)));
      if (rep && !copy->HasRepresentation(rep)) copy->AttachPoint(rep);
    }
    return copy;
  }
  static const CellCore* OwnerImage(void* context, int32_t tag) {
    Data* d = static_cast<Data*>(context);
    auto it = d->byTag.find(tag);
    return it == d->byTag.end() ? nullptr : it->second;
  }

  FactoryImpl* Factory() const { return target->Factory(); }

  CellCore* CopyCell(CellCore* source) {
    auto it = images.find(source->Node());
    if (it != images.end()) return dynamic_cast<CellCore*>(it->second);
    CellCore* image = kro_kernel::NewCell(Factory(), source->Dim());
    images[source->Node()] = image->Node();
    byTag[source->Tag()] = image;
    copied.emplace_back(source, image);
    image->CopyFrom(*source, &MapGeometry, this);
    for (DomainCore* d : source->Domains()) image->AttachBoundingDomain(CopyDomain(d));
    return image;
  }

  DomainCore* CopyDomain(DomainCore* source) {
    auto it = images.find(source->Node());
    if (it != images.end()) return dynamic_cast<DomainCore*>(it->second);
    DomainCore* image = kro_kernel::NewDomain(Factory(), source->Low(), source->High(), source->Location());
    images[source->Node()] = image->Node();
    for (const CellUse& u : source->Uses()) {
      CellCore* c = CopyCell(u.cell);
      image->InsertUse(image->Uses().size(), c, u.orient, MapGeometry(this, u.geom), MapGeometry(this, u.p1),
                       MapGeometry(this, u.p2));
    }
    image->SetDone(source->IsDone() != 0);
    return image;
  }
};

KROSmartBodyDuplicator::KROSmartBodyDuplicator(KROBody* source, KROBody* target, KROPLXJournalList* journal)
    : _d(new Data) {
  if (target) _d->target = kro_kernel::CheckBody(nullptr, target, "the target body");
  if (source) AddInitialBody(source);
  _d->journal = journal;
}

KROSmartBodyDuplicator::~KROSmartBodyDuplicator() { delete _d; }

void KROSmartBodyDuplicator::AddInitialBody(KROBody* body) {
  BodyImpl* b = kro_kernel::CheckBody(_d->target ? _d->target->Factory() : nullptr, body, "the initial body");
  if (!_d->sources.empty() && _d->sources.front()->Factory() != b->Factory())
    KRORaiseTopObIn("TopObInForeign", "the initial bodies belong to different factories");
  if (std::find(_d->sources.begin(), _d->sources.end(), b) == _d->sources.end()) _d->sources.push_back(b);
}

void KROSmartBodyDuplicator::SetFullDuplication(int full) { _d->full = full != 0; }

void KROSmartBodyDuplicator::Run() {
  if (_d->sources.empty()) KRORaiseTopObIn("TopObInNoSource", "the duplicator has no initial body");
  if (!_d->target) {
    KROBody* body = _d->sources.front()->Factory()->CreateBody();
    _d->target = kro_kernel::CoreOf(body);
  }
  if (_d->target->Removed()) KRORaiseTopObIn("TopObInRemoved", "the target body was removed from its factory");
  if (_d->target->GetFreezeMode() == KROBodyFreezeOn) KRORaiseTopObIn("TopObInFrozen", "the target body is frozen");
  if (_d->full && !_d->clones) _d->clones = new KROCloneManager(_d->target->Factory());
  const size_t firstNew = _d->copied.size();
  for (BodyImpl* source : _d->sources) {
    if (source->Removed()) KRORaiseTopObIn("TopObInRemoved", "an initial body was removed from its factory");
    const std::vector<DomainCore*> domains = source->Domains();
    for (DomainCore* d : domains) {
      DomainCore* image = _d->CopyDomain(d);
      const std::vector<DomainCore*>& held = _d->target->Domains();
      if (std::find(held.begin(), held.end(), image) == held.end()) _d->target->AttachDomain(image);
    }
  }
  for (size_t i = firstNew; i < _d->copied.size(); ++i) {
    CellCore* source = _d->copied[i].first;
    CellCore* image = _d->copied[i].second;
    image->CopyPendingFrom(*source, &Data::MapGeometry, &Data::OwnerImage, _d);
    // Attribute objects follow their cells to the images (keyed values do not).
    KROFollowAttributeObjects(source->Cell(), image->Cell());
  }
  if (_d->journal)
    for (size_t i = firstNew; i < _d->copied.size(); ++i) {
      KROListPtrKROGeometry before, after;
      before.Append(_d->copied[i].first->Cell());
      after.Append(_d->copied[i].second->Cell());
      _d->journal->Report(23, before, after, nullptr);
    }
}

KROBody* KROSmartBodyDuplicator::GetResult() const { return _d->target; }

KROGeometry* KROSmartBodyDuplicator::GetDuplicate(const KROGeometry* source) const {
  const ObjectNode* n = ObjectNode::Of(source);
  if (!n) return nullptr;
  auto it = _d->images.find(n);
  if (it != _d->images.end()) return it->second->AsGeometry();
  auto c = _d->copies.find(source);
  return c == _d->copies.end() ? nullptr : c->second;
}

KROCell* KROSmartBodyDuplicator::GetDuplicateCell(const KROCell* source) const {
  return dynamic_cast<KROCell*>(GetDuplicate(source));
}

KRODomain* KROSmartBodyDuplicator::GetDuplicateDomain(const KRODomain* source) const {
  return dynamic_cast<KRODomain*>(GetDuplicate(source));
}

// ------------------------------------------------------------------ faces

namespace kro_kernel {

KROFace* CellCore::SmartDuplicationReplace(KROBody* body, KRODomain* shell, KROPLXJournalList* journal) {
  if (Removed()) KRORaiseTopObIn("TopObInRemoved", "the face was removed from its factory");
  BodyImpl* b = CheckBody(Factory(), body, "the body");
  DomainCore* s = shell ? CheckDomain(Factory(), shell, "the shell") : nullptr;
  KROFace* self = static_cast<KROFace*>(Cell());
  if (IsModifiable()) return self;
  // A frozen body holds the face: a new face in `body` with new loops over
  // the same edges takes its place.
  if (s) CheckModifiable(s);
  KROFace* image = b->CreateFace();
  CellCore* g = CoreOf(image);
  g->CopyFrom(*this, [](void*, KROGeometry* x) { return x; }, nullptr);
  for (DomainCore* d : _domains) {
    DomainCore* copy = NewDomain(Factory(), d->Low(), d->High(), d->Location());
    for (const CellUse& u : d->Uses()) copy->InsertUse(copy->Uses().size(), u.cell, u.orient, u.geom, u.p1, u.p2);
    copy->SetDone(d->IsDone() != 0);
    g->AttachBoundingDomain(copy);
  }
  KROFollowAttributeObjects(self, image);
  if (s)
    for (size_t i = 0; i < s->Uses().size(); ++i)
      if (s->Uses()[i].cell == this) s->ReplaceUseCell(i, g);
  if (journal) {
    KROListPtrKROGeometry before, after;
    before.Append(self);
    after.Append(image);
    journal->Report(23, before, after, nullptr);
  }
  return image;
}

}  // namespace kro_kernel
