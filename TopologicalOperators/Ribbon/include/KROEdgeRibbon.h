#ifndef KROEdgeRibbon_h
#define KROEdgeRibbon_h
// The input of one edge-based blend: the chain of edges of a support body
// along which a fillet or chamfer rolls (propagated tangentially from
// initial edges), the radii placed on its edges, the faces at which the
// chain stops, the reference faces that tell its two sides apart, and the
// shell it lies on. The edge fillet and chamfer inputs derive from
// it. Along the chain, the first face of an edge is the face whose loop
// runs the edge the way the chain does, the second the other one.
//
// Errors (TopologicalOperatorsInternalError): 0x20020 a null start edge,
// an empty chain, an initial edge outside the chain, no initial edge,
// reference faces set twice, or a bad body or image given to Set; 0x20008 an initial edge lost from its chain by
// Set, or chain edges on several shells or on a shell of unexpected kind;
// 0x20002 a pair of faces both reference faces; 0x20006 clean edges of the
// base class.
#include <cstdint>
#include <memory>
#include <vector>

#include "KROBlendParams.h"
#include "KROBrepOpsExport.h"
#include "KROCell.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KRORawColl.h"

class KROBody;
class KROCellHashTable;
class KRODomain;
class KROPLXJournalList;
class KROPropagationEdge;
class KROVertex;
class KROWire;

class KRO_BREPOPS_EXPORT KROEdgeRibbon {
 public:
  enum RibbonType { RibbonBase = 0, RibbonFillet = 1, RibbonChamfer = 2 };

  // No edge propagated yet: one empty chain, given the options' edges to
  // keep as rolling edges (when options are given).
  KROEdgeRibbon(KROBody* support, KROBody* cleanEdgesBody, int32_t propagationType, KROBlendParams* params);
  // The chain propagated from the edge, which becomes the first initial
  // edge; its shell becomes the initial shell. 0x20020 for an edge that is
  // null, removed, of another factory or (with a support body) not of the
  // support body, and for a removed support body.
  KROEdgeRibbon(KROEdge* edge, KROBody* support, KROBody* cleanEdgesBody, int32_t propagationType,
                KROBlendParams* params);
  // The chains and the radii the edge ribbon made are its own: never
  // copied.
  KROEdgeRibbon(const KROEdgeRibbon&) = delete;
  KROEdgeRibbon& operator=(const KROEdgeRibbon&) = delete;
  // CleanProvi, then the chains, the own radii and the reference faces go.
  virtual ~KROEdgeRibbon();

  // Null here.
  virtual KROWire* GetCleanEdgesWire();
  // Puts the reference face of the pair first: true when the pair was
  // swapped. Without reference faces false; with both faces reference
  // faces a warning on the standard output stream and 0x20002; with
  // neither the warning and false.
  virtual bool SwapSup(KROListPtrKROFace& faces);
  // Appends to the reference faces their last images in the journal.
  virtual void Update(KROPLXJournalList* journal);
  // 0x20006 here.
  virtual KROListPtrKROEdge GetCleanEdges(KROBody* body);
  // Whether one chain holds every edge of the other's chain.
  virtual bool Contains(KROEdgeRibbon* other);
  virtual void CleanProvi() {}
  // Whether the chain lies on a skin (shell kind 3) rather than on the
  // shell of a volume (+1 / -1).
  virtual bool IsOnSkinSupport();

  // Collects the chain through the edge (starting the empty chain from it)
  // and answers whether the edge is in it; the first edge added becomes
  // the first initial edge. An edge refused as above answers false and
  // changes nothing.
  bool AddEdge(KROEdge* edge);
  bool IsLyingOn(KROEdge* edge) { return AddEdge(edge); }
  // The edge must be usable as above and lie in the chain (0x20020
  // otherwise); it is appended to the initial edges.
  void AddInitialEdge(KROEdge* edge);
  // Every edge of the chains in order, and their orientations along the
  // chains (+1 when a chain runs an edge from its start vertex).
  KROListPtrKROEdge& GetMacroEdge();
  KRORawCollint& GetOriEdge();
  KROVertex* GetStartVertex() const;
  KROVertex* GetEndVertex() const;
  KRODomain* GetInitialShell() const { return _initialShell; }
  void SetInitialShell(KRODomain* shell) { _initialShell = shell; }
  KROBody* GetSupportBody() const { return _support; }
  void SetSupportBody(KROBody* body) { _support = body; }
  KROBody* GetCleanEdgesBody() const { return _cleanEdgesBody; }
  unsigned char IsClosed() const { return _closed; }
  int32_t GetRibbonType() const { return _ribbonType; }
  // The first chain, null without one.
  KROPropagationEdge* GetSA() const;
  unsigned char IsInversed() const { return _inverted; }
  void SetInversion() { _inverted = _inverted ? 0 : 1; }
  bool IsVariable() const { return !_constantRadius; }
  void SetVariable() { _constantRadius = 0; }
  void GetPropagationMode(int32_t& type) const { type = _propagationTypes.Size() > 0 ? _propagationTypes[1] : 0; }
  void GetRadii(KROListPtrKROFilletRadius& radii) const { radii = _radii; }
  const KROListPtrKROFace& GetStoppingFaces() const { return _stoppingFaces; }
  void SetStoppingFaces(const KROListPtrKROFace& faces) { _stoppingFaces.Append(faces); }
  bool IsLyingOnClean(KROEdge* edge) const { return edge && _cleanEdges.Locate(edge) != 0; }
  KROListPtrKROFace* GetRefElements() const { return _refFaces.get(); }
  // 0x20020 when reference faces are already set.
  void SetRefElements(const KROListPtrKROFace& faces);
  const KROListPtrKROEdge& GetInitialEdges() const { return _initialEdges; }

  // The first non-null initial edge (0x20020 without initial edge), with
  // its two faces on the initial shell in the chain's order.
  KROEdge* GetInitEdge();
  KROEdge* GetInitEdge(KROFace*& first, KROFace*& second);
  // The edge after `edge` in the first chain in the direction, with its
  // faces; null at the chain's ends and where one of its faces is a
  // stopping face.
  KROEdge* GetNextAuthorizedEdge(KROEdge* edge, int direction, KROFace*& first, KROFace*& second);

  // Accepts the radius when its edge lies in the chain; the ribbon stays
  // constant while each radius is within the support factory's resolution
  // of the first.
  bool AddSpec(KROFilletRadius* radius);
  // The same with a radius made (and owned) by the edge ribbon.
  bool AddSpec(double value, KROEdge* edge);

  // Moves the edge ribbon onto a new body: each initial edge becomes its
  // first last image (in the journal) that the table holds, further such
  // images appended; the chain is propagated again from the surviving
  // initial edges, each of which must lie in it (0x20008, also for an
  // edge the body does not hold). A body that is null, removed or of
  // another factory than the present support body, and an image the table
  // holds that is removed or of another factory, raise 0x20020; on any
  // error the edge ribbon is left as it was.
  void Set(KROBody* body, KROPLXJournalList* journal, KROCellHashTable* table);

 protected:
  void SetRibbonType(int32_t type) { _ribbonType = type; }
  void SetClosed(unsigned char closed) { _closed = closed; }
  void SetConstant(unsigned char constant) { _constantRadius = constant; }
  KROListPtrKROEdge& GetCleanEdgesList() { return _cleanEdges; }

 private:
  // One chain: the kernel's tangent propagation, the rolling edges it was
  // given and the shell of its first edge.
  struct Chain;
  Chain* NewChain();
  // Starts the chain from the edge in the support body.
  void Start(Chain& chain, KROEdge* edge);
  // The chain's edges; 0x20020 for a chain not started.
  void CollectChain(KROEdge* edge, KROListPtrKROEdge& edges);
  // The edge's two faces on the initial shell, the first the one whose
  // loop runs it along `orientation`.
  void OrderFaces(KROEdge* edge, int16_t orientation, KROFace*& first, KROFace*& second) const;

  std::vector<std::unique_ptr<Chain>> _chains;
  KROBody* _support;
  KROBody* _cleanEdgesBody;
  KRODomain* _initialShell = nullptr;
  KROListPtrKROEdge _initialEdges;
  KRORawCollint _propagationTypes;
  KROListPtrKROEdge _macroEdges;
  KRORawCollint _orientations;
  KROBlendParams* _params;
  KROListPtrKROEdge _cleanEdges;
  int32_t _ribbonType = RibbonBase;
  unsigned char _closed = 0;
  KROListPtrKROFace _stoppingFaces;
  KROListPtrKROFilletRadius _radii;
  unsigned char _constantRadius = 1;
  std::vector<std::unique_ptr<KROFilletRadius>> _ownRadii;
  std::unique_ptr<KROListPtrKROFace> _refFaces;
  unsigned char _inverted = 0;
};
KRO_DECLARE_LISTPTR(KROEdgeRibbon);

#endif
