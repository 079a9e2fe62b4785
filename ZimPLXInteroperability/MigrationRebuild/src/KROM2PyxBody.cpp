// Bodies, lumps, volumes, shells and wires of the intermediate model
// rebuilt in the working body and handed to the target body.
#include "KROM2PyxBody.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "KROBody.h"
#include "KROCell.h"
#include "KROCrvLimits.h"
#include "KROCurve.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROInteropErrors.h"
#include "KROLump.h"
#include "KROM2PyxEdge.h"
#include "KROM2PyxFace.h"
#include "KROM2PyxTrace.h"
#include "KROMMMObject.h"
#include "KRORawColl.h"
#include "KROShell.h"
#include "KROTopTools.h"
#include "KROVolume.h"
#include "KROWire.h"
#include "KROWireOperator.h"

namespace {

// The journal's item type of an old-to-new pair.
constexpr int kReportItem = 21;
// Shell locations: stand-alone, a volume's outer one, its inner ones.
constexpr int16_t kAloneShell = 3;
constexpr int16_t kOuterShell = 1;
constexpr int16_t kInnerShell = -1;
// Passes over a shell's faces: loops, v-faces, faces.
constexpr int kPasses = 3;

unsigned long Address(const void* p) { return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)); }

// A complete domain joins the target body, then the working one.
void Attach(KROM2PyxEngine* engine, KROBody* target, KRODomain* domain) {
  // The target comes first and may be null. When it is the working body itself, the first step is
  // passed over so that the domain is not added twice.
  KROBody* working = engine->GetWorkingBody();
  if (target && target != working) target->AddDomain(domain);
  working->AddDomain(domain);
}

}  // namespace

// Shells.

KROM2PyxShell::KROM2PyxShell(KROM2PyxEngine* engine, KROMMMShell* shell, unsigned id)
    : KROM2PyxMigrObject(engine, shell, id) {}

KROM2PyxShell::~KROM2PyxShell() = default;

void KROM2PyxShell::AddFace(KROM2PyxFace* face, int orientation) {
  // Faces and orientations are parallel vectors: index k of one belongs to index k of the other,
  // so both must grow and shrink together.
  _faces.push_back(face);
  _orientations.push_back(orientation);
}

void KROM2PyxShell::RemoveFace(KROM2PyxFace* face) {
  // The orientation is erased first because its position is computed from the iterator, which
  // erasing the face invalidates. A face that is not in the shell leaves both vectors alone.
  const auto it = std::find(_faces.begin(), _faces.end(), face);
  if (it == _faces.end()) return;
  _orientations.erase(_orientations.begin() + (it - _faces.begin()));
  _faces.erase(it);
}

int KROM2PyxShell::GetFaceOrientation(const KROM2PyxFace* face) const {
  for (size_t k = 0; k < _faces.size(); ++k)
    if (_faces[k] == face) return _orientations[k];
  // 0 stands for a face this shell does not hold. It is traced rather than raised.
  GetErrorTrace()->Print(2, "KROM2PyxShell::GetFaceOrientation No face in this Shell\n");
  return 0;
}

KROM2PyxFace* KROM2PyxShell::GetFatherOf(const KROFace* face) const {
  for (KROM2PyxFace* f : _faces)
    if (f->IsFatherOf(face)) return f;
  return nullptr;
}

// Runs each pass over the whole shell before the next one starts, so a face in pass 1 finds the
// surviving faces through pass 0. A failing face is dropped and recorded while the rest go on; the
// answer is then 0, and the shell holds only part of its faces.
int KROM2PyxShell::Make(KROShell* shell) {
  int result = 1;
  KROM2PyxEngine* engine = GetEngine();
  for (int pass = 0; pass < kPasses; ++pass) {
    // The step is left out of the loop header because dropping a face moves the following one into
    // slot k, which must then be run without advancing.
    for (size_t k = 0; k < _faces.size();) {
      KROM2PyxFace* face = _faces[k];
      KROError* failure = nullptr;
      KRO_TRY { face->Make(pass, shell, this); }
      KRO_CATCH(KROError, error) {
        failure = error;
        // The error is used after the handler has ended, so it gets a reference here, given back
        // once it is recorded.
        failure->AddRef();
      }
      KRO_ENDTRY
      engine->UpdateProgressStatus();
      if (!failure) {
        ++k;
        continue;
      }
      // An internal failure of a face that crosses itself is its crossing.
      auto* internal = dynamic_cast<KROInteropInternalError*>(failure);
      if (internal && internal->GetNumber() == KROInteropMiscError)
        if (KROError* analysed = face->SelfAnalyze()) {
          // The analysed error takes the place of the caught one, which is released here; the
          // release further down then applies to whichever error is left.
          failure->Release();
          failure = analysed;
        }
      GetErrorTrace()->Print(2, "KROM2PyxShell::Make: Error while pasting face %lx.\n", Address(face));
      result = 0;
      face->Unlink();
      RemoveFace(face);
      engine->AddUnsuccessfullObject(face, failure);
      failure->Release();
    }
  }
  return result;
}

void KROM2PyxShell::Migrate(KROBody* target) {
  KROM2PyxMigrObject::Migrate(target);
  KROShell* shell = GetEngine()->GetWorkingBody()->CreateShell(kAloneShell);
  if (Make(shell)) {
    Attach(GetEngine(), target, shell);
    return;
  }
  // The faces that did succeed are moved out into shells of their own before the partial shell is
  // removed. The same order is kept wherever a shell fails.
  AddShellConnexDomainsInTarget(shell);
  GetFactory()->Remove(shell);
}

// Splits the faces of a partly made shell into groups and gives each group a stand-alone shell in
// the engine's target body. Without faces it adds nothing.
void KROM2PyxShell::AddShellConnexDomainsInTarget(KROShell* partial) {
  KROListPtrKROCell cells;
  partial->GetAllCells(cells, 2);
  cells.RemoveDuplicates();
  if (cells.Size() == 0) return;
  KROListPtrKROCell grouped;
  KRORawColllong counts;
  KROTopTools::GroupCells(cells, grouped, counts);
  KROBody* target = GetEngine()->GetTargetBody();
  // The position runs on across groups and is never reset, since the groups lie one after another
  // in a single list. With counts 2 and 3, the first shell takes entries 1 to 2 and the second 3
  // to 5.
  int at = 1;
  for (int g = 1; g <= counts.Size(); ++g) {
    KROShell* shell = target->CreateShell(kAloneShell);
    for (long i = 0; i < counts[g]; ++i, ++at) {
      auto* face = static_cast<KROFace*>(grouped[at]);
      int16_t side = 1;
      // The side is read while the partial shell still owns the face, as the next step takes it
      // out. A face not owned, or one with side 0, is added with side 1.
      if (!partial->Owns(face, &side)) side = 1;
      partial->RemoveCell(face);
      shell->AddCell(face, side ? side : 1);
      if (KROM2PyxFace* father = GetFatherOf(face)) father->SetTargetShell(shell);
    }
    Attach(GetEngine(), target, shell);
  }
}

// Volumes and lumps.

KROM2PyxVolume::KROM2PyxVolume(KROM2PyxEngine* engine, KROMMMVolume* volume, unsigned id)
    : KROM2PyxMigrObject(engine, volume, id) {}

KROM2PyxVolume::~KROM2PyxVolume() = default;

int KROM2PyxVolume::Make(KROLump* lump) {
  KROBody* working = GetEngine()->GetWorkingBody();
  KROVolume* volume = working->CreateVolume();
  int made = 0;
  for (size_t k = 0; k < _shells.size(); ++k) {
    // Position decides the location: the first shell of the list is the outer one, the others are
    // inner ones.
    KROShell* shell = working->CreateShell(k == 0 ? kOuterShell : kInnerShell);
    if (_shells[k]->Make(shell)) {
      volume->AddDomain(shell);
      Report(kReportItem, shell, volume, nullptr);
      ++made;
    } else {
      _shells[k]->AddShellConnexDomainsInTarget(shell);
      GetFactory()->Remove(shell);
    }
  }
  // Without a single complete shell the empty volume is removed and the lump stays as it was.
  if (!made) {
    GetFactory()->Remove(volume);
    return 0;
  }
  lump->AddCell(volume, 1);
  Report(kReportItem, volume, lump, nullptr);
  return 1;
}

void KROM2PyxVolume::Migrate(KROBody* target) {
  KROM2PyxMigrObject::Migrate(target);
  KROLump* lump = GetEngine()->GetWorkingBody()->CreateLump();
  if (Make(lump))
    Attach(GetEngine(), target, lump);
  else
    GetFactory()->Remove(lump);
}

KROM2PyxLump::KROM2PyxLump(KROM2PyxEngine* engine, KROMMMObject* lump, unsigned id)
    : KROM2PyxMigrObject(engine, lump, id) {}

KROM2PyxLump::~KROM2PyxLump() = default;

int KROM2PyxLump::Make(KROLump* lump) {
  int result = 1;
  // A failing volume does not stop the loop, so the remaining ones are still tried. A lump without
  // volumes answers 1.
  for (KROM2PyxVolume* v : _volumes)
    if (!v->Make(lump)) result = 0;
  return result;
}

void KROM2PyxLump::Migrate(KROBody* target) {
  KROM2PyxMigrObject::Migrate(target);
  KROLump* lump = GetEngine()->GetWorkingBody()->CreateLump();
  if (Make(lump))
    Attach(GetEngine(), target, lump);
  else
    GetFactory()->Remove(lump);
}

// Wires.

KROM2PyxWire::KROM2PyxWire(KROM2PyxEngine* engine, KROMMMWire* wire, unsigned id)
    : KROM2PyxMigrObject(engine, wire, id) {}

KROM2PyxWire::~KROM2PyxWire() = default;

void KROM2PyxWire::AddCurve(KROM2PyxCurve* curve, int orientation) {
  _curves.push_back(curve);
  _orientations.push_back(orientation);
}

int KROM2PyxWire::Make(KROWire*& wire) {
  wire = nullptr;
  // A wire of no curve is nothing to make, not a failure.
  if (_curves.empty()) return 0;
  KROError* failure = nullptr;
  KRO_TRY {
    std::vector<KROCurve*> pieces;
    std::vector<int16_t> senses;
    for (size_t k = 0; k < _curves.size(); ++k) {
      KROListPtr<KROCurve> c2;
      const int sense = _curves[k]->MakeC2(c2);
      // Marks where this curve's pieces begin, so that the reversal below leaves those of earlier
      // curves in place.
      const size_t first = pieces.size();
      for (int i = 1; i <= c2.Size(); ++i) {
        pieces.push_back(c2[i]);
        senses.push_back(static_cast<int16_t>(_orientations[k] * sense));
      }
      // A curve used backwards gives its pieces in the opposite order. Pieces a, b, c with
      // orientation -1 and sense 1 become c, b, a, each with sense -1. The senses need no
      // reversal, as they are equal within one curve.
      if (_orientations[k] != 1) std::reverse(pieces.begin() + static_cast<long>(first), pieces.end());
    }
    std::vector<KROCrvLimits> limits(pieces.size());
    for (size_t k = 0; k < pieces.size(); ++k) pieces[k]->GetLimits(limits[k]);
    // The working body stays open: the engine completes the target once
    // every domain is made, and a body frozen here would refuse the next.
    KROWireOperator op(GetFactory(), static_cast<int>(pieces.size()), pieces.data(), limits.data(), senses.data(),
                       GetEngine()->GetWorkingBody(), KROBodyFreezeOff, nullptr);
    if (_closure) op.ForceWireClosure();
    op.Run();
    wire = op.GetWire();
  }
  KRO_CATCH(KROError, error) {
    wire = nullptr;
    failure = error;
    failure->AddRef();
  }
  KRO_ENDTRY
  if (failure) {
    // A wire that cannot be made is recorded with its error.
    GetErrorTrace()->Print(2, "KROM2PyxWire::Make: Error while making wire %lx.\n", Address(this));
    // The failure ends with this wire: it is recorded and 0 is answered, so a body goes on with
    // its other wires.
    GetEngine()->AddUnsuccessfullObject(this, failure);
    failure->Release();
    return 0;
  }
  return wire ? 1 : 0;
}

void KROM2PyxWire::Migrate(KROBody* target) {
  KROM2PyxMigrObject::Migrate(target);
  KROWire* wire = nullptr;
  // The wire goes to the target only, without Attach, because the operator has already been given
  // the working body.
  if (Make(wire) && target) target->AddDomain(wire);
}

// Bodies.

KROM2PyxBody::KROM2PyxBody(KROM2PyxEngine* engine, KROMMMBody* body, unsigned id)
    : KROM2PyxMigrObject(engine, body, id) {}

KROM2PyxBody::~KROM2PyxBody() = default;

void KROM2PyxBody::Migrate(KROBody* target) {
  KROM2PyxMigrObject::Migrate(target);
  KROM2PyxEngine* engine = GetEngine();
  KROBody* working = engine->GetWorkingBody();
  // The parts are made through Make rather than their own Migrate, so each failure is settled
  // here: a lump is removed, a shell leaves its good faces behind, and the loops go on to the next
  // part.
  for (KROM2PyxLump* l : _lumps) {
    KROLump* lump = working->CreateLump();
    if (l->Make(lump))
      Attach(engine, target, lump);
    else
      GetFactory()->Remove(lump);
  }
  for (KROM2PyxShell* s : _shells) {
    KROShell* shell = working->CreateShell(kAloneShell);
    if (s->Make(shell)) {
      Attach(engine, target, shell);
    } else {
      s->AddShellConnexDomainsInTarget(shell);
      GetFactory()->Remove(shell);
    }
  }
  for (KROM2PyxWire* w : _wires) {
    KROWire* wire = nullptr;
    if (w->Make(wire) && target) target->AddDomain(wire);
  }
}
