#ifndef KROPolygon_h
#define KROPolygon_h
#include "KROBrepOpsExport.h"
#include "KROSurParam.h"

class KROBody;
class KRODomain;
class KROFace;
class KROGeoFactory;
class KROPLXJournalList;
class KROSurface;

// A body of one shell holding one face on a surface, bounded by a closed
// polygon of line pcurves through surface parameters. The constructors do
// the whole job; the body belongs to the factory.
class KRO_BREPOPS_EXPORT KROPolygon {
 public:
  // The body, its face (without surface) and its shell.
  KROPolygon(KROGeoFactory* factory, KROPLXJournalList* journal);
  // The same, the face on the surface (orientation 1).
  KROPolygon(KROGeoFactory* factory, KROSurface* surface, KROPLXJournalList* journal);
  // The same, then SetVertices with every side along the polygon (senses
  // null) or with the senses given.
  KROPolygon(KROGeoFactory* factory, KROSurface* surface, const KROSurParam* params, int n,
             KROPLXJournalList* journal);
  KROPolygon(KROGeoFactory* factory, KROSurface* surface, const KROSurParam* params, int n, const int* senses,
             KROPLXJournalList* journal);
  virtual ~KROPolygon();
  KROPolygon(const KROPolygon&) = default;
  KROPolygon& operator=(const KROPolygon&) = default;

  // Builds the loop: vertex i at parameter i, side i from vertex i to
  // vertex i + 1 a line run along (sense 1) or against (-1) the polygon;
  // the loop is inverted when the polygon turns clockwise about the surface
  // normal; the body is completed and frozen. Nothing without a surface or
  // for n = 0. A sense other than 1 or -1 writes a message on the error
  // stream and raises KROInternalError 475. With a journal each edge is
  // reported as a creation numbered i + 1.
  void SetVertices(const KROSurParam* params, int n, const int* senses = nullptr);
  KROFace* GetFace() const { return _face; }
  KROPLXJournalList* GetReport() const { return _report; }
  operator KROBody*() const { return _body; }

 protected:
  KROGeoFactory* _factory = nullptr;
  KROSurface* _surface = nullptr;
  KROPLXJournalList* _report = nullptr;
  KROBody* _body = nullptr;
  KRODomain* _shell = nullptr;
  KROFace* _face = nullptr;
};

// A polygon of three parameters, without journal.
class KRO_BREPOPS_EXPORT KROTriangle : public KROPolygon {
 public:
  KROTriangle(KROGeoFactory* factory, KROSurface* surface, const KROSurParam& p0, const KROSurParam& p1,
              const KROSurParam& p2);
  KROTriangle(KROGeoFactory* factory, KROSurface* surface, double u0, double v0, double u1, double v1, double u2,
              double v2);
  // Re-creates the three parameters on the polygon's surface, then builds
  // the loop with every side along.
  void SetVertices(const KROSurParam& p0, const KROSurParam& p1, const KROSurParam& p2);
};

// Gives a face a new surface: the face is duplicated (fully) from body b1
// into body b2, the copy gets the surface with the face's orientation, each
// boundary pcurve is projected onto the surface and the copy's edge curves
// and vertex points are rebuilt on it. With `complete` b2 is completed and
// frozen. Answers the copy. A pcurve that cannot be projected raises
// TopologicalOperatorsInternalError 0x20001.
KRO_BREPOPS_EXPORT KROFace* SwappSurface(KROBody* b1, KROFace* face, KROBody* b2, KROSurface* surface,
                                         KROPLXJournalList* journal, unsigned char complete);

#endif
