#ifndef KROSweepRelimit2_h
#define KROSweepRelimit2_h
// The relimitation of a swept solid by the bodies its center limits stop
// at: the swept body is cut by every such body into pieces (the cut's
// volume cells), the pieces and their contacts make a graph, each center
// limit names the pieces it keeps and those it must not keep, the two
// limits' choices are intersected into one selection, and the selected
// pieces are built into the result.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "KROListPtr.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROPLXJournalList.h"
#include "KROSweepLimit.h"

class KROBody;
class KROCell;
class KROGeoFactory;
class KROSweepEngine;
class KROTopologicalOperator;
KRO_DECLARE_LISTPTR(KROCell);

namespace kro_brepops {
class SGraph;
class SGraphElem;
class SGraphTrans;
}  // namespace kro_brepops

class KROSweepRelimit2 {
 public:
  // `swept` is the sweep's solid before relimitation (left to the caller);
  // the cut and the choice report into `report` (may be null).
  KROSweepRelimit2(KROGeoFactory* factory, KROSweepEngine* sweep, KROBody* swept, KROPLXJournalList* report);
  ~KROSweepRelimit2();
  KROSweepRelimit2(const KROSweepRelimit2&) = delete;
  KROSweepRelimit2& operator=(const KROSweepRelimit2&) = delete;

  // The body the center limit `id` (Start or End) stops at, its tool in
  // the cut; a limit without one keeps everything (an offset).
  void SetLimitBody(KROLimit id, KROBody* body);
  // The cells generated at the start and the end of an open sweep's
  // center: the pieces holding them are the bottom and the top pieces.
  void SetEnds(const KROListPtrKROCell& bottom, const KROListPtrKROCell& top);
  // A closed sweep (a full turn) has no ends: the skin, a tool of the cut,
  // splits it where it starts; `at` is a point on the skin and `along` the
  // sweep's way there (the bottom piece lies ahead, the top piece behind).
  void SetSplit(KROBody* skin, const KROMathPoint& at, const KROMathVector& along);
  // Where the split lies in a further domain of the profile, and, with a
  // reference, that domain's profile point: its pieces are chosen from
  // them as the first domain's are from the split's and the reference.
  void AddSplitPoint(const KROMathPoint& at, const KROMathVector& along, const KROMathPoint* reference);
  // Where the profile lies, when the split is elsewhere: the piece holding
  // the point is where the limits' searches start (else at the other end).
  void SetReference(const KROMathPoint& profile);

  // The operand, a tool of the cut too, combined on the same cut (`type`
  // a KROBoolType: union, intersection, or the operand minus the
  // relimited sweep). With `both` (a virtual boolean asking for both
  // results) the run builds the relimited sweep and, besides it, the
  // combination, reported into `booleanReport` (the cut's reports about
  // the swept body's cells go to the relimitation's report as for the
  // relimited sweep alone). Otherwise the run's result is the combination
  // itself, reported into the relimitation's report.
  void SetOperand(KROBody* operand, int type, bool both, KROPLXJournalList* booleanReport);
  // With `both`, the operand stays a tool of the cut but only the
  // relimited sweep is built (no combination beside it).
  void SetOldShapeRequested(unsigned char on) { _oldShape = on != 0; }
  // Whether the run builds the combination beside the relimited sweep.
  bool IsBothResultMode() const { return _operand && _both && !_oldShape; }
  // The combination built in the two-results mode (the caller's), else null.
  KROBody* GetBooleanResult() const { return _booleanResult; }
  // After the run with an operand: for a union, whether no piece of the
  // swept body outside the operand was kept; for an intersection or a
  // removal, whether no piece inside both was kept (the operand is then
  // what the combination leaves as it was). False without an operand.
  bool InvariantResult() const { return _invariant; }

  // Cuts, chooses and builds: the new result body (the caller's). Raises
  // KROTopOpInError 10 "TopOpInInvalidGeometry" when the limits leave no
  // consistent choice (a limit that does not separate the ends, or no
  // piece kept), KROTopOpIntError 14 "TopOpIntNotImplemented" for a swept
  // body that is not a solid.
  KROBody* Run();

 private:
  struct LimitChoice {
    KROSweepLimit* limit = nullptr;
    KROBody* body = nullptr;
    std::vector<std::vector<int>> lists;  // candidate lists of elements to keep
    std::vector<int> keep;                // elements a choice must hold
    std::vector<int> remove;              // elements a choice must not hold
    bool until = false;
    // An Until limit given by cells of its body: only the transitions
    // through the pieces of those cells part the pieces.
    KROListPtrKROCell cells;
    // An Until body that does not separate the ends: the lists part the
    // pieces by position along the center.
    bool byPosition = false;
  };

  void Divide();
  void GraphConstruct();
  KROBody* TransOrigin(int a, int b);
  void FindEnds();
  int Containing(const KROMathPoint& point) const;
  void Analyse(LimitChoice& choice, int spec, int other);
  // Where a set of vertices lies along the sweep: the edge of the center
  // and the mean parameter there (one edge, the line of a prism's
  // direction or a revolution's axis, for the straight kinds).
  struct Position {
    int edge = 1;
    double mean = 0.0;
  };
  Position PositionOf(const KROListPtrKROCell& vertices) const;
  // An Until body that does not separate the ends parts the pieces by
  // position instead: the two pieces of each contact go to the first list
  // when the contact lies on the profile's side of the body, else to the
  // second; a piece at both ends goes to neither.
  void UntilAnalyse2(LimitChoice& choice) const;
  // The elements reached from the seeds through transitions `pass` allows,
  // not entering the excluded elements.
  std::vector<int> Flood(const std::vector<int>& seeds, const std::vector<bool>& excluded,
                         const std::function<bool(const kro_brepops::SGraphTrans*)>& pass) const;
  // Whether the two pieces of the transition meet on a piece of one of the
  // cells: a face they share lying on a face of them, or an edge or a
  // vertex of them both pieces hold a piece of.
  bool ThroughCells(const kro_brepops::SGraphTrans* transition, const KROListPtrKROCell& cells) const;
  std::vector<int> Select();
  // The selection of each profile domain's pieces, from that domain's
  // ends (the choice of the whole graph for one domain or a split sweep),
  // joined.
  std::vector<int> SelectEachDomain();
  // No consistent choice: where an Until body that does not separate the
  // ends parted the pieces by position, every piece is kept unless the
  // operation is a union or an intersection (the sweep then never stops
  // at that limit); anything else raises "TopOpInInvalidGeometry".
  std::vector<int> NoConsistentChoice(const LimitChoice (&choices)[2]) const;
  bool ListeInter(const LimitChoice& first, size_t i, const LimitChoice& second, size_t j,
                  std::vector<int>& result) const;
  bool Borders(const std::vector<int>& list, const kro_brepops::SGraphTrans* transition) const;
  int IndexOf(const kro_brepops::SGraphElem* element) const;
  // Selects in the cut the kept pieces, or with `combine` their
  // combination with the operand, and builds them into a new body.
  KROBody* Build(const std::vector<int>& selection, bool combine);
  KROBody* Construct(const std::vector<int>& selection, bool last = true);
  // The two-results construction: the relimited sweep, and the
  // combination into _booleanResult.
  KROBody* ConstructBoth(const std::vector<int>& selection);
  // Whether a volume cell of the cut lies inside the operand (a point
  // inside the cell, found off one of its faces, tested against it).
  bool InsideOperand(KROCell* volume) const;
  // The index of a volume cell among _volumes.
  int Volume(const KROCell* cell) const;
  // The cells of the cut the choice leaves out of `built`, reported gone
  // in `journal`.
  void ReportGone(KROPLXJournalList& journal, const KROBody* built);

  // A stiffener (KROPrismEngine::IsStiffener): the profile limits' bodies become
  // tools of the cut; the cells the profile limits stand for, the images
  // of what the caller's profile edges swept (the lateral faces and cap
  // edges, not what the closed face swept) and how the profile limits
  // edit the center limits' lists are gathered.
  void StiffenerSetUp();
  // The normal closure (KROSweepEngine::ClosureCuts): the profile limits' cells
  // stand by the edges their corners swept along the center.
  void ClosureCorners();
  // The profile limits' edit of a center limit's lists: both Last, the
  // pieces holding their cells leave every list; both Next or Thru, only
  // those pieces stay. For the normal closure, only where the profile
  // limits' bodies part some pieces off and not all.
  void ProfileEdit(LimitChoice& choice) const;
  // The pieces holding none of the images leave the selection.
  void StiffenerRemove(std::vector<int>& selection) const;
  // Faces of a result on one plane that several profile edges made (a
  // wire's collinear edges) are merged into one, reported in `journal`,
  // through which the swept body's walls lead to the result's faces: the
  // relimitation's report for the relimited sweep, the boolean report for
  // the combination built beside it.
  void StiffenerSimplify(KROBody* result, KROPLXJournalList* journal);
  // The cut splits the swept body's edges where the tools' faces cross
  // them; where the pieces on both sides stay and the faces they bound
  // were merged, two straight edges end to end on one line become one
  // again, reported in `journal` as an absorption (the vertex between
  // them with them when the journal names it). The swept body's faces and
  // the tools' keep their edges, and unless `last` (no other body is to be
  // built from the cut) the cut's own faces too.
  void MergeSplitEdges(KROBody* built, KROPLXJournalList* journal, bool last);
  // Whether a center limit's end cells lie in several pieces (asked for a
  // stiffener and a closure cutting by its profile limits' bodies).
  bool SplitEnd(int spec) const;

  KROGeoFactory* _factory;
  KROSweepEngine* _sweep;
  KROBody* _swept;
  KROPLXJournalList* _report;
  KROPLXJournalList _work;
  std::unique_ptr<KROTopologicalOperator> _op;
  KROBody* _cut = nullptr;
  KROBody* _limitBodies[2] = {nullptr, nullptr};
  std::vector<KROBody*> _tools;
  KROListPtrKROCell _bottomCells, _topCells;
  KROBody* _split = nullptr;
  KROMathPoint _splitAt;
  KROMathVector _splitAlong;
  struct SplitPoint {
    KROMathPoint at;
    KROMathVector along;
    KROMathPoint reference;
  };
  std::vector<SplitPoint> _splitPoints;
  KROListPtrKROCell _cells1, _cells2, _cells12;
  // One piece per element, blank pieces first.
  std::vector<KROCell*> _pieces;
  std::unique_ptr<kro_brepops::SGraph> _graph;
  int _top = -1, _bottom = -1;
  bool _hasReference = false;
  KROMathPoint _referenceAt;
  int _reference = -1;
  KROBody* _operand = nullptr;
  int _operandType = 0;
  bool _both = false;
  bool _oldShape = false;
  bool _invariant = false;
  // Per volume cell of the cut (in the cut's order): inside the operand.
  std::vector<KROCell*> _volumes;
  std::vector<bool> _inOperand;
  KROPLXJournalList* _booleanReport = nullptr;
  KROBody* _booleanResult = nullptr;
  bool _stiffener = false;
  bool _closure = false;  // the normal closure's profile limits cut too
  std::vector<KROBody*> _profileBodies;
  KROListPtrKROCell _profileCells;
  int _profileMode = 0;  // 1: both profile limits Last, 2: both Next or Thru
  KROListPtrKROCell _images;
  // The swept body's faces its closed profile's edges swept.
  KROListPtrKROCell _walls;
};

namespace kro_brepops {
// The cells of a skin made from a surface (reported made from it) that
// nothing was made from, reported gone as the skin goes.
void ReportUnusedSkinFaces(KROPLXJournalList* report, KROBody* skin);
}  // namespace kro_brepops

#endif
