#ifndef KROBodyExtremumCoord_h
#define KROBodyExtremumCoord_h
// Smallest or largest coordinate a body reaches along a world axis, and the
// point where it is reached (as a one-vertex body on request).
#include <cstdint>

#include "KROBrepOpsExport.h"

class KROBody;
class KROGeoFactory;
class KROPLXJournalList;

// 0 minimum, any other value maximum.
enum MinMax { KROMin = 0, KROMax = 1 };
// 0 X, 1 Y, any other value Z.
enum Direction { KRODirX = 0, KRODirY = 1, KRODirZ = 2 };
// The same values for the all-body form.
enum KROMinMax { KROMinMaxMin = 0, KROMinMaxMax = 1 };
enum KRODir { KRODirAxisX = 0, KRODirAxisY = 1, KRODirAxisZ = 2 };

class KRO_BREPOPS_EXPORT KROBodyExtremumCoord {
 public:
  KROBodyExtremumCoord() = default;
  KROBodyExtremumCoord(const KROBodyExtremumCoord&) = delete;
  KROBodyExtremumCoord& operator=(const KROBodyExtremumCoord&) = delete;
  virtual ~KROBodyExtremumCoord();
  virtual int32_t Run() = 0;
  virtual double GetExtremum() = 0;
  // A new body of the factory holding one vertex at the extremum (the
  // caller's), or null when no point was found.
  virtual KROBody* GetResult() = 0;
};

// Runs the operator on the body; raises KROTopOpInError "TopOpInNull" (0)
// for a null body, a body without domain or a domain without cell, and
// "GeoObInRemoved" or "GeoObInForeign" for a body removed from its factory
// or made by none.
KRO_BREPOPS_EXPORT KROBodyExtremumCoord* KROCreateBodyExtremumCoord(KROBody* body, MinMax minmax, Direction direction,
                                                                    KROPLXJournalList* journal);

// Everything of the body at its extremum along the axis: the faces or parts
// of faces lying in the extremum plane, the edges and curves where the body
// touches it and the isolated points of contact, in one result body whose
// cells the journal (when given) names as kept input cells or as created
// from the input cells they come from. GetResult hands the result over;
// without it the operator's deletion removes the result. Raises
// KROTopOpInError "TopOpInNull" (0) for a null factory, a null body, a body
// without domain or a domain without cell, and "GeoObInRemoved" or
// "GeoObInForeign" for a body removed from its factory or made by none.
// Made by the analysis tools on the hybrid operators (HybAnalysis).
KRO_BREPOPS_EXPORT KROBodyExtremumCoord* KROCreateAllBodyExtremumCoord(KROGeoFactory* factory, KROBody* body,
                                                                       KROMinMax minmax, KRODir direction,
                                                                       KROPLXJournalList* journal);

#endif
