// The shell operator: two thickness runs and their difference.
#include "KROShellOperator.h"

#include <cmath>

#include "KROAttributeStore.h"
#include "KROBody.h"
#include "KRODebugShell.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROFactoryTransaction.h"
#include "KROGeoFactory.h"
#include "KROMathConstants.h"
#include "KROOpThick.h"
#include "KROPLXJournal.h"
#include "KROPLXJournalInfo.h"
#include "KROPLXJournalList.h"
#include "KROPLXOutput.h"
#include "KROScopeExit.h"
#include "KROTopOpErrorCommon.h"
#include "KROTopOpInError.h"
#include "KROTopologicalOperator.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkUtil.h"
#include "KROhkUtilAttrib.h"

namespace {
// Builds a hollow body from a closed input by offsetting it twice, once with the internal values
// and once with the external ones, and subtracting the first body from the second. Openings and
// special offsets are only collected at first; Run checks them and writes them as offset
// attributes into each run's driver context. The two runs share the report key, the list of
// opening faces and the journal. A factory transaction covers the whole of Run, so the bodies stay
// only if it reaches a commit.
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROShellOperator";
// The unit's row in the debug pilot's table.
const int kRow = 75;
}  // namespace

KROShellOperator::KROShellOperator(KROBody* body, double internalOffset, double externalOffset,
                                   KROPLXJournalList* journal)
    : _body(body), _journal(journal), _internal(internalOffset), _external(externalOffset) {
  const bool dbg = KROhkDbgPilot::Get()->GetDbg(kRow) != 0;
  if (dbg)
    KROPLXOutput::std_out << "KROShellOperator - Entree dans le constructeur" << "\n"
                          << "          KROShellOperator(KROBody*,KROLength,KROLength)" << "\n";
  // The negated test also refuses NaN offsets, since a comparison with NaN is false.
  if (!body || !(internalOffset < externalOffset)) KROhkFail(1101, kUnit);
  if (dbg) KROPLXOutput::std_out << "KROShellOperator - Sortie du constructeur" << "\n";
}

KROShellOperator::~KROShellOperator() {
  // The key is drawn only by a Run with a journal, so without one there is nothing to take off.
  // The marks sit on the caller's body and would otherwise outlast the operator.
  if (_reportKey && _body && _body->IsValid()) KROhkUtilAttrib::RemoveKeyOnCells(_body, 0, _reportKey, 2);
}

// Checked against the present external value, so the order of the two setters matters: going from
// (0, 1) to (2, 3) works only if the external offset is set first.
void KROShellOperator::SetInternalDefaultOffset(double value) {
  if (!(value < _external)) KROhkFail(1101, kUnit);
  _internal = value;
}

void KROShellOperator::SetExternalDefaultOffset(double value) {
  if (!(_internal < value)) KROhkFail(1101, kUnit);
  _external = value;
}

// KRO lists count from 1. Whether the faces belong to the body is checked at Run, not here.
void KROShellOperator::AppendOpening(const KROListPtrKROFace& faces) {
  for (int32_t i = 1; i <= faces.Size(); ++i) _openings.push_back(faces[i]);
}

void KROShellOperator::AppendSpecialOffset(const KROListPtrKROFace& faces, double internalOffset,
                                           double externalOffset) {
  Group g{{}, internalOffset, externalOffset};
  for (int32_t i = 1; i <= faces.Size(); ++i) g.faces.push_back(faces[i]);
  _groups.push_back(g);
}

// Writes the offsets of one run (0 internal, 1 external) into the context of that run's driver,
// which must exist already. Values go from the most specific to the most general: openings get 0,
// then the groups, then the default, all under one visit key.
void KROShellOperator::PutThickOffsetAttributeOnFaces(int run) {
  KROhkContext* context = _drivers[run]->GetContext();
  // Both runs fill this same member, so it is emptied first; otherwise the second run would hold
  // the openings twice.
  _openingFaces.RemoveAll();
  const int32_t visit = KROGiveUniqueAttributeKey();
  KROScopeExit removeVisit([&] { KROhkUtilAttrib::RemoveKeyOnCells(_body, 0, visit, 2); });
  // A face that is not the body's is refused before any value is given.
  auto check = [&](KROFace* face) {
    if (!face || KROhkUtil::GetFaceOrientationInBody(face, _body, 0) == 0) KROhkFail(1102, kUnit);
  };
  for (KROFace* face : _openings) check(face);
  for (const Group& g : _groups)
    for (KROFace* face : g.faces) check(face);
  KROListPtrKROCell reached;
  for (KROFace* face : _openings) KROhkUtilAttrib::SetOffset(context, face, visit, 0.0, 1, &reached);
  // Propagation can reach more faces than the caller listed, so the openings are taken from the
  // reached cells and not from _openings.
  for (int32_t i = 1; i <= reached.Size(); ++i) _openingFaces.Append(static_cast<KROFace*>(reached[i]));
  KROListPtrKROCell all;
  _body->GetAllCells(all, 2);
  // With every face open no wall is left: 6 openings on a body of 6 faces is an input error. The
  // first test keeps a body without faces, where 0 >= 0 holds, out of this error.
  if (_openingFaces.Size() && _openingFaces.Size() >= all.Size())
    KRObftier(7506, kUnit, KROErrThrower,
              new KROTopOpInError(49, "TopOpInShellEmptyResultDueToOpenings", KRO_BREPOPS_CATALOG));
  for (const Group& g : _groups)
    for (KROFace* face : g.faces)
      KROhkUtilAttrib::SetOffset(context, face, visit, run == 0 ? g.internal : g.external, 1);
  const double value = run == 0 ? _internal : _external;
  if (value != 0.0)
    for (int32_t i = 1; i <= all.Size(); ++i) {
      auto* face = static_cast<KROFace*>(all[i]);
      // Unlike the listed faces, a face without orientation in the body is passed over here and
      // raises no error.
      if (KROhkUtil::GetFaceOrientationInBody(face, _body, 0) != 0)
        KROhkUtilAttrib::SetOffset(context, face, visit, value, 1);
    }
}

void KROShellOperator::Run() {
  const bool dbg = KROhkDbgPilot::Get()->GetDbg(kRow) != 0;
  KROPLXOutput& out = KROPLXOutput::std_out;
  if (dbg) out << "KROShellOperator::Run() - Entree " << "\n";
  // Once a result exists, a further call changes nothing.
  if (_result) return;
  // Stricter than the constructor, which accepts any positive gap: offsets closer than KROEpsg end
  // here without an error, and the result stays null.
  if (!(_external - _internal > KROEpsg)) {
    if (dbg)
      out << "KROShellOperator::Run() - Pas d'execution" << "\n"
          << "L'Offset interieur doit etre inferieur strict a l'exterieur !" << "\n";
    return;
  }
  KROGeoFactory* factory = _body->GetFactory();
  // What a failed run made goes; so do the runs' drivers with their
  // contexts, whose attributes leave the input.
  KROFactoryTransaction made(factory);
  // Declared after the transaction, so it is destroyed first: the contexts let go of the geometry
  // before the transaction undoes it.
  KROScopeExit failed(KROOnError, [&] {
    _drivers[0].reset();
    _drivers[1].reset();
  });
  // A run whose values are all within KROEpsg of 0 would only rebuild the input, so it is not
  // executed.
  bool needed[2] = {std::fabs(_internal) > KROEpsg, std::fabs(_external) > KROEpsg};
  if (_journal && !_reportKey) _reportKey = KROGiveUniqueAttributeKey();
  // A run that is not executed leaves the input as its operand. With offsets 0 and 2, bodies[0]
  // stays _body and the difference takes the input away from the second run's body.
  KROBody* bodies[2] = {_body, _body};
  for (int r = 0; r < 2; ++r) {
    for (const Group& g : _groups)
      if (std::fabs(r == 0 ? g.internal : g.external) > KROEpsg) needed[r] = true;
    _drivers[r] = std::make_unique<KROOpThick>(_body);
    // Done even for a run that will not execute, so the faces are checked and the openings
    // collected in either case.
    PutThickOffsetAttributeOnFaces(r);
    if (!needed[r]) continue;
    KROOpThick* driver = _drivers[r].get();
    driver->SetShellRun(r + 1, &_openingFaces);
    if (_journal) {
      // The info number, 1 for the internal run and 2 for the external one, tells their journal
      // entries apart.
      _infos[r] = std::make_unique<KROPLXJournalInfo>(r + 1);
      driver->SetJournal(_journal);
      driver->SetJournalTypeForFaceOffset(KROPLXJournal::Creation, _infos[r].get());
      driver->SetReportedFaceKey(_reportKey);
    }
    driver->Run();
    bodies[r] = driver->GetResult();
    bodies[r]->Completed();
    bodies[r]->Freeze();
  }
  // Only when both runs were executed is the input itself no operand of the difference.
  if (needed[0] && needed[1] && _journal) {
    KROOpThick* drivers[2] = {_drivers[0].get(), _drivers[1].get()};
    KROOpThick::ReportUntouchedFaces(drivers, 2, _reportKey, _journal);
  }
  if (KRODebugShell::IsCreateBodiesForBoolean()) {
    // The offset bodies are kept for inspection: no difference, the result
    // stays null. The runs' contexts go, so that the input keeps none of
    // their attributes.
    _drivers[0].reset();
    _drivers[1].reset();
    made.Commit();
    if (dbg) out << "KROShellOperator::Run() - Sortie " << "\n";
    return;
  }
  // Both entries are still _body when neither run was needed; there is then nothing to subtract
  // and the result stays null.
  if (bodies[0] != bodies[1]) {
    KROTopologicalOperator op(factory, _journal);
    KROBody* result = op.Diff(bodies[1], bodies[0]);
    if (!result) KROhkFail(7707, kUnit);
    // The offset bodies were the difference's operands only: they go once
    // the runs' contexts have released the geometry they locked.
    _drivers[0].reset();
    _drivers[1].reset();
    // The input can be one of the operands, and it must survive.
    for (KROBody* b : bodies)
      if (b != _body) op.RemoveBody(b, 0);
    result->Completed();
    result->Freeze();
    _result = result;
  }
  // Has to come last: an error before this point still undoes all that was made.
  made.Commit();
  if (dbg) out << "KROShellOperator::Run() - Sortie " << "\n";
}
