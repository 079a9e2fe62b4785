/*
 * Gives callers one abstract type per solid operation, so code can drive an operator without
 * knowing which modeler implements it. Each interface derives from KRODynOperator, which supplies
 * the shared life cycle and the access to a boolean step's result and journal, and most add pure
 * virtual setters or result readers. Input goes in through the setters before the run, and
 * solutions, curves or cells are read back after it. Because an implementation may come from a
 * separately loaded library, the order and signatures of the virtual functions are a binary
 * contract: inserting or moving one shifts the slots that callers use.
 */
#ifndef KRODynOperators_h
#define KRODynOperators_h
#include <cstdint>

#include "KROBrepOpsExport.h"
#include "KROCell.h"
#include "KRODynDraftDomain.h"
#include "KRODynFilletRibbon.h"
#include "KRODynMassProperties1DOnEdge.h"
#include "KRODynMassProperties2D.h"
#include "KRODynMassProperties3D.h"
#include "KRODynOperator.h"
#include "KRODynTypes.h"
#include "KROFace.h"
#include "KROMathPoint.h"

// These types appear below only as pointers or references, so declarations are enough here; code
// that implements or calls the operations with real objects needs their full headers.
class KROCrvParam;
class KROGeometry;
class KROMathLine;
class KROMathPlane;
class KROMathTransformation;
class KROMathVector;
class KROPCurve;
class KROPlane;
class KROSurface;

// Abstract interfaces of the solid operators of the dynamic layer. A caller
// obtains one from its creation function, calls its setters, runs it, reads
// its result and deletes it (or calls Remove). The operations below come, in
// this order, after those of KROTopOperator. Operations that take a record
// pointer keep the pointer: the record stays the caller's and must live
// until the operator has run. The interfaces hold no data of their own.
#define KRO_DYN_INTERFACE_BASICS(Class)                                        \
 public:                                                                       \
  Class(KROGeoFactory* factory, KROPLXJournalList* journal);                   \
  ~Class() override;                                                           \
  Class(const Class&) = default;                                               \
  Class& operator=(const Class&) = default;

class KRO_BREPOPS_EXPORT KRODynBoolean : public KRODynOperator {
  // The macro leaves the access level public, so the operations after it are public too. Its
  // defaulted copying goes through KRODynOperator: a copy shares the boolean result and journal,
  // but the source keeps ownership of the journal, so the copy's pointer dangles once the source
  // has deleted it.
  KRO_DYN_INTERFACE_BASICS(KRODynBoolean)
  virtual void SetContactFacesForUnion(KROBody* body, const KROListPtrKROFace& faces) = 0;
  // Takes no argument, so this interface offers no way to turn the choice back once it is made.
  virtual void NoSimplif() = 0;
};

class KRO_BREPOPS_EXPORT KRODynChamfer : public KRODynOperator {
  KRO_DYN_INTERFACE_BASICS(KRODynChamfer)
  virtual void Append(KRODynChamferRibbon* ribbon) = 0;
  virtual void SetPrevisualizationOnly() = 0;
};

class KRO_BREPOPS_EXPORT KRODynDraft : public KRODynOperator {
  KRO_DYN_INTERFACE_BASICS(KRODynDraft)
  virtual void Add(KRODynDraftDomain* domain) = 0;
  // This overload and the next two differ only in the type of the first argument, so a bare
  // nullptr there is ambiguous and does not compile; a typed pointer is needed.
  virtual void Add(KROPlane* plane, int16_t value, unsigned char flag) = 0;
  virtual void Add(KROSurface* surface, int16_t value, unsigned char flag) = 0;
  virtual void Add(KROBody* body, int16_t value, unsigned char flag) = 0;
};

// The ribbon's static type selects the Append overload. A pointer to the common base
// KRODynFilletRibbon matches none of them, so code holding a mixed list must recover the concrete
// type first. A chamfer ribbon shares that base but is not accepted here.
class KRO_BREPOPS_EXPORT KRODynFillet : public KRODynOperator {
  KRO_DYN_INTERFACE_BASICS(KRODynFillet)
  virtual void Append(KRODynRemoveFaceFilletRibbon* ribbon) = 0;
  virtual void Append(KRODynEdgeFilletRibbon* ribbon) = 0;
  virtual void Append(KRODynFaceFaceFilletRibbon* ribbon) = 0;
  virtual void SetPrevisualizationOnly() = 0;
};

class KRO_BREPOPS_EXPORT KRODynPrism : public KRODynOperator {
  KRO_DYN_INTERFACE_BASICS(KRODynPrism)
  virtual void SetLimit(KRODynLimit limit, KRODynLimitType type, unsigned char flag, double offset,
                        KROGeometry* limitObject, KROGeometry* limitSupport, KRODynPropagationType propagation) = 0;
  // Asks for a boolean step after the main shape. Its body is read with GetBooleanResult and its
  // journal with GetBooleanJournal, which also passes ownership of the journal to the caller.
  virtual void SetOperation(KRODynBooleanType operation) = 0;
  virtual void SetTrim(KROBody* body) = 0;
  virtual void SetClosure(unsigned char closure) = 0;
  virtual void SetStiffenerMode(unsigned char mode, unsigned char flag) = 0;
  virtual void SetBothResult(unsigned char both) = 0;
};

// Close to the prism interface, but SetLimit takes an angle where the prism takes a flag and an
// offset, and there is no stiffener mode.
class KRO_BREPOPS_EXPORT KRODynRevol : public KRODynOperator {
  KRO_DYN_INTERFACE_BASICS(KRODynRevol)
  virtual void SetLimit(KRODynLimit limit, KRODynLimitType type, double angle, KROGeometry* limitObject,
                        KROGeometry* limitSupport, KRODynPropagationType propagation) = 0;
  virtual void SetOperation(KRODynBooleanType operation) = 0;
  virtual void SetTrim(KROBody* body) = 0;
  virtual void SetClosure(unsigned char closure) = 0;
  virtual void SetBothResult(unsigned char both) = 0;
};

class KRO_BREPOPS_EXPORT KRODynShell : public KRODynOperator {
  KRO_DYN_INTERFACE_BASICS(KRODynShell)
  virtual void Append(const KROListPtrKROFace& faces, double inner, double outer) = 0;
  virtual void Append(const KROListPtrKROFace& faces) = 0;
};

// Adds no operation to the base, so the operator's specific input has to be supplied when it is
// created.
class KRO_BREPOPS_EXPORT KRODynShellBody : public KRODynOperator {
  KRO_DYN_INTERFACE_BASICS(KRODynShellBody)
};

class KRO_BREPOPS_EXPORT KRODynSplit : public KRODynOperator {
  KRO_DYN_INTERFACE_BASICS(KRODynSplit)
  virtual void SetSplit(KROBody* body) = 0;
  virtual void SetSplit(KROSurface* surface) = 0;
  virtual void SetSplit(KROPlane* plane) = 0;
  // Fills a list supplied by the caller, unlike the boolean journal, which is returned as a
  // pointer.
  virtual void GetUnknownPositionCells(KROListPtrKROCell& cells) = 0;
  virtual unsigned char GetRelimitation() = 0;
};

class KRO_BREPOPS_EXPORT KRODynThickness : public KRODynOperator {
  KRO_DYN_INTERFACE_BASICS(KRODynThickness)
  virtual void Append(const KROListPtrKROFace& faces, double offset) = 0;
  virtual void SetDefaultOffsetValue(double offset) = 0;
};

class KRO_BREPOPS_EXPORT KRODynTransformation : public KRODynOperator {
  KRO_DYN_INTERFACE_BASICS(KRODynTransformation)
  // How the transformation reports its cells; the implementations give the
  // values their meaning.
  enum KRODynReportMode : int32_t { KRODynReportDefault = 0 };
  virtual void SetTranslation(const KROMathVector& vector) = 0;
  virtual void SetRotation(double angle, const KROMathLine& axis) = 0;
  // The angle comes last here but first in the overload above, where a line replaces the origin
  // and axis vector.
  virtual void SetRotation(const KROMathPoint& origin, const KROMathVector& axis, double angle) = 0;
  // The newer modeler accepts only similitudes of positive ratio: with a mirror or an affinity,
  // its Run raises KROTopOpIntError 14 before anything is made.
  virtual void SetSymmetry(const KROMathPlane& plane) = 0;
  virtual void SetAffinity(const KROMathPlane& plane, double ratio) = 0;
  // The sign of the ratio matters for the newer modeler: 2.0 is a similitude it can run, while
  // -1.0 is not one of positive ratio and is refused at Run.
  virtual void SetScaling(const KROMathPoint& centre, double ratio) = 0;
  virtual void SetTransformation(const KROMathTransformation& transformation) = 0;
  // In the newer modeler 0 reports nothing and any other value reports each copied cell as
  // modified into its image. KROBodyTransformation uses 0 for journal type 23 and 1 otherwise; 1
  // has no enumerator, but the enum's fixed int32_t base makes a cast to it valid.
  virtual void SetReportMode(KRODynReportMode mode) = 0;
  virtual void SetJournalInfo(unsigned char on) = 0;
  virtual void SetNewJournal(KROPLXJournalList* journal) = 0;
};

// Solutions of a curve/body intersection, walked with Beginning and
// NextSolution (non-zero while there is one).
class KRO_BREPOPS_EXPORT KRODynIntersectionCrvBody : public KRODynOperator {
  KRO_DYN_INTERFACE_BASICS(KRODynIntersectionCrvBody)
  virtual void Beginning() = 0;
  // Call it after Beginning and before each GetSolution. With two solutions it answers non-zero
  // twice and then 0, which ends the loop.
  virtual unsigned char NextSolution() = 0;
  virtual void GetSolution(KROCrvParam& param) = 0;
};

// Pcurves of a surface/body intersection, walked with BeginningPCurve and
// NextPCurve (non-zero while there is one).
class KRO_BREPOPS_EXPORT KRODynIntersectionSurBody : public KRODynOperator {
  KRO_DYN_INTERFACE_BASICS(KRODynIntersectionSurBody)
  virtual void BeginningPCurve() = 0;
  // Same protocol as the curve/body walk: test the answer before each GetPCurve.
  virtual unsigned char NextPCurve() = 0;
  virtual KROPCurve* GetPCurve() = 0;
};

// Reflect lines of a face seen along a direction. It takes no journal.
class KRO_BREPOPS_EXPORT KRODynReflect : public KRODynOperator {
 public:
  // The members are written out because the macro would declare a constructor with a journal
  // parameter.
  explicit KRODynReflect(KROGeoFactory* factory);
  ~KRODynReflect() override;
  KRODynReflect(const KRODynReflect&) = default;
  KRODynReflect& operator=(const KRODynReflect&) = default;
  virtual void SetRelimitationBody(KROBody* body) = 0;
  virtual void SetOrientation(int16_t orientation) = 0;
  virtual int32_t GetNumberOfCurves() = 0;
  virtual KROGeometry* GetCurve(int32_t position) = 0;
};

class KRO_BREPOPS_EXPORT KRODynSweep : public KRODynOperator {
  KRO_DYN_INTERFACE_BASICS(KRODynSweep)
  virtual void SetOperation(KRODynBooleanType operation) = 0;
  virtual void SetTrim(KROBody* body) = 0;
  virtual void SetClosure(unsigned char closure) = 0;
  virtual void SetBothResult(unsigned char both) = 0;
  // Takes a single value per limit, with no limit type, limit object or propagation, so the limit
  // records below do not fit this call.
  virtual void SetLimit(KRODynLimit limit, double value) = 0;
};

#undef KRO_DYN_INTERFACE_BASICS

// Limits of a prism or a revolution, as a record.
struct KRO_BREPOPS_EXPORT KRODynPrismLimit {
  // The fields mirror the arguments of KRODynPrism::SetLimit except the limit it applies to and
  // the flag, which the caller must supply separately. The geometry pointers are not owned:
  // copying a record shares them and destroying it deletes nothing.
  KRODynLimitType type = KROLimOffsetFromProfile;
  double offset = 0.0;
  KROGeometry* limitObject = nullptr;
  KROGeometry* limitSupport = nullptr;
  KRODynPropagationType propagation = KROPropagSingle;
};

// Counterpart for KRODynRevol::SetLimit, with an angle in place of the offset; only the choice of
// limit is left out. The geometry is likewise only referred to, so it must outlive the record's
// use.
struct KRO_BREPOPS_EXPORT KRODynRevolLimit {
  KRODynLimitType type = KROLimOffsetFromProfile;
  double angle = 0.0;
  KROGeometry* limitObject = nullptr;
  KROGeometry* limitSupport = nullptr;
  KRODynPropagationType propagation = KROPropagSingle;
};

#endif
