/*
 * Gives operators that build a body from geometry their common frame: the bodies, the log book
 * records and the publishing of the result. Construction makes a working body and, without a
 * target, a fresh body that serves as the result for the time being. RunRecorded checks the
 * target, calls the build function and hands over: the working body's domains join the result
 * body, or the working body becomes the result when there is none. GetResult applies the freeze
 * mode, so that mode has to be set before it is called.
 */
#include "KROGeoToTopOperator.h"

#include <memory>
#include <utility>

#include "KRODomain.h"
#include "KROFactoryTransaction.h"
#include "KROGeoFactory.h"
#include "KROListPtr.h"
#include "KRODynInitItem.h"
#include "KROPLXJournalInfo.h"
#include "KROPLXJournalList.h"
#include "KROPLXLogBook.h"
#include "KROPLXOutput.h"
#include "KROPrimitivesInternal.h"
#include "KROTopOpArguments.h"
#include "KROTopologicalOperator.h"

namespace kro_prims {

LogItem::LogItem() : _status(KROPLXLogBook::BeginItem()) {}

// Only an item opened with status 1 is closed. As a destructor this also runs when the enclosing
// method raises, so the item does not stay open.
LogItem::~LogItem() {
  if (_status == 1) KROPLXLogBook::CloseItem(nullptr);
}

}  // namespace kro_prims

KROGeoToTopOperator::KROGeoToTopOperator(KROGeoFactory* factory, KROBody* target, KROBodyFreezeMode freeze,
                                         KROPLXJournalList* journal)
    : KROTopOperator(factory, journal),
      _tolerance(0.001),
      _workingBody(nullptr),
      _builtDomain(nullptr),
      _freeze(freeze),
      _resultBody(nullptr),
      _freshBody(nullptr),
      _hadTarget(target != nullptr) {
  kro_prims::LogItem item;
  if (!factory) KRO_PRIMS_RAISE_NULL();
  if (target) KROTopOpCheckArgument(target, "the target body");
  // The bodies made here go again if a creation fails.
  KROFactoryTransaction made(factory);
  std::unique_ptr<KROTopologicalOperator> auxiliary(new KROTopologicalOperator(factory, nullptr, nullptr));
  SetResultBody(target);
  _workingBody = factory->CreateBody();
  if (!target) {
    _freshBody = factory->CreateBody();
    SetResultBody(_freshBody);
  }
  _auxiliary = std::move(auxiliary);
  // Has to be the last step: the class destructor does not run for a constructor that raises, so
  // until here only the transaction can take the bodies back.
  made.Commit();
}

KROGeoToTopOperator::~KROGeoToTopOperator() {
  // A derived constructor that failed before dropping the fresh body leaves it here.
  if (_freshBody && _freshBody == _resultBody && _auxiliary) _auxiliary->RemoveBody(_freshBody);
  // Once HandOver has made the working body the result, it must outlive the operator and is
  // spared.
  if (_workingBody && _workingBody != _resultBody && _auxiliary) _auxiliary->RemoveBody(_workingBody);
}

void KROGeoToTopOperator::CheckTarget() const {
  if (_hadTarget) KROTopOpCheckArgument(_resultBody, "the target body");
}

void KROGeoToTopOperator::SetResultBody(KROBody* body) {
  _resultBody = body;
  SetResult(body);
}

// Without a target this leaves the result null, so that HandOver later publishes the working body
// itself. A fresh body that is still the result at destruction is removed by the destructor, so an
// operator whose result must survive has to call this first.
void KROGeoToTopOperator::DropFreshResult() {
  if (_hadTarget || !_freshBody) return;
  if (_auxiliary) _auxiliary->RemoveBody(_freshBody);
  _freshBody = nullptr;
  SetResultBody(nullptr);
}

const char* KROGeoToTopOperator::Identifier() const {
  const KROString* id = GetOperatorId();
  return id ? id->c_str() : "";
}

void KROGeoToTopOperator::NameOperator(const char* className) {
  if (!GetOperatorId() && KROPLXLogBook::IsRecording()) SetOperatorId(KROPLXLogBook::GetTemporaryId(className));
}

void KROGeoToTopOperator::FreezeResult(const char* name) const {
  if (_freeze != KROBodyFreezeOff && _resultBody) _resultBody->Completed(1, name);
}

KROBody* KROGeoToTopOperator::GetResult() const {
  kro_prims::LogItem item;
  if (item.Records()) {
    KROPLXOutput& out = KROPLXLogBook::GetStream();
    if (!_resultBody) {
      out << "    /*WARNING EMPTY RESULT*/ " << Identifier() << "->GetResult();" << "\n";
    } else {
      const KROString name = KROPLXLogBook::GetPersistentId(_resultBody);
      // StoreRef registers the body, so the variable is declared once and later calls write the
      // assignment alone.
      if (!KROPLXLogBook::IsLogged(_resultBody)) {
        out << "    KROBody *" << name.c_str() << ";" << "\n";
        KROPLXLogBook::StoreRef(_resultBody, nullptr);
      }
      out << "    " << name.c_str() << " = " << Identifier() << "->GetResult();" << "\n";
    }
  }
  FreezeResult("KROGeoToTopOperator");
  return _resultBody;
}

KROPLXJournalList* KROGeoToTopOperator::GetReport() const { return GetJournal(); }

void KROGeoToTopOperator::Report(KROPLXJournal::Type type, const KROGeometry* origin, const KROGeometry* result,
                                 KROPLXJournalInfo* info) {
  kro_prims::ReportWithInfo(GetJournal(), type, origin, result, info);
}

void KROGeoToTopOperator::SetFreezeMode(KROBodyFreezeMode mode) {
  kro_prims::LogItem item;
  if (item.Records()) {
    const KROString text = KROPLXInitItem(mode);
    KROPLXLogBook::GetStream() << "    " << Identifier() << "->SetFreezeMode(" << text.c_str() << ");" << "\n";
  }
  _freeze = mode;
}

void KROGeoToTopOperator::SetTolerance(double tolerance) {
  kro_prims::LogItem item;
  if (item.Records())
    KROPLXLogBook::GetStream() << "    " << Identifier() << "->SetTolerance(" << tolerance << ");" << "\n";
  _tolerance = tolerance;
}

// The log lines are written before the build, so they are there even if it raises. The return
// value is 0 whatever the build does; a failure shows only as an exception.
int KROGeoToTopOperator::RunRecorded(int32_t logType, const std::function<void()>& build) {
  kro_prims::LogItem item;
  if (item.Records()) {
    KROPLXLogBook::GetStream() << "    " << Identifier() << "->SetOperatorId(\"" << KROPLXLogBook::ReplayString
                               << Identifier() << "\");" << "\n";
    KROPLXLogBook::GetStream() << "    " << Identifier() << "->Run();" << "\n";
  }
  CheckTarget();
  build();
  HandOver();
  if (KROPLXLogBook::JournalKey) SetLog(logType);
  return 0;
}

// Domains are matched by pointer against those held at the start. If the result holds D1 and D2
// and the working body D2 and D3, only D3 is added.
void KROGeoToTopOperator::FillResultBody() {
  if (!_resultBody || !_workingBody) return;
  KROListPtrKRODomain held;
  for (int32_t i = 1; i <= _resultBody->GetNbDomains(); ++i) held.Append(_resultBody->GetDomain(i));
  for (int32_t i = 1; i <= _workingBody->GetNbDomains(); ++i) {
    KRODomain* domain = _workingBody->GetDomain(i);
    if (!held.Locate(domain)) _resultBody->AddDomain(domain);
  }
}

void KROGeoToTopOperator::HandOver() {
  if (_resultBody && _resultBody != _workingBody)
    FillResultBody();
  else
    SetResultBody(_workingBody);
}
