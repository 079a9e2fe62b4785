#ifndef KROZimDuplicate_h
#define KROZimDuplicate_h
// Copies of older bodies and solids into an older model, completed so that
// each copy is a usable body: a solid's copy holds copies of its lumps, a
// lump's copy is wrapped in a new solid of its own, and a volume's or
// skin's copy reports which of its faces comes from which source face.
// Models are given by number (the source and the target may be one model).
#include <cstdint>
#include <vector>

#include "KROLegacyTopoViewExport.h"

// A copied face and the face it comes from.
struct KROZimFaceReport {
  int32_t source = 0;
  int32_t copy = 0;
};

// Copies a body: a volume (7/1), a skin (13/1) or a solid (254/1) with
// what it is made of (`KROLegacyCopyElement`); a solid's lumps are copied
// one by one, each with its faces, and chained to the solid's copy in the
// source's order. For a volume or skin, reports (when given) receives one
// entry per face the copy points to. Answers the copy, 0 when the element
// is of another kind or a copy fails (the target then holds what it held,
// but for the copies made before the failure).
KRO_LEGACYTOPOVIEW_EXPORT int32_t KROZimDuplicateBody(int32_t model, int32_t element, int32_t target,
                                                      std::vector<KROZimFaceReport>* reports = nullptr);

// Copies a solid's lump record (254/0) and wraps the copy in a new solid
// (254/1) whose chain 122 holds it; answers the new solid, 0 for another
// kind of element (a 253/52 lump record is not wrapped) or a failed copy.
KRO_LEGACYTOPOVIEW_EXPORT int32_t KROZimDuplicateLump(int32_t model, int32_t lump, int32_t target);

#endif
