#ifndef KROTopRibUnTwist_h
#define KROTopRibUnTwist_h
// The twisted areas of a blend ribbon and their untwisting. While it
// exports its skin, a blend ribbon records every run of steps whose blend
// would fold over itself (Append: the first and last step, the parameters
// of the area's start and end on the twisted support's track, and that
// support's position). Run then looks, for each area, for the point where
// the ribbon crosses itself (its stretch before the area against its
// stretch after it, on the other rolling support) and gives the area to a
// filling object (KROTopRibUnTwistVFill), whose diagnostic tells how the
// area ended. The object answers the ribbon's questions afterwards: which
// steps are twisted, which edges split the skin, and it brings the cells of
// its crossing contacts up to date through the journal of the skin's
// disconnection.
//
// The filling function (KROFillingFunction) closes a contour of edges by
// one face joining a given face along each edge; none ships with the
// library. With the configuration switch set (the environment variable
// "KROTopRibUnTwistConfig" read as a whole decimal number when the library
// is loaded; 0 when unset or not a number), Run looks the function up at
// run time in the library "SurfaceTopoOps" (symbol
// "KROC1SingleFaceFilling"); a missing library leaves the run without one,
// quietly. The value 2 also keeps the filling objects from zipping.
//
// Errors: the first error of the filling objects is raised once every area
// was tried, a numbered internal error of the operators turned into
// KROTopOpIntError "TopOpIntTwistedRibbon "; UpdateWithJournal raises
// 0x20002 for a cell with several images.
#include <cstdint>

#include "KROBlendParams.h"
#include "KROBrepOpsExport.h"
#include "KROCrvParam.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROListPtr.h"
#include "KRORawColl.h"
#include "KROSupContact.h"
#include "KROTopRibPool.h"
#include "KROVertex.h"

class KROBlendRib;
class KROFace;
class KROGeoFactory;
class KROBody;
class KROPLXJournalList;
class KROShell;
class KROTopRibUnTwistVFill;
KRO_DECLARE_LISTPTR(KROTopRibUnTwistVFill);

// How an untwist ended (per area, or overall).
enum KROTopRibUnTwistDiagnostic : int {
  KROUnTwistDone = 0,              // the area was untwisted
  KROUnTwistNoInit = 1,            // no initialisation of a reconfigured ribbon
  KROUnTwistNoStart = 2,           // a reconfigured or straight ribbon does not start
  KROUnTwistReconfigTwisted = 3,   // the reconfigured ribbon is twisted itself
  KROUnTwistExitMissed = 4,        // it does not end on the crossing contact
  KROUnTwistStraightMissed = 5,    // a straight ribbon missed the crossing contact twice
  KROUnTwistNotPointed = 6,        // the reconfigured ribbon does not end in one vertex
  KROUnTwistZipFailed = 7,         // zipping failed with an error
  KROUnTwistFillFailed = 8,        // the filling function failed or gave no face
  KROUnTwistNoFilling = 9,         // the area has no filling object
  KROUnTwistIncomplete = 10,       // not completed (also: empty contour, no splitting edge)
  KROUnTwistNoFillFunction = 11,   // no filling function is available
  KROUnTwistBadSides = 12          // counts differ; or the twisted support is no rolling end
};

// Closes the contour of `count` edges by one face of the body joining
// faces[i] along edges[i] with tangent continuity; 0 on success with the
// face set. The skin options' reconfiguration fill function.
using KROFillingFunction = KROReconfigFillFunction;

class KRO_BREPOPS_EXPORT KROTopRibUnTwist {
  KRO_DECLARE_CLASS_POOL(KROTopRibUnTwist)

 public:
  // The configuration switch, read once when the library is loaded.
  static uint32_t KROTopRibUnTwistConfig;

  KROTopRibUnTwist(KROBlendRib* ribbon, short sideToKeep);
  ~KROTopRibUnTwist();
  KROTopRibUnTwist(const KROTopRibUnTwist&) = delete;
  KROTopRibUnTwist& operator=(const KROTopRibUnTwist&) = delete;

  // A twisted area from step `start` to step `end` on the support at
  // position `side`; an area ending at start - 1 on the same side is
  // extended instead (its end and end parameter replaced).
  void Append(int start, int end, const KROCrvParam& startParam, const KROCrvParam& endParam, int side);
  // 1 when some area holds the step (its ends included).
  unsigned char IsNupletTwisted(int index) const;
  // 1 when the vertex lies within the tolerance of the end vertex of the
  // first entry of some area's crossing contact.
  unsigned char IsUnTwist(int, int, KROVertex* vertex, double tolerance) const;
  // Untwists every area that has no filling object yet; faces go into
  // `newShell`.
  void Run(KROShell* skin, KROShell* newShell, KROFillingFunction fill, KROPLXJournalList* journal);
  // Index 0: the stored diagnostic (12), else 10 for the first area without
  // filling object or the first area's non-zero diagnostic, else 0. Index
  // i: area i's filling object's diagnostic, 9 without one.
  KROTopRibUnTwistDiagnostic GetDiagnostic(int index);
  long GetTwistCount() const { return _starts.Size(); }
  // For 1 <= index <= count: side = 3 - the area's side, contact = its
  // crossing contact (null when none); else both left unchanged.
  void GetTwist(int index, int& side, KROSupContact*& contact) const;
  // The filling object's splitting edges of a rolling support (0 or 1) of
  // its reconfigured ribbon, and its side status; 2 without filling object.
  short GetSplittingEdgesOnRibbon(int index, short support, KROListPtrKROEdge& edges);
  void GetSplittingEdgesOnPart(int index, KROListPtrKROEdge& edges);
  void GetSplittingVerticesOnRibbon(int index, KROListPtrKROVertex& vertices, KROListPtrKROEdge& edges);
  // The index shifted by the steps the filling objects inserted before it.
  int GetNupletNewIndex(int index) const;
  const KRORawCollint& GetChangedNupletsList() const { return _changed; }
  // Wires of the tracks of every area whose diagnostic is not 0, made in
  // the ribbon's creation body, added to it and appended to `domains`.
  void CreateTwistedTrack(KROListPtrKRODomain& domains);
  // Each area with a crossing contact: its crossing vertex replaces the
  // track on the other rolling support of every step of the area.
  void ModifyTwistedRibbonWithIntersectionVertices();
  // The cells of the crossing contacts replaced by their one last image in
  // the journal (a vanished link or track cell becomes null).
  void UpdateWithJournal(KROPLXJournalList* journal);

  // Per-area reads (positions from 1).
  int GetSide(int index) const { return _sides[index]; }
  int GetStart(int index) const { return _starts[index]; }
  int GetEnd(int index) const { return _ends[index]; }
  const KROCrvParam& GetStartParam(int index) const { return *_startParams[index]; }
  const KROCrvParam& GetEndParam(int index) const { return *_endParams[index]; }
  KROTopRibUnTwistVFill* GetFilling(int index) const { return _fillings[index]; }

 private:
  // The crossing contact of an area: its stretch before against its
  // stretch after, on the other rolling support.
  void FindCrossing(int area, int other);

  KROBlendRib* _ribbon;
  short _sideToKeep;
  KRORawCollint _sides;
  KRORawCollint _starts;
  KRORawCollint _ends;
  KROListPtr<KROCrvParam> _startParams;
  KROListPtr<KROCrvParam> _endParams;
  KROListPtrKROSupContact _contacts;
  KROListPtrKROTopRibUnTwistVFill _fillings;
  int* _diagnostic = nullptr;
  KRORawCollint _created;
  KRORawCollint _changed;
};

#endif
