#ifndef KRODrftPartingUntil_h
#define KRODrftPartingUntil_h
// A draft that stops at a parting element of its own: the plane of the
// element's faces cuts the drafted faces' shell; the part below it (on the
// neutral element's side) is drafted as a solid of its own, capped on the
// plane, and the part above it, kept aside meanwhile, is joined back on
// the plane by the ledge between the section and the drafted faces' ends.
#include <vector>

#include "KROMathPoint.h"
#include "KROMathVector.h"

class KROBody;
class KRODomain;
class KROEdge;
class KROFace;
class KROPlane;
class KROPLXJournalList;

class KRODrftPartingUntil {
 public:
  // The element's faces must lie on one plane (else false, nothing kept).
  static bool OnOnePlane(const std::vector<KROFace*>& faces, double resolution);

  KRODrftPartingUntil(KROBody* body, const std::vector<KROFace*>& partingFaces, KROPLXJournalList* journal);
  KRODrftPartingUntil(const KRODrftPartingUntil&) = delete;
  KRODrftPartingUntil& operator=(const KRODrftPartingUntil&) = delete;

  // Cuts the shell along the plane and replaces the faces to draft by their
  // pieces below it; the faces above it leave the shell for a skin of
  // their own and a cap on the plane closes the shell. Everything is
  // checked before the body changes: an element that does not lie above
  // the neutral faces along the pull, that no face to draft crosses, whose
  // section leaves its faces, or a face to draft wholly above it, raises
  // "TopOpIntDraftRelimitation" (38); a section the cut does not handle (a
  // vertex or an edge on the plane, a curved face other than a cylinder or
  // a cone about the plane's normal, a face crossed more than once) too.
  void Cut(KRODomain* shell, std::vector<KROFace*>& faces, const std::vector<KROFace*>& neutral,
           const KROMathVector& pull);
  // After the draft: the faces of the shell on the plane and the section
  // become the ledge, and the faces kept aside join the shell again.
  void Join(KRODomain* shell);

 private:
  double Height(const KROMathPoint& p) const { return (p - _origin) * _normal; }
  // The lowest and highest heights of a cell's box.
  void Heights(const KROFace* face, double& low, double& high) const;
  bool InElement(const KROMathPoint& p) const;
  bool OnPlane(KROFace* face) const;

  KROBody* _body;
  std::vector<KROFace*> _parting;
  KROPLXJournalList* _journal;
  double _resolution;
  KROMathPoint _origin;
  KROMathVector _normal, _first, _second;  // _normal along the pull
  KROPlane* _plane = nullptr;
  std::vector<KROEdge*> _section;
  KRODomain* _above = nullptr;
};

#endif
