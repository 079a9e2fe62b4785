#ifndef RibbonOperatorFamily_h
#define RibbonOperatorFamily_h
// The test families as operations: an initialisation that seeds one ribbon
// from the inside piece of a first step on one face, and an operator that
// rolls every ribbon of its initialisations both ways and exports the
// tracks as wires, noting what it saw before the clean-up deletes the
// ribbons.
#include <memory>
#include <vector>

#include "KROPLXJournalList.h"
#include "KRORibInit.h"
#include "KRORibTopOp.h"
#include "KROTopRib.h"
#include "RibbonTestFamilies.h"
#include "TopologicalOperatorsInternalError.h"

namespace ribbon_test {

template <class MacroTool, class Datum>
class FamilyInit : public KRORibInit {
 public:
  FamilyInit(KROPLXJournalList* journal, const kro_test::Solid& s, int face, const Datum& datum)
      : KRORibInit(journal, s.body), _shell(s.shell), _face(s.faces[static_cast<size_t>(face)]), _datum(datum) {}

  // The creation body, the macro tool, one step on the face; its inside
  // piece seeds the ribbon (0x20011 when there is none).
  void Init() override {
    KROGeoFactory* f = GetBody()->GetFactory();
    _creation = f->CreateBody();
    KROListPtrKROBody bodies;
    bodies.Append(GetBody());
    KROListPtrKRODomain domains;
    domains.Append(_shell);
    MacroTool* macro = new MacroTool(_creation, bodies, domains, _datum);
    SetMacroTool(macro);
    KROTopRibSupport support(_face, 1, 1, 1);
    KROTopRibSupport* supports[1] = {&support};
    int32_t count = 0;
    KROListPtrKROTopRibNuplet* lists = nullptr;
    SolveStep(*macro, supports, 1, count, lists);
    std::unique_ptr<KROListPtrKROTopRibNuplet[]> owned(lists);
    const int32_t inner = count > 0 ? InsidePiece(lists[0]) : 0;
    if (!inner) (new TopologicalOperatorsInternalError(0x20011))->Throw(__FILE__, __LINE__, nullptr);
    KROTopRib* ribbon = new KROTopRib;
    ribbon->SetMacroTool(macro);
    ribbon->SetList(lists[0], inner, inner, 1);
    AddRib(ribbon);
  }
  KROBody* GetCreationBody() const { return _creation; }

 private:
  KRODomain* _shell;
  KROFace* _face;
  Datum _datum;
  KROBody* _creation = nullptr;
};

using SectionInit = FamilyInit<SectionMacroTool, SectionPlane>;
using RampInit = FamilyInit<RampMacroTool, KROMathPoint>;

// What the operator saw of one ribbon before the clean-up.
struct RolledRibbon {
  int type = 0;
  int32_t live = 0;
  std::vector<KRODomain*> wires;
};

class RollingOp : public KRORibTopOp {
 public:
  using KRORibTopOp::KRORibTopOp;
  void ComputeRibbon() override {
    for (int32_t i = 1; i <= GetNbRibInits(); ++i) {
      KRORibInit* init = GetRibInit(i);
      init->Run();
      init->SetDone();
      while (KROTopRib* r = init->GetNextRib()) {
        Append(r);
        r->ContinueRibbon(1, 0);
        r->ContinueRibbon(-1, 0);
      }
    }
  }
  void CreateRibbon() override {
    for (int32_t i = 1; i <= GetNbRib(); ++i) {
      KROTopRib* r = GetRib(i);
      RolledRibbon seen;
      seen.type = r->GetType();
      seen.live = r->GetStartOfRib() > 0 ? r->GetEndOfRib() - r->GetStartOfRib() + 1 : 0;
      KROListPtrKRODomain* wires = nullptr;
      r->ExportRibbonTracks(GetJournal(), wires, false, 0, 0);
      for (int32_t w = 1; wires && w <= wires->Size(); ++w) seen.wires.push_back((*wires)[w]);
      delete wires;
      rolled.push_back(seen);
    }
  }
  std::vector<RolledRibbon> rolled;
};

}  // namespace ribbon_test

#endif
