// The creators of the dynamic operators whose modeling operators are still
// to come (fillet, chamfer, draft), of the shell and the thickness, and of
// the reflect line: each binds as the others do. The newer modeler's
// fillet, chamfer and draft take and keep their inputs; their Run raises
// KROTopOpIntError 14 "TopOpIntNotImplemented" before making anything. The
// shell and the thickness run the thickness units' operators. The reflect line's newer
// creator is looked up by name in "BrepOps.dll", which exports none.
#include <vector>

#include "KROBody.h"
#include "KRODynSolidBinding.h"
#include "KRODynSolidCreate.h"
#include "KROGeoFactory.h"
#include "KROMathDirection.h"
#include "KROPLXLogBook.h"
#include "KROPLXLogBookOper.h"
#include "KROPlane.h"
#include "KROShellOperator.h"
#include "KROSurface.h"
#include "KROTopOpErrorCommon.h"
#include "KROThick.h"
#include "KROTopOpIntError.h"

namespace {

[[noreturn]] void RaiseNotYet(int line) {
  (new KROTopOpIntError(14, "TopOpIntNotImplemented", KRO_BREPOPS_CATALOG))->Throw(__FILE__, line, nullptr);
}

class KRODynSolidFilletPLX : public KRODynFillet {
 public:
  KRODynSolidFilletPLX(KROGeoFactory* factory, KROBody* body, KROPLXJournalList* journal)
      : KRODynFillet(factory, journal), _body(body) {}
  void Append(KRODynRemoveFaceFilletRibbon* ribbon) override { _removeFace.push_back(ribbon); }
  void Append(KRODynEdgeFilletRibbon* ribbon) override { _edges.push_back(ribbon); }
  void Append(KRODynFaceFaceFilletRibbon* ribbon) override { _faceFace.push_back(ribbon); }
  void SetPrevisualizationOnly() override { _previsualization = true; }
  int Run() override { RaiseNotYet(__LINE__); }

 private:
  [[maybe_unused]] KROBody* _body;
  std::vector<KRODynRemoveFaceFilletRibbon*> _removeFace;
  std::vector<KRODynEdgeFilletRibbon*> _edges;
  std::vector<KRODynFaceFaceFilletRibbon*> _faceFace;
  [[maybe_unused]] bool _previsualization = false;
};

class KRODynSolidChamferPLX : public KRODynChamfer {
 public:
  KRODynSolidChamferPLX(KROGeoFactory* factory, KROBody* body, KROPLXJournalList* journal)
      : KRODynChamfer(factory, journal), _body(body) {}
  void Append(KRODynChamferRibbon* ribbon) override { _ribbons.push_back(ribbon); }
  void SetPrevisualizationOnly() override { _previsualization = true; }
  int Run() override { RaiseNotYet(__LINE__); }

 private:
  [[maybe_unused]] KROBody* _body;
  std::vector<KRODynChamferRibbon*> _ribbons;
  [[maybe_unused]] bool _previsualization = false;
};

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
  int Run() override { RaiseNotYet(__LINE__); }

 private:
  [[maybe_unused]] KROBody* _body;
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
