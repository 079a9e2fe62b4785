/*
 * Keeps a superseded transformation interface working on top of the dynamic transformation
 * operator. The constructor makes the operator through KRODynCreateTransformation, and the other
 * methods forward to it. When the creator answers null, setting and running do nothing and the
 * result is null.
 */
#include "KROBodyTransformation.h"

#include "KRODynCreate.h"
#include "KROMathTransformation.h"
#include "KROPLXDebug.h"
#include "KROPLXOutput.h"
#include "KROTopOpErrorCommon.h"
#include "KROTopOpIntError.h"

namespace {
[[noreturn]] void RaiseNotImplemented() {
  (new KROTopOpIntError(14, "TopOpIntNotImplemented", KRO_BREPOPS_CATALOG))->Throw(__FILE__, __LINE__, nullptr);
}
}  // namespace

KROBodyTransformation::KROBodyTransformation(KROGeoFactory* factory, KROBody* body,
                                             const KROMathTransformation* transformation,
                                             KROPLXJournalList* journal, KROPLXJournal::Type type) {
  if (KROPLXDebug::TraceOn > 0)
    KROPLXOutput::_std_out << "Warning. Ne plus utiliser KROBodyTransformation. Remplacer par KRODynTransformation, "
                              "merci."
                           << "\n";
  _op = KRODynCreateTransformation(factory, body, journal);
  if (!_op) return;
  // Journal type 23 selects the default report mode. Each other type becomes mode 1, with which
  // the newer modeler's operator reports the copied cells.
  _op->SetReportMode(static_cast<int>(type) == 23 ? KRODynTransformation::KRODynReportDefault
                                                  : static_cast<KRODynTransformation::KRODynReportMode>(1));
  if (transformation) _op->SetTransformation(*transformation);
}

KROBodyTransformation::~KROBodyTransformation() { delete _op; }

// Copying raises an error, as does assignment: the destructor deletes _op, so two objects holding
// the same pointer would delete it twice.
KROBodyTransformation::KROBodyTransformation(const KROBodyTransformation&) { RaiseNotImplemented(); }

KROBodyTransformation& KROBodyTransformation::operator=(const KROBodyTransformation&) { RaiseNotImplemented(); }

void KROBodyTransformation::SetTransformation(const KROMathTransformation& transformation) {
  if (_op) _op->SetTransformation(transformation);
}

void KROBodyTransformation::Run() {
  if (_op) _op->Run();
}

KROBody* KROBodyTransformation::GetResult() const { return _op ? _op->GetResult() : nullptr; }
