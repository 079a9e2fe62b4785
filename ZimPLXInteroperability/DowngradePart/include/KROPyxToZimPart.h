#ifndef KROPyxToZimPart_h
#define KROPyxToZimPart_h
// The part layer of the newer-to-older translation.
#include <memory>
#include <vector>

#include "KROBaseUnknown.h"
#include "KRODowngradePartExport.h"
#include "KROListPtr.h"
#include "KROMetaClass.h"

class KROBrpScope;
class KRODocument;
class KROError;
class KROGeoFactory;
class KROPart;

// The B-rep scopes of a part's bodies (not owned: the part's graph owns
// them).
typedef std::vector<KROBrpScope*> PyxToZimScopeList;

// The result code of a run for an error a caller caught: by the error's
// exact class name, then its number. Geometry internal errors: 0x20009 2,
// 0x2000a 3, 0x2000b 4, any other 5; geometry creation errors 5;
// transformation internal errors: 0x20001 20, 0x20002 21, 0x20003, 0x20004
// and 0x20006 22, 0x20005 23, 0x20007 25, any other 24; transformation
// creation errors 24; an error of any other class (a derived class
// included), or none, 1. Never fails.
KRO_DOWNGRADEPART_EXPORT int PyxToZimGetErrorNum(KROError* error);

// The lists a part's reading fills: datums and other geometry, bodies
// (null while nothing was added; a null solid list is a part without
// bodies) and the B-rep scopes of the bodies. One reference is held on
// each object of the two lists, given back with the lists.
struct KRO_DOWNGRADEPART_EXPORT PyxToZimPartLists {
  PyxToZimPartLists() = default;
  PyxToZimPartLists(const PyxToZimPartLists&) = delete;
  PyxToZimPartLists& operator=(const PyxToZimPartLists&) = delete;
  ~PyxToZimPartLists();
  // Appends the object to the list (made when null), taking a reference.
  static void Append(std::unique_ptr<KROListPtrKROBaseUnknown>& list, KROBaseUnknown* object);
  std::unique_ptr<KROListPtrKROBaseUnknown> datums;
  std::unique_ptr<KROListPtrKROBaseUnknown> solids;
  std::unique_ptr<PyxToZimScopeList> scopes;
};

// Translates the part of a document into its older model: the datums and
// other geometry the part shows into its "KROGEO3D" container (the first
// container of the root container whose type begins with "KROGEO3D",
// else a new one), its bodies into a new "KROSOLCR" container, one older
// solid per body, and the bodies' generic naming onto the older objects.
// When the older model's status (samaut) is 0 and the part has a B-rep
// container, a "KROPyxToZimCont" container records the translation.
// code receives the passes' result code. Raises
// PyxToZimTransformationInternalError 0x20005 for a document that holds
// no part, 0x20004 for a part without geometry container (before anything
// is read or made) or with bodies and no B-rep container; errors of the
// passes go on unchanged, the containers made so far kept.
KRO_DOWNGRADEPART_EXPORT void PyxToZimPartMigrate(KRODocument* document, int& code);

// Reads the part of a document into the lists: from its visualised-body
// container when it has one (ReadPartByVisuBodies), the bodies' scopes
// then from its B-rep container; a part without that container is read
// as holding only datums (none: the early layout's features are not
// kept by the document). Raises 0x20005 when the document holds no part,
// 0x20004 when the part has bodies but no B-rep container. Answers 0.
KRO_DOWNGRADEPART_EXPORT int ReadPart(KRODocument* document, PyxToZimPartLists& lists);
// The shown objects of a part: datums (mode 2), others (mode 3, read only
// after three datums at least), solids (mode 1), else the fallback (mode
// 0) into the solid list. E_FAIL when the part has no visualised-body
// container, or nothing was read; else 0.
KRO_DOWNGRADEPART_EXPORT int ReadPartByVisuBodies(KROPart* part, PyxToZimPartLists& lists);
// Appends the shown objects of a mode that are geometry to the list.
// E_FAIL without a visualised-body container; else 0.
KRO_DOWNGRADEPART_EXPORT int GetPyxVisuBody(KROPart* part, std::unique_ptr<KROListPtrKROBaseUnknown>& list,
                                            int mode);
// Makes the scope list: the scope the part's B-rep graph associates with
// each body (bodies without one skipped). E_FAIL without a B-rep
// container; else 0.
KRO_DOWNGRADEPART_EXPORT int GetScopesAssocToBodies(KROPart* part, PyxToZimPartLists& lists);
// The geometry associated with the nodes of the scopes (null scopes
// skipped), scope by scope, node by node, in their order; one reference
// taken on each for the caller.
KRO_DOWNGRADEPART_EXPORT KROListPtrKROBaseUnknown InterfacesAssociatedToNodes(const PyxToZimScopeList* scopes);

// Carries the generic naming of a part's B-rep graph (the graph of the
// first scope of the list) over to the older objects: input and output
// are a translation's lists, position for position, the last `bodies`
// entries the bodies. Each scope of the graph gets the older objects of
// the bodies that were associated with it, each node the older objects
// made from the objects it was associated with (each occurrence in the
// input, in list order); every scope and node is rewritten, emptied when
// nothing is found. An empty or null scope list changes nothing.
// Answers 0.
KRO_DOWNGRADEPART_EXPORT int MigrGenericNaming(const PyxToZimScopeList* scopes, int bodies,
                                               const KROListPtrKROBaseUnknown& input,
                                               const KROListPtrKROBaseUnknown& output);

// The two translation passes of a part, from the newer factory source:
// its datums and other geometry (null: none) into the datum container's
// factory geo3d (build mode 0); then, only when the part has bodies
// (solids not null), the geometry of its scopes' nodes followed by its
// bodies into the solid container's factory solcr (build mode 1, one
// result per body), and, when the older model's status is 0 and scopes
// are given, the generic naming onto the older objects. code receives the
// first pass's code when that is not 0, else the second's. Each distinct
// object a pass returns is released once; the callers keep their lists.
// Errors of the passes go on to the caller, the first pass's elements
// staying in its model. Answers 0.
KRO_DOWNGRADEPART_EXPORT int MigrPart(KROGeoFactory* source, const KROListPtrKROBaseUnknown* datums,
                                      const KROListPtrKROBaseUnknown* solids, const PyxToZimScopeList* scopes,
                                      KROGeoFactory* geo3d, KROGeoFactory* solcr, int& code);

// The container of late type "KROPyxToZimCont" that records, in a
// document, that its part was translated. No data of its own.
class KRO_DOWNGRADEPART_EXPORT KROPyxToZimInteropCont : public KROBaseUnknown {
  KRO_DECLARE_CLASS(KROPyxToZimInteropCont)
 public:
  KROPyxToZimInteropCont() = default;

 protected:
  ~KROPyxToZimInteropCont() override = default;
};

#endif
