// The installed sweep and its kinds: each host operation handed to the
// engine the sweep owns (KROSweepEngine.h, KROSweepKinds.h).
#include <memory>

#include "KROSweep.h"
#include "KROSweepEngine.h"
#include "KROSweepKinds.h"

namespace {

// The three helpers are static_casts, so nothing checks the engine's real type at run time. They
// hold only because each kind's constructor builds the matching engine: KROPrism a KROPrismEngine,
// KRORevol a KRORevolEngine, KROOffst a KROOffstEngine. Pairing a kind with another engine would
// make its accessors undefined behaviour.
KROPrismEngine& PrismOf(KROSweepEngine& engine) { return static_cast<KROPrismEngine&>(engine); }
KRORevolEngine& RevolOf(KROSweepEngine& engine) { return static_cast<KRORevolEngine&>(engine); }
KROOffstEngine& OffstOf(KROSweepEngine& engine) { return static_cast<KROOffstEngine&>(engine); }

}  // namespace

// Builds the plain engine, whereas the kinds below build their own and pass it to the next
// constructor.
KROSweep::KROSweep(KROGeoFactory* factory, KROBody* profile, KROBody* center, KROPLXJournalList* journal)
    : _engine(std::make_unique<KROSweepEngine>(factory, profile, center, journal)) {}

// Takes ownership of an engine already built by a kind. The pointer must not be null, since the
// forwarding methods dereference _engine without testing it.
KROSweep::KROSweep(std::unique_ptr<KROSweepEngine> engine) : _engine(std::move(engine)) {}

// Defaulted here, where KROSweepEngine.h is included, because unique_ptr needs the complete type
// to delete it. A kind's engine is deleted through a KROSweepEngine pointer, so that base needs a
// virtual destructor.
KROSweep::~KROSweep() = default;

void KROSweep::SetProfile(KROBody* profile) { _engine->SetProfile(profile); }
// const covers only the unique_ptr, not the engine it points to, so a const sweep still hands out
// a modifiable body.
KROBody* KROSweep::GetProfile() const { return _engine->GetProfile(); }
KROBody* KROSweep::GetCenter() const { return _engine->GetCenter(); }

// The fifth argument selects the overload: one geometry here, a list of cells below. A literal
// nullptr lands here, because it cannot bind to the list reference.
void KROSweep::SetLimit(KROLimit id, KROLimitType type, unsigned char axisReverted, double offset, KROGeometry* limit,
                        KROBody* propagationBody, KROPropagationType propagation, unsigned char thickness) {
  _engine->SetLimit(id, type, axisReverted, offset, limit, propagationBody, propagation, thickness);
}

// cells is a non-const reference, so the caller must pass a named list, and the engine receives
// that very list, not a copy made here.
void KROSweep::SetLimit(KROLimit id, KROLimitType type, unsigned char axisReverted, double offset,
                        KROListPtrKROCell& cells, KROBody* propagationBody, KROPropagationType propagation,
                        unsigned char thickness) {
  _engine->SetLimit(id, type, axisReverted, offset, cells, propagationBody, propagation, thickness);
}

// id is a plain int here, though SetLimit takes a KROLimit, and it reaches the engine without a
// range check.
KROSweepLimit* KROSweep::GetLimit(int id) const { return _engine->GetLimit(id); }
bool KROSweep::IsLocation(int id) const { return _engine->IsLocation(id); }
void KROSweep::SetProfileClosure(unsigned char closure, KROBody* body) { _engine->SetProfileClosure(closure, body); }
unsigned char KROSweep::GetProfileClosure() const { return _engine->GetProfileClosure(); }
bool KROSweep::ClosureCuts() const { return _engine->ClosureCuts(); }
void KROSweep::SetBoolean(KROBoolType type, KROBody* operand) { _engine->SetBoolean(type, operand); }
// type is an int reference, so a KROBoolType variable cannot be passed, although SetBoolean takes
// that enum.
KROBody* KROSweep::GetBoolean(int& type) const { return _engine->GetBoolean(type); }
void KROSweep::SetVirtualBoolean(unsigned char on) { _engine->SetVirtualBoolean(on); }
unsigned char KROSweep::IsOperationVirtual() const { return _engine->IsOperationVirtual(); }
void KROSweep::SetBothResult(unsigned char on) { _engine->SetBothResult(on); }
unsigned char KROSweep::IsBothResult() const { return _engine->IsBothResult(); }
void KROSweep::SetExtrapolationOnly(unsigned char on) { _engine->SetExtrapolationOnly(on); }
void KROSweep::SetOldShapeRequested(unsigned char on) { _engine->SetOldShapeRequested(on); }
void KROSweep::SetSimplification(unsigned char on) { _engine->SetSimplification(on); }
void KROSweep::SetFreezeMode(unsigned char on) { _engine->SetFreezeMode(on); }

// Nothing is caught here, so an exception from the engine reaches the caller. The result getters
// below do not call Run themselves; they only ask the engine for what it holds.
void KROSweep::Run() { _engine->Run(); }

KROBody* KROSweep::GetResult() const { return _engine->GetResult(); }
KROBody* KROSweep::GetBooleanResult() const { return _engine->GetBooleanResult(); }
unsigned char KROSweep::InvariantResult() const { return _engine->InvariantResult(); }
KROPLXJournalList* KROSweep::GetTopReport() const { return _engine->GetTopReport(); }
KROPLXJournalList* KROSweep::GetBooleanTopReport() const { return _engine->GetBooleanTopReport(); }
KROListPtrKROCell KROSweep::GetTopCellList() const { return _engine->GetTopCellList(); }
KROListPtrKROCell KROSweep::GetBottomCellList() const { return _engine->GetBottomCellList(); }
KROSweepType KROSweep::GetSweepType() const { return _engine->GetSweepType(); }
// Not const, unlike the getters around it, so it cannot be called through a const sweep.
KROMathPlane KROSweep::GetRefPlane() { return _engine->GetRefPlane(); }

// The vertex and edge pointers are passed by reference so that the engine can reseat the caller's
// own variables. The sides must be int16_t variables, as another integer type would not bind.
void KROSweep::GetBodyExtremities(KROBody* body, KROVertex*& first, KROEdge*& firstEdge, int16_t& firstSide,
                                  KROVertex*& last, KROEdge*& lastEdge, int16_t& lastSide) const {
  _engine->GetBodyExtremities(body, first, firstEdge, firstSide, last, lastEdge, lastSide);
}

void KROSweep::GetProfileExtremities(KROVertex*& first, KROEdge*& firstEdge, int16_t& firstSide, KROVertex*& last,
                                     KROEdge*& lastEdge, int16_t& lastSide) const {
  _engine->GetProfileExtremities(first, firstEdge, firstSide, last, lastEdge, lastSide);
}

void KROSweep::GetProfileCell(KROListPtrKROCell& added, KROListPtrKROCell& given) {
  _engine->GetProfileCell(added, given);
}

// ---- the prism

KROPrism::KROPrism(KROGeoFactory* factory, KROBody* profile, const KROMathDirection& direction, double start,
                   double end, KROPLXJournalList* journal)
    : KROSweep(std::make_unique<KROPrismEngine>(factory, profile, direction, start, end, journal)) {}

// The engine belongs to the KROSweep base, so it is still alive while a kind's destructor runs and
// is freed afterwards.
KROPrism::~KROPrism() = default;

// Returned by reference, so a caller needing the direction beyond the sweep's life should copy it;
// KRORevol::GetAxis returns by value.
const KROMathDirection& KROPrism::GetDirection() const { return PrismOf(Engine()).GetDirection(); }
double KROPrism::GetStartOffset() const { return PrismOf(Engine()).GetStartOffset(); }
double KROPrism::GetEndOffset() const { return PrismOf(Engine()).GetEndOffset(); }
void KROPrism::SetStiffenerMode(unsigned char mode, unsigned char side) {
  PrismOf(Engine()).SetStiffenerMode(mode, side);
}
// The mode is the return value and side comes back through the reference, whereas SetStiffenerMode
// takes both by value.
unsigned char KROPrism::GetStiffenerMode(unsigned char& side) const { return PrismOf(Engine()).GetStiffenerMode(side); }

void KROPrism::GetLength(const KROMathPoint& point, const KROMathDirection& direction, double& min, double& max) const {
  PrismOf(Engine()).GetLength(point, direction, min, max);
}

bool KROPrism::IsStiffener() const { return PrismOf(Engine()).IsStiffener(); }

// ---- the revolution

KRORevol::KRORevol(KROGeoFactory* factory, KROBody* profile, const KROMathAxis& axis, double start, double end,
                   KROPLXJournalList* journal)
    : KROSweep(std::make_unique<KRORevolEngine>(factory, profile, axis, start, end, journal)) {}

KRORevol::~KRORevol() = default;

KROMathAxis KRORevol::GetAxis() const { return RevolOf(Engine()).GetAxis(); }
// The angles are passed on as the engine gives them, with no conversion or reordering here.
double KRORevol::GetStartAngle() const { return RevolOf(Engine()).GetStartAngle(); }
double KRORevol::GetEndAngle() const { return RevolOf(Engine()).GetEndAngle(); }
unsigned char KRORevol::IsFullTurn() const { return RevolOf(Engine()).IsFullTurn(); }

void KRORevol::GetLength(const KROMathPoint& point, const KROMathDirection& direction, double& min, double& max) const {
  RevolOf(Engine()).GetLength(point, direction, min, max);
}

// ---- the offset

KROOffst::KROOffst(KROGeoFactory* factory, KROBody* profile, double offset, KROPLXJournalList* journal)
    : KROSweep(std::make_unique<KROOffstEngine>(factory, profile, offset, journal)) {}

// Offsets keep the caller's order: with 5.0 then 2.0, the engine gets first = 5.0 and second =
// 2.0, unsorted.
KROOffst::KROOffst(KROGeoFactory* factory, KROBody* profile, double first, double second, KROPLXJournalList* journal)
    : KROSweep(std::make_unique<KROOffstEngine>(factory, profile, first, second, journal)) {}

KROOffst::~KROOffst() = default;

double KROOffst::GetFirstOffset() const { return OffstOf(Engine()).GetFirstOffset(); }
double KROOffst::GetSecondOffset() const { return OffstOf(Engine()).GetSecondOffset(); }
int32_t KROOffst::HasTwoOffsets() const { return OffstOf(Engine()).HasTwoOffsets(); }

// ---- the general sweep

KROSweepDef::KROSweepDef(KROGeoFactory* factory, KROBody* profile, KROBody* center, KROExtrudeDef* definition,
                         KROPLXJournalList* journal)
    : KROSweep(std::make_unique<KROSweepDefEngine>(factory, profile, center, definition, journal)) {}

// Differs from the previous constructor only in the fourth argument's pointer type, so a literal
// nullptr there is ambiguous and needs a cast.
KROSweepDef::KROSweepDef(KROGeoFactory* factory, KROBody* profile, KROBody* center, KROExtruder* extruder,
                         KROPLXJournalList* journal)
    : KROSweep(std::make_unique<KROSweepDefEngine>(factory, profile, center, extruder, journal)) {}

// This kind forwards no accessors of its own, so it needs no cast helper and is driven through the
// KROSweep methods.
KROSweepDef::~KROSweepDef() = default;
