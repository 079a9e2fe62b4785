#ifndef KROBlendFillCorner_h
#define KROBlendFillCorner_h
// The corner where the blend ribbons of one operator close round a vertex
// of the body (every face at the vertex carries two of them): one corner
// edge per face, each running on one blend ribbon from its crossing with
// the previous ribbon to its crossing with the next, and the filler that
// is handed those edges with the vertex.
//
// The filler keeps what it is given and answers its queries; it builds no
// filling face yet (`Run` answers 0, the face stays null and its edge
// lists empty), so the operator refuses a corner it cannot close.
#include <cstdint>

#include "KROBrepOpsExport.h"
#include "KROListPtr.h"

class KROBlendRib;
class KROBody;
class KROEdge;
class KROFace;
class KROTopRib;
class KROVertex;
KRO_DECLARE_LISTPTR(KROEdge);
KRO_DECLARE_LISTPTR(KROTopRib);

// One element of a corner: the crossing vertex at each end with the index
// of the ribbon's nuplet there and the ribbon's support (1 or 2) on the
// face crossed.
class KRO_BREPOPS_EXPORT KROBlendCornerEdge {
 public:
  virtual ~KROBlendCornerEdge();
  virtual void SetRibbon(KROBlendRib* ribbon) = 0;
  virtual bool IsValid() const = 0;

  void SetFirstEnd(KROVertex* vertex, int32_t nuplet, int32_t support);
  void SetSecondEnd(KROVertex* vertex, int32_t nuplet, int32_t support);
  // end 1: the first end, 2: the second.
  KROVertex* GetEnd(int end, int32_t& nuplet, int32_t& support) const;
  KROBlendRib* GetRibbon() const { return _ribbon; }

 protected:
  KROVertex* _vertices[2] = {nullptr, nullptr};
  int32_t _nuplets[2] = {0, 0};
  int32_t _supports[2] = {0, 0};
  KROBlendRib* _ribbon = nullptr;
};

// The corner edge on a blend ribbon.
class KRO_BREPOPS_EXPORT KROBlendRibCornerEdge : public KROBlendCornerEdge {
 public:
  void SetRibbon(KROBlendRib* ribbon) override { _ribbon = ribbon; }
  bool IsValid() const override { return true; }
};

KRO_DECLARE_LISTPTR(KROBlendCornerEdge);

class KRO_BREPOPS_EXPORT KROBlendFillCorner {
 public:
  explicit KROBlendFillCorner(KROBody* body) : _body(body) {}
  KROBlendFillCorner(const KROBlendFillCorner&) = default;
  KROBlendFillCorner& operator=(const KROBlendFillCorner&) = default;
  ~KROBlendFillCorner() = default;

  // Copies the list (the pointers: the corner edges stay the caller's) and
  // keeps the vertex; a second call replaces both.
  void Set(const KROListPtrKROBlendCornerEdge& edges, KROVertex* vertex);
  // Builds nothing yet: 0.
  int Run();
  KROFace* GetFillingFace() const { return _face; }
  void GetEdgesOnRibbons(KROListPtrKROEdge& edges, KROListPtrKROTopRib& ribbons) const;
  void GetBlendEdges(KROListPtrKROEdge& edges) const { edges = _blendEdges; }
  const KROListPtrKROBlendCornerEdge& GetCornerEdges() const { return _edges; }
  KROVertex* GetVertex() const { return _vertex; }
  KROBody* GetBody() const { return _body; }

 private:
  KROFace* _face = nullptr;
  KROListPtrKROEdge _edgesOnRibbons;
  KROListPtrKROEdge _blendEdges;
  KROListPtrKROTopRib _ribbons;
  KROBody* _body = nullptr;
  KROVertex* _vertex = nullptr;
  KROListPtrKROBlendCornerEdge _edges;
};

#endif
