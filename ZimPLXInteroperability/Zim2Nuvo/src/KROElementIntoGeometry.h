#ifndef KROElementIntoGeometry_h
#define KROElementIntoGeometry_h
// An older element duplicated into a container of newer geometry, by type.
#include <cstdint>

#include "KRODuplicate.h"

class KROGeoFactory;
class NOVRAModel;

// Appends to list what the element of model becomes in factory (the
// element's workspace current meanwhile, the model's current one kept):
//   point: a vertex body; line: a wire body of one edge; plane: a skin body
//     of one face on the whole plane; cloud: its translation, every new
//     geometry in order;
//   polynomial curve, conic, composite, NURBS curve: one wire body of every
//     curve of its translation, chained in order (a closed curve alone: two
//     edges); its border vertices, then its edges, reported as created
//     with numbers from 1;
//   surface, NURBS surface, face, volume, skin, solid and solid records:
//     the body the older-model migration engine makes (a null handle when
//     it makes none), reported: a surface's faces with number 1, a face's
//     cells with number 1, the faces of a volume, skin or solid each with
//     its position from 1 (only its own cells); then the body's border
//     vertices and free edges, numbered on;
//   anything else: nothing.
// Reports go to the current report journal (none: no report), each a
// creation (21) of one cell with a new information of its number.
// A failed migration raises the first error the engine recorded
// (KROInteropInputError ZEdge when it recorded none); the errors of the
// translation and of the operators pass.
void KROLegacyDuplicateIntoGeometry(NOVRAModel* model, int32_t element, KROGeoFactory* factory,
                                    KROListValKROBaseUnknown_var& list);

#endif
