#ifndef KRODynDraftDomain_h
#define KRODynDraftDomain_h
#include "KROBrepOpsExport.h"
#include "KRODynTypes.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROListPtr.h"
#include "KROMathDirection.h"

class KROBody;
class KROGeometry;
class KROShell;
class KROSurface;

// Input records of the draft operator: a draft domain holds draft ribbons,
// a ribbon holds draft angles, an angle holds the faces it drafts. Records
// refer to the caller's cells and never delete them; lists of records never
// delete the records.

// Faces drafted with one angle, or with none (the angle then comes from
// elsewhere).
class KRO_BREPOPS_EXPORT KRODynDraftAngle {
 public:
  KRODynDraftAngle(const KROListPtrKROFace& faces, const double& angle);
  explicit KRODynDraftAngle(const KROListPtrKROFace& faces);
  ~KRODynDraftAngle();
  KRODynDraftAngle(const KRODynDraftAngle&) = default;
  KRODynDraftAngle& operator=(const KRODynDraftAngle&) = default;

  double GetAngle() const { return _angle; }
  const KROListPtrKROFace& GetFaces() const { return _faces; }
  // 1 when the record holds an angle.
  int TestAngle() const { return _hasAngle; }

 private:
  int _hasAngle;
  double _angle;
  KROListPtrKROFace _faces;
};
KRO_DECLARE_LISTPTR(KRODynDraftAngle);

class KRO_BREPOPS_EXPORT KRODynDraftRibbon {
 public:
  explicit KRODynDraftRibbon(const KROListPtrKRODynDraftAngle& angles);
  ~KRODynDraftRibbon();
  KRODynDraftRibbon(const KRODynDraftRibbon&) = default;
  KRODynDraftRibbon& operator=(const KRODynDraftRibbon&) = default;

  const KROListPtrKRODynDraftAngle& GetAngles() const { return _angles; }
  // 1 when at least one angle holds a value and all the values held are
  // equal (compared exactly), else 0.
  int TestConstantAngle() const;
  // That common value, 0.0 when there is none.
  double GetConstantAngle() const;
  // A new list (the caller deletes it) of the faces of all angles, in angle
  // order and each face once.
  KROListPtrKROFace* GetListOfFaces() const;

 private:
  KROListPtrKRODynDraftAngle _angles;
};
KRO_DECLARE_LISTPTR(KRODynDraftRibbon);

class KRO_BREPOPS_EXPORT KRODynDraftDomain {
 public:
  KRODynDraftDomain(const KROMathDirection& pullingDirection, const KROListPtrKRODynDraftRibbon& ribbons,
                    KRODynDraftDomainType type, const KROGeometry* neutral);
  ~KRODynDraftDomain();
  // Copies get their own copy of the edges to keep.
  KRODynDraftDomain(const KRODynDraftDomain& other);
  KRODynDraftDomain& operator=(const KRODynDraftDomain& other);

  void GetPullingDirection(KROMathDirection& direction) const { direction = _pulling; }
  const KROListPtrKRODynDraftRibbon& GetRibbons() const { return _ribbons; }
  KRODynDraftDomainType GetDomainType() const { return _type; }
  const KROGeometry* GetNeutral() const { return _neutral; }

  void SetNeutral(KROSurface* surface) { _neutralSurface = surface; }
  void SetNeutral(KROBody* body, KROShell* shell) {
    _neutralBody = body;
    _neutralShell = shell;
  }
  void GetNeutralSurface(KROSurface*& surface) const { surface = _neutralSurface; }
  void GetNeutralBody(KROBody*& body, KROShell*& shell) const {
    body = _neutralBody;
    shell = _neutralShell;
  }

  // Appends edges to the list of edges to keep (made on the first call and
  // owned by the domain).
  void AddKeepEdges(KROListPtrKROEdge& edges);
  // The list of edges to keep, null when none was added.
  void GetKeepEdges(KROListPtrKROEdge*& edges) const { edges = _keepEdges; }

 private:
  KROMathDirection _pulling;
  KROListPtrKRODynDraftRibbon _ribbons;
  KRODynDraftDomainType _type;
  const KROGeometry* _neutral;
  KROSurface* _neutralSurface = nullptr;
  KROShell* _neutralShell = nullptr;
  KROBody* _neutralBody = nullptr;
  KROListPtrKROEdge* _keepEdges = nullptr;
};
KRO_DECLARE_LISTPTR(KRODynDraftDomain);

#endif
