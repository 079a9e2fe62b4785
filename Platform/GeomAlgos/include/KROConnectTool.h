#ifndef KROConnectTool_h
#define KROConnectTool_h
// The tools of the connect solver: a tool says which cross-section joins the
// supports (a ball of constant radius, a chamfer ruling, ...); the connect
// solver traces the sections the tool makes between its supports.
#include "KROGeomAlgosExport.h"

class KRO_GEOMALGOS_EXPORT KROConnectTool {
 public:
  virtual ~KROConnectTool();
  // The kind of section: 1 a ball of constant radius.
  virtual int GetType() const = 0;

 protected:
  KROConnectTool() = default;
  KROConnectTool(const KROConnectTool&) = default;
  KROConnectTool& operator=(const KROConnectTool&) = default;
};

// A ball of constant radius r rolling on the supports: its centre lies at r
// along the oriented normal of every support it touches, C = S_i + o_i r n_i.
// A radius of 0 stands for an unknown radius (the tritangent case, three
// supports). A negative or non-finite radius raises KROGeoOpInError.
class KRO_GEOMALGOS_EXPORT KROConstantFilletTool : public KROConnectTool {
 public:
  explicit KROConstantFilletTool(double radius);
  ~KROConstantFilletTool() override;
  int GetType() const override { return 1; }
  double GetRadius() const { return _radius; }

 private:
  double _radius;
};
#endif
