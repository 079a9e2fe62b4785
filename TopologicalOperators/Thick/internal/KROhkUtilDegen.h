#ifndef KROhkUtilDegen_h
#define KROhkUtilDegen_h
// Degeneration of offset surfaces in a thickness run: how far an offset
// value goes against the curvature of the initial surface at a parameter.
#include <cstdint>

#include "KROBrepOpsExport.h"

class KROOffSurAtt;
class KROSurParam;
class KROhkContext;
class KROhkPoint;

class KRO_BREPOPS_EXPORT KROhkUtilDegen {
 public:
  enum Level { Regular = 0, AtCollapse = 1, PastCollapse = 2 };
  // The level of the offset value on the attribute's surface at the
  // parameter, by the curvature-limit operator of the attribute: the value
  // within the run's resolution of the focal offset there is AtCollapse
  // (special case 2 is logged), a value reaching past it PastCollapse, any
  // other value (no focal offset on that side, or a singular point such as
  // a pole, whose offset is a point of the offset surface) Regular. The
  // surface rep of the value is made on an attribute of the input when
  // missing; an attribute of the homotopy without it answers Regular. A
  // null attribute is an internal error. `threshold`, when given, takes
  // the focal offset there (0 when none).
  static int16_t GetTypeOfDegeneration(KROhkContext* context, KROOffSurAtt* attribute, const KROSurParam& param,
                                       double offset, double* threshold = nullptr);
  // The handling of a thick point whose offsets degenerate (one level per
  // surface): nothing when no level is above Regular; else the point is
  // recorded on the degenerate offset point of the run within the run's
  // resolution of where its surfaces' offsets meet (made there when
  // none). Answers the index of the point among those recorded there, -1
  // when nothing was done.
  static int ProcessDegeneration(KROhkPoint* point, const int16_t levels[]);
  // Gives every surface of the point that has an attribute of the run the
  // level of its done offset at its parameter.
  static void ClassifyPoint(KROhkPoint* point);
};

#endif
