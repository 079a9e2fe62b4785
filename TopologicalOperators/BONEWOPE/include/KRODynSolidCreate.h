#ifndef KRODynSolidCreate_h
#define KRODynSolidCreate_h
// Creation of the dynamic solid operators, bound to the modeler that owns
// the factory as KRODynCreateTransformation is (KRODynCreate.h): the newer
// modeler's creators below are called directly, the older modeler's are
// looked up by name in "DynamicOpsLegacy.dll" (cached once found). An
// unrecognised modeler, or a missing library or creator, writes the binding
// error lines to the modeler's error stream and raises
// TopologicalOperatorsInternalError 0x20003; nothing is made then.
//
// The newer creators are exported under their plain names. Their operators
// check their inputs when run, raising TopologicalOperatorsInputError
// 0x20002 for a null, removed or foreign body; a failed Run leaves the
// factory and the inputs as they were. Each result is reported into the
// operator's journal (the journal checker passes on it) and, while the log
// book keeps journals, its cells are named by the operator's class.
#include "KROBrepOpsExport.h"
#include "KRODynOperators.h"
#include "KRODynTypes.h"
#include "KROListPtr.h"

#include "KROGeoOperator.h"

class KROBody;
class KROGeometry;
class KROCurve;
class KROGeoFactory;
class KROMathAxis;
class KROMathDirection;
class KROPLXJournalList;
class KROPlane;
class KROSurface;
class KROFace;
KRO_DECLARE_LISTPTR(KROFace);
KRO_DECLARE_LISTPTR(KROCurve);

// Union, intersection or removal (the first body minus the second) of two
// solids, into a new body; the inputs stay. Another boolean type raises
// TopologicalOperatorsInternalError 0x20003 when run.
// SetContactFacesForUnion and NoSimplif are accepted as hints.
KRO_BREPOPS_EXPORT KRODynBoolean* KRODynCreateBoolean(KROGeoFactory* factory, KRODynBooleanType type,
                                                      KROBody* first, KROBody* second,
                                                      KROPLXJournalList* journal);
extern "C" KRO_BREPOPS_EXPORT KRODynBoolean* KRODynCreateBooleanNUVO(KROGeoFactory* factory,
                                                                     KRODynBooleanType type, KROBody* first,
                                                                     KROBody* second, KROPLXJournalList* journal);

// A prism: the profile curves (chained into one closed wire lying on the
// plane) filled with a face and swept along the direction. SetLimit's
// offset limits are the start and end offsets along the direction (0 when
// not given); Until, Next and Last limits stop at the object given. With
// SetOperation and SetTrim, GetBooleanResult answers the operation of the
// swept solid with the trim body (a removal takes the solid from it).
// When run: TopologicalOperatorsInputError 0x20001 without a direction,
// 0x20003 for an empty list, a null curve or plane, curves that do not
// chain or leave the plane; the profile checker's error for an open or
// crossing profile; 0x20002 for an operation without a trim body.
KRO_BREPOPS_EXPORT KRODynPrism* KRODynCreatePrism(KROGeoFactory* factory, const KROMathDirection* direction,
                                                  const KROListPtrKROCurve& curves, KROPlane* plane,
                                                  KROPLXJournalList* journal);
extern "C" KRO_BREPOPS_EXPORT KRODynPrism* KRODynCreatePrismNUVO(KROGeoFactory* factory,
                                                                 const KROMathDirection* direction,
                                                                 const KROListPtrKROCurve& curves, KROPlane* plane,
                                                                 KROPLXJournalList* journal);

// A revolution of the profile (as the prism's) about the axis's third
// direction through its origin, from the start to the end angle (radians).
// Equal angles raise TopologicalOperatorsInputError 0x20001 when run; the
// profile as the prism's.
KRO_BREPOPS_EXPORT KRODynRevol* KRODynCreateRevol(KROGeoFactory* factory, const KROListPtrKROCurve& curves,
                                                  const KROMathAxis& axis, double start, double end,
                                                  KROPlane* plane, KROPLXJournalList* journal);
extern "C" KRO_BREPOPS_EXPORT KRODynRevol* KRODynCreateRevolNUVO(KROGeoFactory* factory,
                                                                 const KROListPtrKROCurve& curves,
                                                                 const KROMathAxis& axis, double start, double end,
                                                                 KROPlane* plane, KROPLXJournalList* journal);

// The curves where the surface meets the faces of the body, walked with
// BeginningPCurve and NextPCurve after Run: each a pcurve on the surface,
// limited to one curve of the intersection (the factory's). No body, no
// journal. When run: TopologicalOperatorsInputError 0x20001 for a null or
// removed surface, 0x20002 for a null or removed body.
KRO_BREPOPS_EXPORT KRODynIntersectionSurBody* KRODynCreateIntersectionSurBody(KROGeoFactory* factory,
                                                                              KROSurface* surface, KROBody* body,
                                                                              KROPLXJournalList* journal);
extern "C" KRO_BREPOPS_EXPORT KRODynIntersectionSurBody* KRODynCreateIntersectionSurBodyNUVO(
    KROGeoFactory* factory, KROSurface* surface, KROBody* body, KROPLXJournalList* journal);

// A new body of copies of the faces sewn into shells along the edges they
// share (the faces' own bodies stay). When run:
// TopologicalOperatorsInputError 0x20002 for an empty list or a null,
// removed or foreign face.
KRO_BREPOPS_EXPORT KRODynShellBody* KRODynCreateShellBody(KROGeoFactory* factory, const KROListPtrKROFace& faces,
                                                          KROPLXJournalList* journal);
extern "C" KRO_BREPOPS_EXPORT KRODynShellBody* KRODynCreateShellBodyNUVO(KROGeoFactory* factory,
                                                                         const KROListPtrKROFace& faces,
                                                                         KROPLXJournalList* journal);

// A general sweep of a profile (curves on a plane, faced as the prism's)
// along a center (curves chained end to end) with the rotation-minimising
// frame. On the newer modeler the creator is looked up as
// "KRODynCreateSweepNUVO" in "AdvancedTopoOps.dll". When run: the profile's
// refusals as the prism's; TopologicalOperatorsInputError 0x20005 for
// center curves that do not chain; an end profile (curves or plane) raises
// KROTopOpIntError 14 "TopOpIntNotImplemented".
KRO_BREPOPS_EXPORT KRODynSweep* KRODynCreateSweep(KROGeoFactory* factory, const KROListPtrKROCurve& center,
                                                  KROGeometry* reference, const KROListPtrKROCurve& profile,
                                                  KROPlane* plane, const KROListPtrKROCurve& endProfile,
                                                  KROPlane* endPlane, KROPLXJournalList* journal);

// A solid cut by a plane, a surface (within its current limits) or a skin
// body given with SetSplit, one side kept: type 0 the side the tool's
// normal points into (a skin's face normals), any other type the other.
// Cells the tool does not bound are kept and answered by
// GetUnknownPositionCells; a tool that does not divide the body gives a
// copy of it, and GetRelimitation then answers 0 (1 after a cut). When run:
// TopologicalOperatorsInputError 0x20002 for a null, removed or foreign
// body or skin, 0x20001 without a tool or for a removed one.
KRO_BREPOPS_EXPORT KRODynSplit* KRODynCreateSplit(KROGeoFactory* factory, KROBody* body, KRODynSplitType type,
                                                  KROPLXJournalList* journal);
extern "C" KRO_BREPOPS_EXPORT KRODynSplit* KRODynCreateSplitNUVO(KROGeoFactory* factory, KROBody* body,
                                                                 KRODynSplitType type, KROPLXJournalList* journal);

// Fillet, chamfer and draft: the fillet driver (KROMultiRibbonFillet) and
// the draft driver (KROMultiDraft) run on a full copy of the body, which is
// the result (the body stays). A fillet edge record is a constant fillet
// request per chain of its edges, its radii placed on their edges; a
// face-removing record a tritangent request (its left, removed and right
// faces); a chamfer record a chamfer request of its type per chain, its first value
// measured on its support faces (the reference faces) when it has some; a
// draft domain one queued draft per angle of its records (degrees, as the
// driver takes them), neutral about its neutral face or shell of the body,
// or reflect. When run: TopologicalOperatorsInputError 0x20002 for a null,
// removed or foreign body, a cell not of the body, no record, no neutral
// element; 0x20001 for a radius, length or angle that is not finite and
// positive where it must be; KROTopOpIntError 14 "TopOpIntNotImplemented"
// for face/face fillets, kept edges, draft domains adding
// or removing matter, neutral elements off the body and parting elements;
// the drivers' errors as they are. A failure leaves the body, the journal
// and the factory as they were.
KRO_BREPOPS_EXPORT KRODynFillet* KRODynCreateFillet(KROGeoFactory* factory, KROBody* body,
                                                    KROPLXJournalList* journal);
extern "C" KRO_BREPOPS_EXPORT KRODynFillet* KRODynCreateFilletNUVO(KROGeoFactory* factory, KROBody* body,
                                                                   KROPLXJournalList* journal);
KRO_BREPOPS_EXPORT KRODynChamfer* KRODynCreateChamfer(KROGeoFactory* factory, KROBody* body,
                                                      KROPLXJournalList* journal);
extern "C" KRO_BREPOPS_EXPORT KRODynChamfer* KRODynCreateChamferNUVO(KROGeoFactory* factory, KROBody* body,
                                                                     KROPLXJournalList* journal);
KRO_BREPOPS_EXPORT KRODynDraft* KRODynCreateDraft(KROGeoFactory* factory, KROBody* body, KRODynDraftType type,
                                                  KROPLXJournalList* journal);
extern "C" KRO_BREPOPS_EXPORT KRODynDraft* KRODynCreateDraftNUVO(KROGeoFactory* factory, KROBody* body,
                                                                 KRODynDraftType type, KROPLXJournalList* journal);
// Inner and outer offsets of the shell's walls.
KRO_BREPOPS_EXPORT KRODynShell* KRODynCreateShell(KROGeoFactory* factory, KROBody* body, double inner, double outer,
                                                  KROPLXJournalList* journal);
extern "C" KRO_BREPOPS_EXPORT KRODynShell* KRODynCreateShellNUVO(KROGeoFactory* factory, KROBody* body, double inner,
                                                                 double outer, KROPLXJournalList* journal);
KRO_BREPOPS_EXPORT KRODynThickness* KRODynCreateThickness(KROGeoFactory* factory, KROBody* body,
                                                          KROPLXJournalList* journal);
extern "C" KRO_BREPOPS_EXPORT KRODynThickness* KRODynCreateThicknessNUVO(KROGeoFactory* factory, KROBody* body,
                                                                         KROPLXJournalList* journal);

// Reflect lines of a face seen along a direction at an angle. On the newer
// modeler the creator is looked up as "KRODynCreateReflectNUVO" in
// "BrepOps.dll", which exports none until reflect lines come: the lookup
// failure lines and TopologicalOperatorsInternalError 0x20003.
KRO_BREPOPS_EXPORT KRODynReflect* KRODynCreateReflect(KROGeoFactory* factory, KROFace* face,
                                                      const KROMathDirection& direction, double angle,
                                                      KROSkillValue skill);
#endif
