#ifndef KRODrftRlmInitOnClosedRibbon_h
#define KRODrftRlmInitOnClosedRibbon_h
// Where the relimitation of a closed draft ribbon starts: the faces a
// curve (a rule line) meets first, sorted along the curve, each with the
// point where the curve meets it and its position there.
#include <map>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROCrvLimits.h"
#include "KROSurParam.h"

class KROBody;
class KROCurve;
class KRODomain;
class KROFace;
class KROGeoFactory;
class KROSurface;

class KRO_BREPOPS_EXPORT KRODrftRlmInitOnClosedRibbon {
 public:
  // The given faces (the ribbon's relimitation faces) are never results;
  // the candidates are the faces of the parting element, else the
  // neighbours of the face below the curve. Direction 1: the faces met
  // earliest along the curve first; any other: the latest.
  KRODrftRlmInitOnClosedRibbon(KROBody* body, KRODomain* shell, KROGeoFactory* factory,
                               const std::vector<KROFace*>& given, const std::vector<KROFace*>& candidates,
                               KROFace* below, KROCurve* curve, const KROCrvLimits& limits, int direction);

  // The candidates the curve meets (within its limits), sorted along it;
  // when the first lies outside its face there (position 1), the
  // neighbours of the faces met are searched too and sorted with them.
  // Appended to `faces`; `locations` gets, for each, the position of the
  // first face's point (-1 inside or on its boundary, 1 outside). False
  // when none is met. Without candidates nor a face below the curve,
  // KROTopOpIntError 15.
  bool Run(std::vector<KROFace*>& faces, std::vector<int>& locations);

 private:
  // A point where the curve meets a face's surface: its parameters there
  // and on the curve, and its position in the face (-1 inside, 1 outside,
  // 2 on its boundary).
  struct Meeting {
    KROSurParam onSurface;
    double onCurve = 0.0;
    int position = 1;
  };
  void FindAdjFaces(KROFace* face, std::vector<KROFace*>& faces);
  void Intersect(const std::vector<KROFace*>& faces, std::vector<KROFace*>& met);
  // The best of the points for the face: inside or on its boundary before
  // outside, then the earliest (direction 1) or latest along the curve.
  bool GetBestPoint(KROFace* face, const std::vector<Meeting>& points, Meeting& best) const;
  bool Prefers(const Meeting& a, const Meeting& b) const;
  void Sort(std::vector<KROFace*>& faces) const;

  KROBody* _body;
  KRODomain* _shell;
  KROGeoFactory* _factory;
  std::vector<KROFace*> _given, _candidates;
  KROFace* _below;
  KROCurve* _curve;
  KROCrvLimits _limits;
  int _direction;
  // 1 the given faces, 2 the neighbours added.
  std::map<const KROFace*, int> _marks;
  std::map<const KROFace*, Meeting> _best;
  std::map<const KROSurface*, std::vector<Meeting>> _onSurface;
};

#endif
