#ifndef KRO3DViewer_h
#define KRO3DViewer_h
#include <vector>

#include "KRODialog.h"

class KRO3DBagRep;
class KROSO;

// A viewpoint of a 3D viewer: the eye, the point looked at and the up
// direction. Every change notifies VIEWPOINT_MODIFIED from the viewpoint,
// so a command listening to it (its father chain) can follow the view.
class KRO_APPFRAME_EXPORT KRO3DViewpoint : public KROCommand {
  KRO_DECLARE_CLASS(KRO3DViewpoint)
 public:
  explicit KRO3DViewpoint(KROCommand* father = nullptr);
  // Changes the view and notifies the change.
  void SetView(const double eye[3], const double target[3], const double up[3]);
  // Takes another viewpoint's view and notifies the change.
  void Assign(const KRO3DViewpoint& other);
  void GetView(double eye[3], double target[3], double up[3]) const;
  static KRONotification* GetModifiedNotification();  // "VIEWPOINT_MODIFIED"

  // Selection sets shown in the viewpoint, such as an editor's preselected
  // and highlighted objects (borrowed: whoever attaches a set detaches it
  // before the set goes). A set is attached once however often it is given;
  // detaching a set that is not attached does nothing.
  void AttachSet(KROSO* set);
  void DetachSet(KROSO* set);
  const std::vector<KROSO*>& GetAttachedSets() const { return _sets; }

 protected:
  ~KRO3DViewpoint() override = default;

 private:
  double _eye[3] = {0, 0, 1}, _target[3] = {0, 0, 0}, _up[3] = {0, 1, 0};
  std::vector<KROSO*> _sets;
};

// A 3D viewer of a panel: the representations shown in it (borrowed: whoever
// adds one keeps it alive until it is removed), its main viewpoint, and the
// counts of its reframings and redraws, nothing being drawn. A viewer that
// goes takes its viewpoint's visualisation attachments with it.
class KRO_APPFRAME_EXPORT KRONavigation3DViewer : public KRODialog {
  KRO_DECLARE_CLASS(KRONavigation3DViewer)
 public:
  KRONavigation3DViewer(KRODialog* parent, const char* name, int style, int width, int height);
  int GetWidth() const { return _width; }
  int GetHeight() const { return _height; }
  void SetEdge(int edge) { _edge = edge; }
  int GetEdge() const { return _edge; }
  // Adds a representation (null and one already shown are ignored).
  void AddRep(const KRO3DBagRep* rep);
  void RemoveRep(const KRO3DBagRep* rep);
  const std::vector<const KRO3DBagRep*>& GetReps() const { return _reps; }
  KRO3DViewpoint* GetMain3DViewpoint() const { return _viewpoint; }
  void Reframe() { ++_reframes; }
  int GetReframeCount() const { return _reframes; }
  void Draw() { ++_draws; }
  int GetDrawCount() const { return _draws; }

 protected:
  ~KRONavigation3DViewer() override;

 private:
  KRO3DViewpoint* _viewpoint;
  std::vector<const KRO3DBagRep*> _reps;
  int _width, _height, _edge = 1, _reframes = 0, _draws = 0;
};

#endif
