// The creators of the dynamic fillet, chamfer, draft, shell and thickness,
// and of the reflect line: each binds as the others do.
//
// The fillet and chamfer run the fillet driver (KROMultiRibbonFillet), the
// draft the draft driver (KROMultiDraft). Both drivers change the body they
// are given in place; the dynamic operators give a new body, as the shell
// and the thickness do: the caller's body is copied whole (its geometry
// too) and the driver runs on the copy, which is the result. The copy's
// reports (each reportable cell of the caller's body changed into its
// image) and the driver's go into a journal of the run's own, which joins the operator's
// journal only once the run holds; a failure removes whatever the run made
// (factory transaction), so the caller's body, its journal and the factory
// stay as they were.
//
// The shell and the thickness run the thickness units' operators. The
// reflect line's newer creator is looked up by name in "BrepOps.dll", which
// exports none.
#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "KROBody.h"
#include "KROBlendParams.h"
#include "KRODomain.h"
#include "KRODynProfile.h"
#include "KRODynSolidBinding.h"
#include "KRODynSolidCreate.h"
#include "KROEdgeFilletRibbon.h"
#include "KROFace.h"
#include "KROFactoryTransaction.h"
#include "KROGeoFactory.h"
#include "KROMathDirection.h"
#include "KROMathVector.h"
#include "KROMultiDraft.h"
#include "KROMultiRibbonFillet.h"
#include "KROPLXJournalItem.h"
#include "KROPLXJournalList.h"
#include "KROPLXLogBook.h"
#include "KROPLXLogBookOper.h"
#include "KROPlane.h"
#include "KROShell.h"
#include "KROShellOperator.h"
#include "KROSmartBodyDuplicator.h"
#include "KROSurface.h"
#include "KROTopOpErrorCommon.h"
#include "KROThick.h"
#include "KROTopOpIntError.h"
#include "TopologicalOperatorsInputError.h"

namespace {

// What this path does not build: 14 "TopOpIntNotImplemented", before
// anything is made.
[[noreturn]] void RaiseNotBuilt(int line) {
  (new KROTopOpIntError(14, "TopOpIntNotImplemented", KRO_BREPOPS_CATALOG))->Throw(__FILE__, line, nullptr);
}

// Bad topology (0x20002: a null, removed or foreign cell or body, a
// missing list) and bad values (0x20001).
[[noreturn]] void RaiseBadTopology(int line) {
  (new TopologicalOperatorsInputError(0x20002))->Throw(__FILE__, line, nullptr);
}
[[noreturn]] void RaiseBadValue(int line) {
  (new TopologicalOperatorsInputError(0x20001))->Throw(__FILE__, line, nullptr);
}

// The operator's body: not null, not removed, of the operator's factory.
void CheckBody(KROGeoFactory* factory, KROBody* body) {
  if (!body || !factory->IsValidObject(body)) RaiseBadTopology(__LINE__);
}

// A cell of the operator's body.
void CheckCell(KROGeoFactory* factory, KROBody* body, const KROGeometry* cell) {
  if (!cell || !factory->IsValidObject(cell)) RaiseBadTopology(__LINE__);
  const KROCell* asCell = dynamic_cast<const KROCell*>(cell);
  if (!asCell || !body->HoldsCell(asCell)) RaiseBadTopology(__LINE__);
}

// A length or radius: finite and above the factory's resolution.
void CheckLength(KROGeoFactory* factory, double value) {
  if (!std::isfinite(value) || value <= factory->GetResolution()) RaiseBadValue(__LINE__);
}

// The copy in the run's journal: each reportable cell of the caller's body
// (one bounding at most one cell of it: its volumes, its faces, free
// borders) changed into its image. Cells inside a domain are not reported:
// the drivers change and drop them without report.
void ReportCopy(KROBody* body, const KROSmartBodyDuplicator& images, KROPLXJournalList* work) {
  KROListPtrKROCell cells;
  body->GetAllCells(cells, -1);
  for (int32_t i = 1; i <= cells.Size(); ++i) {
    if (cells[i]->GetNbBoundedCells(body) > 1) continue;
    KROCell* image = images.GetDuplicateCell(cells[i]);
    if (!image) continue;
    KROListPtrKROGeometry from, to;
    from.Append(cells[i]);
    to.Append(image);
    work->Report(KROPLXJournal::Modification, from, to);
  }
}

// Runs `drive` on a full copy of the body (answered as the result): the
// copy and the driver report into a journal of the run's own, which joins
// `journal` once the run holds. When `drive` raises, the journal of the run
// goes and the transaction removes the copy and whatever the driver made.
template <class Drive>
KROBody* RunOnCopy(KROGeoFactory* factory, KROBody* body, KROPLXJournalList* journal, Drive drive) {
  KROFactoryTransaction made(factory);
  auto work = std::make_unique<KROPLXJournalList>();
  KROBody* copy = factory->CreateBody();
  {
    std::unique_ptr<KROSmartBodyDuplicator> duplicator(copy->CreateSmartDuplicator(body, nullptr));
    duplicator->SetFullDuplication(1);
    duplicator->Run();
    ReportCopy(body, *duplicator, work.get());
    drive(copy, *duplicator, work.get());
  }
  kro_dyn_solid::RemoveScratchSince(factory, made.GetMark());
  made.Commit();
  if (journal) journal->InsertJournal(work.release());
  return copy;
}

template <class Cell>
Cell* ImageOf(const KROSmartBodyDuplicator& images, const Cell* cell) {
  return static_cast<Cell*>(images.GetDuplicateCell(cell));
}

// The requests of one edge record, one for each chain its edges run on (an
// edge on the chain of an earlier edge of the record joins that request):
// made by `make` on the chain's first edge.
template <class Request, class Make>
std::vector<Request*> RequestsOfEdges(const KROListPtrKROEdge& edges, const KROSmartBodyDuplicator& images,
                                      std::vector<std::unique_ptr<KROEdgeRibbon>>& owned, Make make) {
  std::vector<Request*> requests;
  for (int32_t i = 1; i <= edges.Size(); ++i) {
    KROEdge* edge = ImageOf(images, edges[i]);
    bool covered = false;
    for (Request* r : requests) covered = covered || r->GetMacroEdge().Locate(edge) != 0;
    if (covered) continue;
    std::unique_ptr<Request> request = make(edge);
    requests.push_back(request.get());
    owned.push_back(std::move(request));
  }
  return requests;
}

// The fillet over the fillet driver: each edge record is a constant fillet
// request on each chain its edges run on, the record's radii placed on
// their edges (a record's radii that differ along a chain, a ratio or a
// record marked variable make a variable request, the driver's variable
// fillet); a face-removing record is a tritangent request of its left,
// removed and right faces; the face/face fillets are not built.
class KRODynSolidFilletPLX : public KRODynFillet {
 public:
  KRODynSolidFilletPLX(KROGeoFactory* factory, KROBody* body, KROPLXJournalList* journal)
      : KRODynFillet(factory, journal), _body(body) {}
  void Append(KRODynRemoveFaceFilletRibbon* ribbon) override { _removeFace.push_back(ribbon); }
  void Append(KRODynEdgeFilletRibbon* ribbon) override { _edges.push_back(ribbon); }
  void Append(KRODynFaceFaceFilletRibbon* ribbon) override { _faceFace.push_back(ribbon); }
  void SetPrevisualizationOnly() override { _previsualization = true; }
  int Run() override {
    KROGeoFactory* factory = GetFactory();
    CheckBody(factory, _body);
    for (const KRODynRemoveFaceFilletRibbon* record : _removeFace)
      if (!record) RaiseBadTopology(__LINE__);
    for (const KRODynFaceFaceFilletRibbon* record : _faceFace)
      if (!record) RaiseBadTopology(__LINE__);
    if (!_faceFace.empty()) RaiseNotBuilt(__LINE__);
    for (const KRODynRemoveFaceFilletRibbon* record : _removeFace)
      for (const KROListPtrKROFace* set :
           {&record->GetRightSupport(), &record->GetLeftSupport(), &record->GetRemoveSupport()})
        for (int32_t i = 1; i <= set->Size(); ++i) CheckCell(factory, _body, (*set)[i]);
    if (_edges.empty() && _removeFace.empty()) RaiseBadTopology(__LINE__);
    for (const KRODynEdgeFilletRibbon* record : _edges) {
      if (!record || record->GetSupport().Size() == 0) RaiseBadTopology(__LINE__);
      if (record->GetSpecialEdges().Size() != 0) RaiseNotBuilt(__LINE__);
      for (int32_t i = 1; i <= record->GetSupport().Size(); ++i) CheckCell(factory, _body, record->GetSupport()[i]);
      const KROListPtrKRODynFilletRadius& radii = record->GetRadii();
      if (radii.Size() == 0) RaiseBadValue(__LINE__);
      for (int32_t i = 1; i <= radii.Size(); ++i) {
        if (!radii[i]) RaiseBadValue(__LINE__);
        CheckLength(factory, radii[i]->GetRadius());
        if (radii[i]->GetLocation()) CheckCell(factory, _body, radii[i]->GetLocation());
      }
    }
    KROBody* result = RunOnCopy(factory, _body, GetJournal(),
                                [&](KROBody* copy, const KROSmartBodyDuplicator& images, KROPLXJournalList* work) {
                                  std::vector<std::unique_ptr<KROEdgeRibbon>> requests;
                                  std::vector<std::unique_ptr<KROFilletRadius>> specs;
                                  KROMultiRibbonFillet driver(copy, copy, work);
                                  // A face-removing record: the tritangent fillet between its
                                  // left and right faces over the faces it removes, propagated
                                  // tangentially (the record names no propagation).
                                  for (const KRODynRemoveFaceFilletRibbon* record : _removeFace) {
                                    KROListPtrKROFace sets[3];
                                    const KROListPtrKROFace* given[3] = {&record->GetLeftSupport(),
                                                                         &record->GetRemoveSupport(),
                                                                         &record->GetRightSupport()};
                                    for (int k = 0; k < 3; ++k)
                                      for (int32_t i = 1; i <= given[k]->Size(); ++i)
                                        sets[k].Append(ImageOf(images, (*given[k])[i]));
                                    driver.AppendTritgFillet(copy, sets[0], sets[1], sets[2],
                                                             KROBody::KROPropagationTangent);
                                  }
                                  for (const KRODynEdgeFilletRibbon* record : _edges)
                                    for (KROEdgeFilletRibbon* request : Requests(*record, copy, images, requests, specs))
                                      driver.AppendEdgeFillet(request, nullptr);
                                  driver.Run(_previsualization);
                                });
    SetResult(result);
    if (KROPLXLogBook::JournalKey) SetLog(KROOperFillet);
    return 1;
  }

 private:
  // A record's requests on the copy, the radius specifications made here.
  std::vector<KROEdgeFilletRibbon*> Requests(const KRODynEdgeFilletRibbon& record, KROBody* copy,
                                             const KROSmartBodyDuplicator& images,
                                             std::vector<std::unique_ptr<KROEdgeRibbon>>& owned,
                                             std::vector<std::unique_ptr<KROFilletRadius>>& specs) const {
    const int32_t propagation = record.GetPropagationType();
    std::vector<KROEdgeFilletRibbon*> requests =
        RequestsOfEdges<KROEdgeFilletRibbon>(record.GetSupport(), images, owned, [&](KROEdge* edge) {
          auto request = std::make_unique<KROEdgeFilletRibbon>(copy, copy, propagation, nullptr);
          if (!request->AddEdge(edge)) RaiseBadTopology(__LINE__);
          return request;
        });
    std::vector<bool> placed(requests.size(), false);
    const KROListPtrKRODynFilletRadius& radii = record.GetRadii();
    for (int32_t i = 1; i <= radii.Size(); ++i) {
      const KRODynFilletRadius* radius = radii[i];
      KROCell* at = radius->GetLocation() ? ImageOf(images, radius->GetLocation())
                                          : static_cast<KROCell*>(ImageOf(images, record.GetSupport()[1]));
      const double ratio = radius->GetRatio(), direction = radius->GetDirection();
      specs.push_back(std::make_unique<KROFilletRadius>(radius->GetRadius(), at, radius->HasRatio() ? &ratio : nullptr,
                                                        radius->HasDirection() ? &direction : nullptr));
      bool accepted = false;
      for (size_t k = 0; k < requests.size() && !accepted; ++k)
        if (requests[k]->AddSpec(specs.back().get())) {
          accepted = placed[k] = true;
          if (radius->HasRatio()) requests[k]->SetVariable();
        }
      // A radius on none of the record's chains.
      if (!accepted) RaiseBadTopology(__LINE__);
    }
    // A chain that no radius was placed on takes the record's first radius
    // at its first edge.
    for (size_t k = 0; k < requests.size(); ++k) {
      if (!placed[k]) requests[k]->AddSpec(radii[1]->GetRadius(), requests[k]->GetInitialEdges()[1]);
      if (record.IsVariable()) requests[k]->SetVariable();
    }
    return requests;
  }

  KROBody* _body;
  std::vector<KRODynRemoveFaceFilletRibbon*> _removeFace;
  std::vector<KRODynEdgeFilletRibbon*> _edges;
  std::vector<KRODynFaceFaceFilletRibbon*> _faceFace;
  bool _previsualization = false;
};

// The chamfer over the fillet driver: each record is a chamfer request on
// each chain its edges run on, its first value (measured on the record's
// support faces, its reference faces, when it has them) then its second
// placed on the chain's first edge, of the record's type.
class KRODynSolidChamferPLX : public KRODynChamfer {
 public:
  KRODynSolidChamferPLX(KROGeoFactory* factory, KROBody* body, KROPLXJournalList* journal)
      : KRODynChamfer(factory, journal), _body(body) {}
  void Append(KRODynChamferRibbon* ribbon) override { _ribbons.push_back(ribbon); }
  void SetPrevisualizationOnly() override { _previsualization = true; }
  int Run() override {
    KROGeoFactory* factory = GetFactory();
    CheckBody(factory, _body);
    if (_ribbons.empty()) RaiseBadTopology(__LINE__);
    for (const KRODynChamferRibbon* record : _ribbons) {
      if (!record || record->GetEdge().Size() == 0) RaiseBadTopology(__LINE__);
      if (record->GetSpecialEdges().Size() != 0) RaiseNotBuilt(__LINE__);
      for (int32_t i = 1; i <= record->GetEdge().Size(); ++i) CheckCell(factory, _body, record->GetEdge()[i]);
      for (int32_t i = 1; i <= record->GetSupport().Size(); ++i) CheckCell(factory, _body, record->GetSupport()[i]);
      CheckLength(factory, record->GetLeftValue());
      CheckLength(factory, record->GetRightValue());
    }
    KROBody* result = RunOnCopy(
        factory, _body, GetJournal(), [&](KROBody* copy, const KROSmartBodyDuplicator& images, KROPLXJournalList* work) {
          std::vector<std::unique_ptr<KROEdgeRibbon>> requests;
          KROMultiRibbonFillet driver(copy, copy, work);
          for (const KRODynChamferRibbon* record : _ribbons) {
            KROListPtrKROFace references;
            for (int32_t i = 1; i <= record->GetSupport().Size(); ++i)
              references.Append(ImageOf(images, record->GetSupport()[i]));
            const int32_t propagation = record->GetPropagationType();
            for (KROChamferRibbon* request :
                 RequestsOfEdges<KROChamferRibbon>(record->GetEdge(), images, requests, [&](KROEdge* edge) {
                   auto r = std::make_unique<KROChamferRibbon>(record->GetLeftValue(), edge, copy, nullptr,
                                                               record->GetTypeChamfer(), propagation, nullptr);
                   r->AddSpec(record->GetRightValue(), edge);
                   if (references.Size()) r->SetRefElements(references);
                   return r;
                 }))
              driver.AppendChamfer(request, nullptr);
          }
          driver.Run(_previsualization);
        });
    SetResult(result);
    if (KROPLXLogBook::JournalKey) SetLog(KROOperChamfer);
    return 1;
  }

 private:
  KROBody* _body;
  std::vector<KRODynChamferRibbon*> _ribbons;
  bool _previsualization = false;
};

// The draft over the draft driver: each domain queues one draft about its
// pull direction for each angle its ribbons give (the faces of that angle,
// in the order first met; an angle record without angle takes its
// ribbon's common angle), in degrees as the driver takes them: a neutral
// domain hinged on its neutral element (a face of the body, or the faces
// of the body's shell given as its neutral shell), a reflect domain on the
// faces' reflect lines (keeping edges for its second kind). Domains that
// add or remove matter, neutral elements off the body (a surface, a plane,
// another body) and parting elements are not built.
class KRODynSolidDraftPLX : public KRODynDraft {
 public:
  KRODynSolidDraftPLX(KROGeoFactory* factory, KROBody* body, KRODynDraftType type, KROPLXJournalList* journal)
      : KRODynDraft(factory, journal), _body(body), _type(type) {}
  void Add(KRODynDraftDomain* domain) override { _domains.push_back(domain); }
  void Add(KROPlane* plane, int16_t, unsigned char) override { _elements.push_back(static_cast<KROGeometry*>(plane)); }
  void Add(KROSurface* surface, int16_t, unsigned char) override {
    _elements.push_back(static_cast<KROGeometry*>(surface));
  }
  void Add(KROBody* body, int16_t, unsigned char) override { _elements.push_back(static_cast<KROGeometry*>(body)); }
  int Run() override {
    KROGeoFactory* factory = GetFactory();
    CheckBody(factory, _body);
    if (!_elements.empty()) RaiseNotBuilt(__LINE__);
    if (_domains.empty()) RaiseBadTopology(__LINE__);
    std::vector<Draft> drafts;
    for (const KRODynDraftDomain* domain : _domains) Read(factory, domain, drafts);
    KROBody* result = RunOnCopy(factory, _body, GetJournal(),
                                [&](KROBody* copy, const KROSmartBodyDuplicator& images, KROPLXJournalList* work) {
                                  KROMultiDraft multi(copy, copy, work);
                                  for (const Draft& d : drafts) {
                                    std::vector<KROFace*> faces, neutralFaces;
                                    for (KROFace* face : d.faces) faces.push_back(ImageOf(images, face));
                                    for (KROFace* face : d.neutral) neutralFaces.push_back(ImageOf(images, face));
                                    const KROMultiDraft::KRONeutralData neutral{copy, &neutralFaces};
                                    multi.AppendMonoDraft(faces, d.pull, d.angle, d.type, nullptr,
                                                          d.neutral.empty() ? nullptr : &neutral);
                                  }
                                  multi.Run(1);
                                });
    SetResult(result);
    if (KROPLXLogBook::JournalKey) SetLog(KROOperDraft);
    return 1;
  }

 private:
  // One queued draft, on the caller's faces.
  struct Draft {
    std::vector<KROFace*> faces, neutral;
    KROMathVector pull;
    double angle;
    KRODraft::KRODraftType type;
  };

  // The drafts of a domain, its inputs checked.
  void Read(KROGeoFactory* factory, const KRODynDraftDomain* domain, std::vector<Draft>& drafts) const {
    if (!domain) RaiseBadTopology(__LINE__);
    KRODraft::KRODraftType type = KRODraft::Neutral;
    switch (domain->GetDomainType()) {
      case KRODynDraftDomainNeutral:
        type = KRODraft::Neutral;
        break;
      case KRODynDraftDomainReflect:
        type = KRODraft::Reflect;
        break;
      case KRODynDraftDomainReflectKeepEdge:
        type = KRODraft::ReflectKeepingEdges;
        break;
      default:
        RaiseNotBuilt(__LINE__);
    }
    KROMathDirection pulling;
    domain->GetPullingDirection(pulling);
    const KROMathVector pull(pulling);
    if (!std::isfinite(pull.Norm()) || pull.Norm() < 0.5) RaiseBadValue(__LINE__);
    std::vector<KROFace*> neutral;
    if (type == KRODraft::Neutral) {
      neutral = NeutralFaces(factory, domain);
      if (neutral.empty()) RaiseBadTopology(__LINE__);
    }
    const KROListPtrKRODynDraftRibbon& ribbons = domain->GetRibbons();
    if (ribbons.Size() == 0) RaiseBadTopology(__LINE__);
    std::map<double, size_t> byAngle;  // an angle's draft in `drafts`
    const size_t first = drafts.size();
    for (int32_t r = 1; r <= ribbons.Size(); ++r) {
      const KRODynDraftRibbon* ribbon = ribbons[r];
      if (!ribbon || ribbon->GetAngles().Size() == 0) RaiseBadTopology(__LINE__);
      for (int32_t a = 1; a <= ribbon->GetAngles().Size(); ++a) {
        const KRODynDraftAngle* record = ribbon->GetAngles()[a];
        if (!record || record->GetFaces().Size() == 0) RaiseBadTopology(__LINE__);
        double angle = 0.0;
        if (record->TestAngle())
          angle = record->GetAngle();
        else if (ribbon->TestConstantAngle())
          angle = ribbon->GetConstantAngle();
        else
          RaiseBadValue(__LINE__);
        if (!std::isfinite(angle)) RaiseBadValue(__LINE__);
        auto found = byAngle.find(angle);
        if (found == byAngle.end()) {
          found = byAngle.emplace(angle, drafts.size()).first;
          drafts.push_back({{}, neutral, pull, angle, type});
        }
        Draft& draft = drafts[found->second];
        for (int32_t i = 1; i <= record->GetFaces().Size(); ++i) {
          KROFace* face = record->GetFaces()[i];
          CheckCell(factory, _body, face);
          bool again = false;
          for (size_t k = first; k < drafts.size(); ++k)
            for (KROFace* f : drafts[k].faces) again = again || f == face;
          if (!again) draft.faces.push_back(face);
        }
      }
    }
  }

  // The neutral faces of a neutral domain, on the caller's body; a neutral
  // element off the body is not built.
  std::vector<KROFace*> NeutralFaces(KROGeoFactory* factory, const KRODynDraftDomain* domain) const {
    std::vector<KROFace*> faces;
    KROSurface* surface = nullptr;
    domain->GetNeutralSurface(surface);
    KROBody* body = nullptr;
    KROShell* shell = nullptr;
    domain->GetNeutralBody(body, shell);
    if (surface || (body && body != _body)) RaiseNotBuilt(__LINE__);
    if (const KROGeometry* element = domain->GetNeutral()) {
      if (!factory->IsValidObject(element)) RaiseBadTopology(__LINE__);
      const KROFace* face = dynamic_cast<const KROFace*>(element);
      if (!face) RaiseNotBuilt(__LINE__);
      CheckCell(factory, _body, face);
      faces.push_back(const_cast<KROFace*>(face));
    }
    if (shell) {
      if (!factory->IsValidObject(shell) || !_body->HoldsDomain(shell)) RaiseBadTopology(__LINE__);
      for (int32_t i = 1; i <= shell->GetNbCellUses(); ++i) {
        KROFace* face = static_cast<KROFace*>(shell->GetCell(i));
        bool again = false;
        for (KROFace* f : faces) again = again || f == face;
        if (!again) faces.push_back(face);
      }
    }
    return faces;
  }

  KROBody* _body;
  [[maybe_unused]] KRODynDraftType _type;
  std::vector<KRODynDraftDomain*> _domains;
  std::vector<KROGeometry*> _elements;
};

// The shell over the thickness units' shell operator: the openings and
// the groups of faces with their own offsets given in order.
class KRODynSolidShellPLX : public KRODynShell {
 public:
  KRODynSolidShellPLX(KROGeoFactory* factory, KROBody* body, double inner, double outer, KROPLXJournalList* journal)
      : KRODynShell(factory, journal), _body(body), _inner(inner), _outer(outer) {}
  void Append(const KROListPtrKROFace& faces, double inner, double outer) override {
    _groups.push_back({faces, inner, outer});
  }
  void Append(const KROListPtrKROFace& faces) override { _openings.Append(faces); }
  int Run() override {
    KROShellOperator shell(_body, _inner, _outer, GetJournal());
    if (_openings.Size()) shell.AppendOpening(_openings);
    for (const Group& g : _groups) shell.AppendSpecialOffset(g.faces, g.inner, g.outer);
    shell.Run();
    SetResult(shell.GetResult());
    if (KROPLXLogBook::JournalKey) SetLog(KROOperShell);
    return 1;
  }

 private:
  struct Group {
    KROListPtrKROFace faces;
    double inner, outer;
  };
  KROBody* _body;
  double _inner, _outer;
  std::vector<Group> _groups;
  KROListPtrKROFace _openings;
};

// The thickness over the thickness units' operator: the default offset on
// every face, then the faces given their own, in order.
class KRODynSolidThicknessPLX : public KRODynThickness {
 public:
  KRODynSolidThicknessPLX(KROGeoFactory* factory, KROBody* body, KROPLXJournalList* journal)
      : KRODynThickness(factory, journal), _body(body) {}
  void Append(const KROListPtrKROFace& faces, double offset) override { _faces.push_back({faces, offset}); }
  void SetDefaultOffsetValue(double offset) override { _offset = offset; }
  int Run() override {
    KROThick thick(_body, GetJournal());
    // The faces given their own offsets keep them over the default.
    thick.SetDefaultOffsetValue(_offset);
    for (const Faces& f : _faces) thick.Append(f.faces, f.offset);
    thick.Run();
    SetResult(thick.GetResult());
    if (KROPLXLogBook::JournalKey) SetLog(KROOperThickness);
    return 1;
  }

 private:
  struct Faces {
    KROListPtrKROFace faces;
    double offset;
  };
  KROBody* _body;
  std::vector<Faces> _faces;
  double _offset = 0.0;
};

struct Site {
  KROEntryPointFct cache = nullptr;
  kro_dyn_solid::CreatorSite site;
};
Site gFillet{nullptr, {"KRODynCreateFilletNOVRA", {"TopologicalOperators/BODYNOPE.m/src/KRODynFilletCreate", 40},
                       {"TopologicalOperators/BODYNOPE.m/src/KRODynFilletCreate", 48}}};
Site gChamfer{nullptr, {"KRODynCreateChamferNOVRA", {"TopologicalOperators/BODYNOPE.m/src/KRODynChamferCreate", 40},
                        {"TopologicalOperators/BODYNOPE.m/src/KRODynChamferCreate", 48}}};
Site gDraft{nullptr, {"KRODynCreateDraftNOVRA", {"TopologicalOperators/BODYNOPE.m/src/KRODynDraftCreate", 40},
                      {"TopologicalOperators/BODYNOPE.m/src/KRODynDraftCreate", 48}}};
Site gShell{nullptr, {"KRODynCreateShellNOVRA", {"TopologicalOperators/BODYNOPE.m/src/KRODynShellCreate", 40},
                      {"TopologicalOperators/BODYNOPE.m/src/KRODynShellCreate", 48}}};
Site gThickness{nullptr,
                {"KRODynCreateThicknessNOVRA", {"TopologicalOperators/BODYNOPE.m/src/KRODynThicknessCreate", 40},
                 {"TopologicalOperators/BODYNOPE.m/src/KRODynThicknessCreate", 48}}};
Site gReflect{nullptr, {"KRODynCreateReflectNOVRA", {"TopologicalOperators/BODYNOPE.m/src/KRODynReflectCreate", 40},
                        {"TopologicalOperators/BODYNOPE.m/src/KRODynReflectCreate", 48}}};
KROEntryPointFct gNewerReflect = nullptr;

}  // namespace

KRODynFillet* KRODynCreateFilletNUVO(KROGeoFactory* factory, KROBody* body, KROPLXJournalList* journal) {
  return kro_dyn_solid::Build([&] { return static_cast<KRODynFillet*>(new KRODynSolidFilletPLX(factory, body, journal)); });
}
KRODynFillet* KRODynCreateFillet(KROGeoFactory* factory, KROBody* body, KROPLXJournalList* journal) {
  return kro_dyn_solid::Bind(gFillet.cache, gFillet.site, &KRODynCreateFilletNUVO, factory, body, journal);
}

KRODynChamfer* KRODynCreateChamferNUVO(KROGeoFactory* factory, KROBody* body, KROPLXJournalList* journal) {
  return kro_dyn_solid::Build(
      [&] { return static_cast<KRODynChamfer*>(new KRODynSolidChamferPLX(factory, body, journal)); });
}
KRODynChamfer* KRODynCreateChamfer(KROGeoFactory* factory, KROBody* body, KROPLXJournalList* journal) {
  return kro_dyn_solid::Bind(gChamfer.cache, gChamfer.site, &KRODynCreateChamferNUVO, factory, body, journal);
}

KRODynDraft* KRODynCreateDraftNUVO(KROGeoFactory* factory, KROBody* body, KRODynDraftType type,
                                   KROPLXJournalList* journal) {
  return kro_dyn_solid::Build(
      [&] { return static_cast<KRODynDraft*>(new KRODynSolidDraftPLX(factory, body, type, journal)); });
}
KRODynDraft* KRODynCreateDraft(KROGeoFactory* factory, KROBody* body, KRODynDraftType type,
                               KROPLXJournalList* journal) {
  return kro_dyn_solid::Bind(gDraft.cache, gDraft.site, &KRODynCreateDraftNUVO, factory, body, type, journal);
}

KRODynShell* KRODynCreateShellNUVO(KROGeoFactory* factory, KROBody* body, double inner, double outer,
                                   KROPLXJournalList* journal) {
  return kro_dyn_solid::Build(
      [&] { return static_cast<KRODynShell*>(new KRODynSolidShellPLX(factory, body, inner, outer, journal)); });
}
KRODynShell* KRODynCreateShell(KROGeoFactory* factory, KROBody* body, double inner, double outer,
                               KROPLXJournalList* journal) {
  return kro_dyn_solid::Bind(gShell.cache, gShell.site, &KRODynCreateShellNUVO, factory, body, inner, outer, journal);
}

KRODynThickness* KRODynCreateThicknessNUVO(KROGeoFactory* factory, KROBody* body, KROPLXJournalList* journal) {
  return kro_dyn_solid::Build(
      [&] { return static_cast<KRODynThickness*>(new KRODynSolidThicknessPLX(factory, body, journal)); });
}
KRODynThickness* KRODynCreateThickness(KROGeoFactory* factory, KROBody* body, KROPLXJournalList* journal) {
  return kro_dyn_solid::Bind(gThickness.cache, gThickness.site, &KRODynCreateThicknessNUVO, factory, body, journal);
}

KRODynReflect* KRODynCreateReflect(KROGeoFactory* factory, KROFace* face, const KROMathDirection& direction,
                                   double angle, KROSkillValue skill) {
  typedef KRODynReflect* (*Fct)(KROGeoFactory*, KROFace*, const KROMathDirection&, double, KROSkillValue);
  switch (BODynFindMode(factory)) {
    case KROImplementationNewer:
      return reinterpret_cast<Fct>(kro_dyn_binding::Lookup(gNewerReflect, "BrepOps.dll", "KRODynCreateReflectNUVO",
                                                           gReflect.site.lookup))(factory, face, direction, angle,
                                                                                  skill);
    case KROImplementationOlder:
      return reinterpret_cast<Fct>(kro_dyn_binding::Lookup(gReflect.cache, kro_dyn_binding::kLegacyLibrary,
                                                           gReflect.site.olderSymbol, gReflect.site.lookup))(
          factory, face, direction, angle, skill);
    default:
      kro_dyn_binding::UnknownBinding(gReflect.site.unknown);
  }
}
