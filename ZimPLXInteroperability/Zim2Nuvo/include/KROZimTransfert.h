#ifndef KROZimTransfert_h
#define KROZimTransfert_h
// Older geometry translated into newer geometry without a document: the
// curves of a loaded model, and the batch transfer of an older model file
// into a file of newer geometry.
#include <string>
#include <vector>

#include "KROLegacyDuplicateExport.h"

class KROCurve;
class KROGeoFactory;
class NOVRAModel;

// The newer curves made from the elements (prerequisites first, each
// once), in order: the geometry made that is a curve. A translation error
// ends the list with the curves made before it. The element count is
// written on the trace "ZimTransfert".
KRO_LEGACYDUPLICATE_EXPORT std::vector<KROCurve*> KROZimTransfertCurve(KROGeoFactory*& factory, NOVRAModel*& model,
                                                                       std::vector<int>& elements);
// The newer curves of composite curve elements; counts receives, per
// composite, the number of results each of its sub-curves gave. A
// translation error gives an empty list.
KRO_LEGACYDUPLICATE_EXPORT std::vector<KROCurve*> KROZimTransfertCCV(KROGeoFactory*& factory, NOVRAModel*& model,
                                                                     std::vector<int>& elements,
                                                                     std::vector<int>& counts);

// Result codes of TransfertZimToPyx.
enum KROZimTransfertCode : int {
  KROZimTransfertDone = 0,
  KROZimTransfertUnread = 1,      // the older model file could not be read (gimread)
  KROZimTransfertNoGeometry = 3,  // no element of the kinds translated
  KROZimTransfertNoFactory = 4,   // no geometry container could be made
  KROZimTransfertNothingMade = 5, // the translation made nothing
  KROZimTransfertNoExtension = 6, // the file name has no extension to replace (nothing read)
  KROZimTransfertUnsaved = 7,     // the file of newer geometry could not be written
};

// The name of the file of newer geometry for an older model file: the
// extension after the last '.' of the file name replaced by "NPLX"
// (a/b.model gives a/b.NPLX, x.12345 x.NPLX); empty when the name has none.
KRO_LEGACYDUPLICATE_EXPORT std::string KROZimTransfertOutputName(const std::string& path);

// Reads the older model file at path (model receives it, the caller's to
// close; null when it cannot be read), translates its points, lines,
// polynomial and NURBS curves, conics, composites, edges, planes,
// surfaces, NURBS surfaces, clouds and faces (types and subtypes 1/1, 2/1,
// 3/1, 3/2, 4/1, 4/24, 5/1, 5/2, 11/1, 12/1, 20/1 to 24/1, 46/1, 47/1, 6/1,
// prerequisites first, each once) in a new geometry container, and saves
// the new geometry beside it (KROZimTransfertOutputName, KROSavePLXContainer).
// Answers a KROZimTransfertCode; translation errors leave the call, the
// container closed.
KRO_LEGACYDUPLICATE_EXPORT int TransfertZimToPyx(const char* path, NOVRAModel*& model);

#endif
