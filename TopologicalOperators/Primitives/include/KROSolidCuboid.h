#ifndef KROSolidCuboid_h
#define KROSolidCuboid_h
#include "KROSolidPrimitive.h"

class KROMathPoint;

// Parallelepiped spanned by P1 - O, P2 - O and P3 - O (each corner joined to
// the origin O by an edge). When the three vectors make a left-handed frame,
// P1 and P2 are exchanged, so the body is always a closed solid with its
// faces' normals out of the material: one lump, one volume, one shell, six
// plane faces (F1 at O opposite P3 first), twelve edges, eight vertices.
// Each face is reported as created (numbers 1 to 6) when a journal is given.
class KRO_BREPOPS_EXPORT KROSolidCuboid : public KROSolidPrimitive {
 public:
  KROSolidCuboid(KROGeoFactory* factory, const KROMathPoint& origin, const KROMathPoint& p1, const KROMathPoint& p2,
                 const KROMathPoint& p3, KROPLXJournalList* journal = nullptr);
  ~KROSolidCuboid() override;
};

#endif
