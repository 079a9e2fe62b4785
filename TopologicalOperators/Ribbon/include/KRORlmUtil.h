#ifndef KRORlmUtil_h
#define KRORlmUtil_h
// The relimitation utility of one end of a relimitation nuplet: it reads
// the nuplet's relimiting support (the face on which the ribbon relimited
// must stop; state 2 when it is switched to its complementary face or lies
// outside it, its sign then reversed) and answers, at that end, the loop of
// the face and the direction in which to search its border, the next
// extrapolation vertex along it, the border edge leaving a vertex, where a
// cell lies against another along the loop, and in which direction a
// border edge propagates. The macro tool makes one per nuplet end
// (`KRORlmMacroTool::CreateRlmUtil`); the caller deletes it.
//
// Errors: 0x20002 for an end other than +1 or -1, a null nuplet, a support
// that is no face, a cell on no loop of the face, a direction other than
// +1 or -1, not exactly one edge leaving a vertex, a missing edge or an
// edge not bounding the face, a vertex not bounding the edge, an
// extrapolated support other than 1 or 2.
#include <cstdint>
#include <memory>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KRORelimitationUtilities.h"
#include "KROMathVector.h"
#include "KROSupContact.h"
#include "KROTopSharpness.h"

class KROBody;
class KROCell;
class KRODomain;
class KROEdge;
class KROFace;
class KROIntRibGeoNuplet;
class KROMathDirection;
class KROParting;
class KRORlmRib;
class KROTopRibSupCand;
class KRORlmNuplet;
class KROTopRibSupport;
class KROTopRibTool;
class KROVertex;

class KRO_BREPOPS_EXPORT KRORlmUtil {
 public:
  KRORlmUtil(KRORlmNuplet* nuplet, int end, KROParting* parting, int partingMask, int partingOption);
  KRORlmUtil(const KRORlmUtil&) = delete;
  KRORlmUtil& operator=(const KRORlmUtil&) = delete;
  ~KRORlmUtil() = default;

  void InvertExtrapolVertexSearchDirection() { _inverted = !_inverted; }
  // The loop of the support face holding the cell, and the direction (+1
  // along it, -1 against) in which the end searches.
  void GetLoopAndDirection(KROCell* cell, KRODomain*& loop, int& direction) const;
  // The next vertex where the walk from the start cell along the border
  // stops, with the edges before and at it (`reason` the walk's status
  // about the stop cell).
  KROVertex* GetExtrapolationVertex(KROCell* start, KROEdge*& previous, KROEdge*& current, KROCell* stop,
                                    int* reason);
  // The border edge of the support face leaving the vertex in the search
  // direction (+1) or against it (-1).
  KROEdge* GetAdjacentEdge(int direction, KROVertex* vertex) const;
  // Along the loop from the vertex: 1 when the second cell comes first, -1
  // when the cell does (1 or 2 for a cell that is the vertex, -1 and 2 for
  // second cells that are the cell or the vertex); 0 when neither is met in
  // one turn.
  int GetCellLocation(KROCell* cell, KROVertex* vertex, KROCell* second) const;
  // The sense in which the border edge propagates from the vertex towards
  // the face (0 across a smooth edge), with the edge's sharpness there.
  void ComputePropagationDirection(KROVertex* vertex, KROFace* face, int& direction, KROTopSharpness& sharpness,
                                   KROEdge* edge) const;

  // The solution carrying support `index`'s face (1 or 2, of the two
  // supports given) on past the vertex along its border edge (the
  // contact's track edge, else the first edge at the vertex on that face
  // with pcurves on both faces): the edge curve run on along its pcurve on
  // the other support's surface. `direction` receives the extrapolation's
  // sign (the support's orientation, reversed for index 2 and for an edge
  // running the face's border backwards). Strategy 3 builds nothing; with
  // an exit contact (two contacts) reached inside the box the solution
  // ends there (strategy 2); strategy 1 ends it at the edge curve's limit;
  // otherwise it ends where the pcurve leaves the edge's box on that
  // surface (widened across a thin side, and united with `edge`'s box when
  // given). `geo` is made when null and no edge leaves the vertex builds
  // nothing.
  void GetExtrapolGeoNuplet(KROVertex* vertex, const KROSupContact* contact, KROEdge* edge,
                            KROTopRibSupport* const supports[2], int index, const KROSupContact* exit,
                            int& direction, KROIntRibGeoNuplet*& geo, int& strategy) const;

  // The extrapolation edge ribbon carrying the end across the relimiting
  // face's border: a relimitation ribbon of its own macro tool (made in
  // `body`, propagation off on the relimiting face) between the relimiting
  // face and the support `next`, started at the contact (whose end vertex
  // must be `vertex`) in `direction` (+1 or -1 kept; else the sign of the
  // extrapolation solution, else +1 along `tangent` when given), towards
  // the exit contacts when given (two contacts). On success `vertex` is the
  // ribbon's far end on `next` and `side` the side of the skin the ribbon
  // keeps (+1 or -1); any failure inside is no ribbon (null, side 2) with
  // the factory as it was. The ribbon and its macro tool are the caller's
  // (`GetMacroTool`). A support switched to its complement without its
  // complementary face, or a contact ending elsewhere, raises 0x20002.
  void CreateExtrapolationEdgeRibbon(KROBody* body, KROVertex*& vertex, KROTopRibSupport* next,
                                     const KROMathDirection* tangent, int& direction, KRORlmRib*& rib, int& side,
                                     const KROSupContact& contact, KROEdge* edge, int& strategy,
                                     const KROSupContact* exit);

  // Which of two faces leaving the vertex along their directions curves
  // more about the reference direction: 0 alike, 1 the first, 2 the
  // second (the curvatures compared within the first face's resolution).
  int BestChoiceOfSupports(KROVertex* vertex, const KROMathVector& reference, KROFace* f1,
                           const KROMathVector& d1, KROFace* f2, const KROMathVector& d2) const;
  // The faces around the vertex between the edges E1 (on F1) and E2 (on
  // F2), flag 1 each; with a parting element its faces (flag 0) come
  // first: the parting face across the extrapolation, or, on a parting
  // shell, the initial shell's two faces at E2.
  void GetSurroundingCandidates(KROVertex* vertex, KROFace* f1, KROEdge* e1, KROFace* f2, KROEdge* e2,
                                std::vector<KRORlmSurroundingFace>& records, std::vector<int>& flags) const;
  // The supports that can carry the relimitation on past the border
  // vertex V, reached along the border edge E (E2 the border edge leaving
  // V): one per face around V between E2 and E (parting faces first), kind
  // 2, oriented with the support face, each classified by its solution
  // flags (switched to its complementary face when the complement is
  // needed), appended to `candidates` when new. `signs`, `directions` and
  // `contacts` get one entry per support appended (its side sign +1, -1 or
  // 0, the direction in which it leaves V, and a contact of type 16 at V on
  // its face, the bounding edge as third cell); the new supports are then
  // ordered (`SortRelimitationSupports`). A face meeting the support face
  // tangentially at V gives no support; without sharp-edge extrapolation a
  // face across a sharp edge gives none either.
  void CreateRelimitationSupports(KROVertex* vertex, KROEdge* edge, KROEdge* edge2, KROTopRibSupCand& candidates,
                                  std::vector<int>& signs, std::vector<KROMathVector>& directions,
                                  std::vector<std::unique_ptr<KROSupContact>>& contacts,
                                  std::unique_ptr<KROTopRibSupCand>& extra) const;
  // Orders the candidates from position `first` on (with their signs,
  // directions and contacts, which start with the first of them) by the
  // angle from each direction to E's tangent leaving V about the support
  // face's normal: tangent ones first (of those, the later found first),
  // equal angles by curvature. A leading tangent support whose face curves
  // like E's other face is taken out, and given to `extra` when its face
  // meets the support face regularly at V. With a parting element, its
  // faces go first, but those tying in angle with other faces go last.
  void SortRelimitationSupports(KROVertex* vertex, KROEdge* edge, const std::vector<KRORlmSurroundingFace>& records,
                                KROTopRibSupCand& candidates, int first, std::vector<int>& signs,
                                std::vector<std::unique_ptr<KROSupContact>>& contacts,
                                std::vector<KROMathVector>& directions,
                                std::unique_ptr<KROTopRibSupCand>& extra) const;
  // Ordering the candidate supports by a contact is not supported: a
  // contact whose link is an edge raises 0x20002 as any other does.
  void SortRelimitationSupports(const KROSupContact& contact) const;

  KROFace* GetSupportFace() const { return _face; }
  int GetSupportSign() const { return _sign; }
  int GetSupportState() const { return _state; }
  KROCell* GetComplementaryCell() const { return _complement; }
  int16_t GetGoodOrientation() const { return _good; }
  KRORlmNuplet* GetNuplet() const { return _nuplet; }
  // The parting element and its options, handed on to the macro tools of
  // extrapolation ribbons.
  KROParting* GetParting() const { return _parting; }
  int GetPartingSideMask() const { return _partingMask; }
  int GetPartingOption() const { return _partingOption; }

 private:
  void ReadRelimSupport();

  KROBody* _body = nullptr;
  KRODomain* _shell = nullptr;
  KRORlmNuplet* _nuplet;
  KROTopRibTool* _tool = nullptr;
  int32_t _end;
  int32_t _skin = 0;
  KROTopRibSupport* _support = nullptr;
  KROFace* _face = nullptr;
  int32_t _sign = 1;
  int32_t _state = 1;
  int16_t _good = 1;
  KROCell* _complement = nullptr;
  bool _inverted = false;
  KROParting* _parting;
  int32_t _partingMask;
  int32_t _partingOption;
};

#endif
