// The develop operator's front: the creator checks the inputs; Run builds
// the develop initialisation and ribbon operator of the fillet module and
// runs them in one try block that converts the platform's errors.
#include "KROTopDevelop.h"

#include <map>
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KRODevelopRibbon.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROMathPoint.h"
#include "KROPoint.h"
#include "KROVertex.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROHybAssembly.h"
#include "KROHybOperator.h"
#include "KROShell.h"
#include "KROTopOpErrorCommon.h"
#include "KROTopOpErrorConverter.h"
#include "KROTopOpInError.h"
#include "KROUnicodeString.h"

namespace {

// A negative dimension means the message takes no parameter; only the dimension check of the
// creator passes one.
[[noreturn]] void RaiseInput(unsigned int number, const char* key, int dimension = -1) {
  KROTopOpInError* error = new KROTopOpInError(number, key, KRO_BREPOPS_CATALOG);
  if (dimension >= 0) {
    KROUnicodeString text;
    text.BuildFromNum(dimension, "%d");
    // Sixteen zeroed characters hold any 32-bit int in decimal, at most 11 characters with its
    // sign, and the terminator.
    char buffer[16] = {};
    text.ConvertToChar(buffer, static_cast<int>(sizeof buffer));
    error->AddNLSParameter(buffer);
  }
  error->Throw(__FILE__, __LINE__, nullptr);
  // Tells the compiler that Throw does not come back, which the noreturn promise of this function
  // relies on.
  __builtin_unreachable();
}

// Whether the body is one open wire whose two free ends lie within the
// resolution of each other (a closed guide whose ribbon did not close).
bool EndsMeet(KROBody* body) {
  if (body->GetNbDomains() != 1) return false;
  KRODomain* wire = body->GetDomain(1);
  if (wire->IsClosed()) return false;
  // Counts how many edge ends fall on each vertex. For edges A-B, B-C, C-D the counts are A 1, B
  // 2, C 2, D 1, so A and D are the free ends.
  std::map<KROVertex*, int> uses;
  for (int32_t i = 1; i <= wire->GetNbCellUses(); ++i) {
    KROEdge* edge = dynamic_cast<KROEdge*>(wire->GetCell(i));
    if (!edge) return false;
    KROVertex *a = nullptr, *b = nullptr;
    edge->GetVertices(&a, &b);
    ++uses[a];
    ++uses[b];
  }
  std::vector<KROVertex*> ends;
  for (const auto& u : uses)
    if (u.second == 1) ends.push_back(u.first);
  // A chain whose first and last edges share one vertex leaves no count of 1 and answers false
  // here, as does a branching wire with three free ends. The null tests are needed because a
  // missing vertex is counted under the null key like any other.
  if (ends.size() != 2 || !ends[0] || !ends[1] || !ends[0]->GetPoint() || !ends[1]->GetPoint()) return false;
  const double res = body->GetFactory()->GetResolution(0);
  return ends[0]->GetPoint()->GetMathPoint().DistanceTo(ends[1]->GetPoint()->GetMathPoint()) <= res;
}

class KROTopDevelopImp final : public KROTopDevelop {
 public:
  KROTopDevelopImp(KROGeoFactory* factory, KROPLXJournalList* journal, KROBody* wireBody, KROBody* firstSkin,
                   KROBody* secondSkin, KROSurTo2DGlobalMapping* first, KROSurTo2DGlobalMapping* second)
      : _factory(factory),
        _journal(journal),
        _wireBody(wireBody),
        _firstSkin(firstSkin),
        _secondSkin(secondSkin),
        _first(first),
        _second(second) {}
  // Clears the pointers and deletes nothing: the result and the input bodies stay in the factory
  // after the operator is gone.
  ~KROTopDevelopImp() override {
    _factory = nullptr;
    _result = nullptr;
    _journal = nullptr;
    _wireBody = _firstSkin = _secondSkin = nullptr;
    _first = _second = nullptr;
    _startFace = nullptr;
  }

  void Run() override;
  KROBody* GetResult() override { return _result; }
  // Takes effect only when called before Run, which hands the face to the initialisation; without
  // a call it stays null.
  void SetStartFace(KROFace* face) override { _startFace = face; }

 private:
  KROGeoFactory* _factory;
  KROBody* _result = nullptr;
  KROPLXJournalList* _journal;
  KROBody* _wireBody;
  KROBody* _firstSkin;
  KROBody* _secondSkin;
  KROSurTo2DGlobalMapping* _first;
  KROSurTo2DGlobalMapping* _second;
  KROFace* _startFace = nullptr;
};

void KROTopDevelopImp::Run() {
  // The creator has checked that each body has exactly one domain, so domain 1 is the whole wire
  // or skin.
  KRODomain* wire = _wireBody->GetDomain(1);
  KROShell* firstShell = dynamic_cast<KROShell*>(_firstSkin->GetDomain(1));
  KROShell* secondShell = dynamic_cast<KROShell*>(_secondSkin->GetDomain(1));
  KRO_TRY {
    _result = _factory->CreateBody();
    // The operator cleans its initialisation up when it goes: it goes first.
    std::unique_ptr<KRODevelopInit> init(new KRODevelopInit(_journal, _result, _wireBody, wire, _firstSkin,
                                                            firstShell, _secondSkin, secondShell, _startFace,
                                                            _first, _second));
    std::unique_ptr<KRODevelopTopOp> op(new KRODevelopTopOp(_journal, _result));
    op->Append(init.get());
    op->Run(1);
    op.reset();
    // Pieces that meet end to end (several ribbons, or a closed guide's
    // ribbon, which does not close on itself) are chained into wires.
    if (_result->GetNbDomains() > 1 || EndsMeet(_result)) {
      // The assembly builds a separate body from the ribbon pieces. The unchained body is removed
      // only once the chained one exists; if the chaining raises, _result still names the old body
      // and the catch block removes it.
      std::unique_ptr<KROHybOperator> chain(CreateHybWireAssembly(_factory, _result, 1, _journal));
      chain->Run();
      KROBody* chained = chain->GetResult();
      _factory->Remove(_result, 1);
      _result = chained;
    }
  }
  KRO_CATCH(KROError, e) {
    // The result body is created before the operator runs, so a failure can leave it partly
    // filled. Removing it and clearing the pointer makes GetResult answer null after a failed run.
    if (_result) {
      _factory->Remove(_result, 1);
      _result = nullptr;
    }
    // The converter raises a converted error itself; the Throw after it is reached for errors it
    // lets pass, which go on to the caller unchanged.
    KROTopOpErrorConverter(e);
    e->Throw(nullptr, 0, nullptr);
  }
  KRO_ENDTRY
}

}  // namespace

KROTopDevelop::~KROTopDevelop() = default;

KROTopDevelop* CreateTopOpDevelop(KROGeoFactory* factory, KROBody* wireBody, KROBody* firstSkin, KROBody* secondSkin,
                                  KROSurTo2DGlobalMapping* firstMapping, KROSurTo2DGlobalMapping* secondMapping,
                                  KROPLXJournalList* journal) {
  // The checks run as three passes over all bodies, and the order matters: the domain count needs
  // non-null bodies, and the dimension test needs domain 1 to exist.
  KROBody* const bodies[3] = {wireBody, firstSkin, secondSkin};
  for (KROBody* b : bodies)
    if (!b) RaiseInput(0, "TopOpInNull");
  for (KROBody* b : bodies)
    if (b->GetNbDomains() != 1) RaiseInput(12, "TopOpInNonConnectedBody");
  // Expected dimensions in the order of bodies: 1 for the wire, 2 for each skin. A wire given as
  // first skin has dimension 1 where 2 is expected, so error 7 is raised with the parameter "2",
  // the expected value and not the one found.
  const int expected[3] = {1, 2, 2};
  for (int i = 0; i < 3; ++i)
    if (bodies[i]->GetDomain(1)->GetLowDimension() != expected[i]) RaiseInput(7, "TopOpInInvalidDimension", expected[i]);
  return new KROTopDevelopImp(factory, journal, wireBody, firstSkin, secondSkin, firstMapping, secondMapping);
}
