#ifndef KROSupContact_h
#define KROSupContact_h
// Where one end of a nuplet's track meets one support: the end vertex, the
// track cell, the support cell (base cell), the cell of the support's
// boundary touched there (link cell) and the contact type (8 the track ends
// on the support cell itself, 16 on the link cell, 0 no boundary contact,
// 128 not computed). A contact can keep its end vertex alive in a body by
// bounding a scratch edge of its own with it.
#include <cstdint>

#include "KROBrepOpsExport.h"
#include "KROCell.h"
#include "KROTopRibObject.h"

class KROBody;
class KROCrvParam;
class KROEdge;
class KROFace;
class KROSurParam;
class KROVertex;

enum KROContactType { KROContactNone = 0, KROContactOnBase = 8, KROContactOnLink = 16, KROContactUnknown = 128 };

class KRO_BREPOPS_EXPORT KROSupContact : public KROTopRibObject {
 public:
  KROSupContact() = default;
  explicit KROSupContact(KROVertex* endVertex) : _endVertex(endVertex) {}
  KROSupContact(KROVertex* endVertex, KROCell* link, KROCell* track, KROCell* base, int32_t type)
      : _link(link), _endVertex(endVertex), _track(track), _base(base), _type(type) {}
  // Copies take the five data fields, never the holding edge.
  KROSupContact(const KROSupContact& other);
  KROSupContact& operator=(const KROSupContact& other);
  // Gives the holding edge back to its factory; never raises.
  ~KROSupContact() override;

  KROVertex* GetEndVertex() const { return _endVertex; }
  KROCell* GetLinkCell() const { return _link; }
  KROCell* GetBaseCell() const { return _base; }
  KROCell* GetTrackCell() const { return _track; }
  int32_t GetContactType() const { return _type; }
  KROEdge* GetHoldingEdge() const { return _holding; }

  // The parameter on the edge of the contact's vertex (the link cell, else
  // the track cell, else the edge, when it is a vertex; else the end vertex).
  int GetCrvParam(KROEdge* edge, KROCrvParam& param) const;
  // The surface parameter on the face of the contact's vertex.
  int GetSurParam(KROFace* face, KROSurParam& param) const;
  // The side of the link edge on the base face; 2 when they are not an edge
  // and a face, or when the kernel cannot tell.
  int16_t GetLinkCellSideVsBaseCell() const;
  // Keeps the end vertex alive in the body by bounding a scratch edge with
  // it (once).
  void AddRefOnEndVertex(KROBody* body);

 private:
  void ReleaseHoldingEdge();

  KROCell* _link = nullptr;
  KROVertex* _endVertex = nullptr;
  KROCell* _track = nullptr;
  KROCell* _base = nullptr;
  int32_t _type = KROContactUnknown;
  KROEdge* _holding = nullptr;
};
KRO_DECLARE_LISTPTR(KROSupContact);

#endif
