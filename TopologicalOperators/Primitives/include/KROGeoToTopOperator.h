#ifndef KROGeoToTopOperator_h
#define KROGeoToTopOperator_h
#include <cstdint>
#include <functional>
#include <memory>

#include "KROBody.h"
#include "KROPLXJournal.h"
#include "KROTopOperator.h"

class KRODomain;
class KROGeometry;
class KROPLXJournalInfo;
class KROTopologicalOperator;

// Common base of the operators that turn geometry into topology (vertex,
// edge, face, skin and wire operators). The cells are built in a working
// body of the factory; the finished domains are handed to the target body
// given at construction, or, without one, the working body becomes the
// result. The base also holds the gap tolerance (0.001 by default), the
// freeze mode applied to the result whenever it is handed out, and an
// auxiliary topological operator of the platform.
//
// Replay text: while the log book records, the operations write the lines
// that replay them, each inside one log-book item.
class KRO_BREPOPS_EXPORT KROGeoToTopOperator : public KROTopOperator {
 public:
  // Removes the working body unless it is the result, and deletes the
  // auxiliary operator.
  ~KROGeoToTopOperator() override;

  // The result body (null before Run without a target body). Writes
  //     KROBody *<body>;                        (first time only)
  //     <body> = <operator>->GetResult();
  // or "    /*WARNING EMPTY RESULT*/ <operator>->GetResult();", and completes
  // (freezes) the body when the freeze mode is on.
  KROBody* GetResult() const override;
  // The journal reports go to (KROTopOperator::GetJournal).
  KROPLXJournalList* GetReport() const;
  // One item into the report journal: the origin and the result each in a
  // one-element list. Nothing without a journal.
  void Report(KROPLXJournal::Type type, const KROGeometry* origin, const KROGeometry* result,
              KROPLXJournalInfo* info);

  KROBodyFreezeMode GetFreezeMode() const { return _freeze; }
  void SetFreezeMode(KROBodyFreezeMode mode);
  // Gap under which two points meet; stored as given.
  double GetTolerance() const { return _tolerance; }
  void SetTolerance(double tolerance);

  // Not copied: the operator owns its auxiliary operator and its working body.
  KROGeoToTopOperator(const KROGeoToTopOperator& other) = delete;
  KROGeoToTopOperator& operator=(const KROGeoToTopOperator& other) = delete;

 protected:
  // Raises KROTopOpInError "TopOpInNull" (0) for a null factory.
  KROGeoToTopOperator(KROGeoFactory* factory, KROBody* target, KROBodyFreezeMode freeze,
                      KROPLXJournalList* journal);

  // Hands the domains of the working body over to the target body (those it
  // does not hold yet, in order); the cells stay where they are.
  // Refuses a target body that was removed since the operator was made
  // (KROTopOpInError "GeoObInRemoved"); every Run calls it first.
  void CheckTarget() const;
  void FillResultBody();
  // The common end of a Run: FillResultBody into a distinct target body,
  // else the working body becomes the result.
  void HandOver();
  // The frame of a recorded Run: while the log book records, the lines that
  // replay it (the operator named, then run) inside one log-book item that
  // stays open to the end; the target checked (CheckTarget); `build`; the
  // result handed over (HandOver); the run logged as `logType` when journals
  // are kept. Answers 0.
  int RunRecorded(int32_t logType, const std::function<void()>& build);
  // Without a target body: removes the fresh body the base made and leaves
  // the result null (Run then makes the working body the result).
  void DropFreshResult();
  // The result body without replay text.
  KROBody* ResultBody() const { return _resultBody; }
  void SetResultBody(KROBody* body);
  // Completes the result body with the class name when the freeze mode is on.
  void FreezeResult(const char* name) const;
  // The operator's identifier in replay text ("" when it has none).
  const char* Identifier() const;
  // While the log book records, gives an operator without identifier a new
  // one drawn from the log book with the class name as prefix, so that its
  // replay lines name it.
  void NameOperator(const char* className);

  double _tolerance;
  KROBody* _workingBody;
  KRODomain* _builtDomain;
  KROBodyFreezeMode _freeze;
  std::unique_ptr<KROTopologicalOperator> _auxiliary;

 private:
  KROBody* _resultBody;
  KROBody* _freshBody;  // made for a missing target until a derived constructor drops it
  bool _hadTarget;
};

#endif
