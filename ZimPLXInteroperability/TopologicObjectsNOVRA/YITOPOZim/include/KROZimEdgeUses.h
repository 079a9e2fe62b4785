#ifndef KROZimEdgeUses_h
#define KROZimEdgeUses_h
// An older edge (a curve whose chain 122 holds its edge record) and its
// uses by faces: the face uses in the record's chain 124, each on its
// face's support. The older model's access is bracketed (autfon/autfof)
// around every read, balanced also when an error is raised.
#include <cstdint>
#include <vector>

#include "KROLegacyBridge.h"
#include "KROLegacyTopoViewExport.h"

// A face use of an edge and the support it lies on (recfon).
struct KROZimEdgeUse {
  int32_t use = 0;
  int32_t support = 0;
};

// The two face uses of the edge, in the order of its record's chain 124.
// An edge without a record of type 246 to 248 raises 9003; a chain that
// breaks, or other than two face uses, raises 9005.
KRO_LEGACYTOPOVIEW_EXPORT std::vector<KROZimEdgeUse> KROZimEdgeFaceUses(int32_t model, int32_t edge);

// The edge's first use on the face (the use on the face's support); a face
// the edge does not bound raises 9005, as do the failures above.
KRO_LEGACYTOPOVIEW_EXPORT int32_t KROZimEdgeUseOnFace(int32_t model, int32_t edge, int32_t face);

// Whether an older curve element is to be shown as an edge: its record's
// chain 124 holds a member, or it carries the mark of a wire's component
// curve (datum 170669 equal to 1), or cutting and pasting takes it as
// topology. 0 for a missing element.
KRO_LEGACYTOPOVIEW_EXPORT int KROZimIsEdgeElement(int32_t model, int32_t element);

// The same test on an element's plug, for the bridge that decides which
// older elements are shown as edges; 0 for a null plug.
extern "C" KRO_LEGACYTOPOVIEW_EXPORT int KROZimEdgePreCond(NOVRAPlug* plug);

// An edge's centre: a circle's or an ellipse's centre whatever its limits;
// else its curve's point halfway between its limits (a line's middle, a
// polynomial curve's point at half its arc count). A curve of another kind
// raises 9002.
KRO_LEGACYTOPOVIEW_EXPORT void KROZimEdgeCentre(int32_t model, int32_t edge, double centre[3]);

#endif
