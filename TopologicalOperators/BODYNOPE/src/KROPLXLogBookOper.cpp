// Entry of the result-cell naming.
#include "KROPLXLogBookOper.h"

#include "KROPLXJournalList.h"
#include "KROPLXJournalOperator.h"
#include "KROTopOperator.h"

void KROPLXLogBookOper::StoreJournal(E_Operators type, KROTopOperator* op) {
  if (!op || !op->GetResult()) return;
  const KROString* id = op->GetOperatorId();
  if (!id) return;
  KROPLXJournalOperator* naming = KROPLXJournalOperator::CreateInstance(id->c_str(), type, 0);
  if (!naming) return;
  Tass(op->GetJournal());
  // The names refer to the naming object, which therefore stays.
  naming->AssignJournalObj(op);
}
