#ifndef KROLegacyUseEval_h
#define KROLegacyUseEval_h
// A face use's pcurve or a support read once and evaluated at many
// parameters (for the integrations along a loop and across a face, which
// would otherwise read the record again at every point).
#include <cstdint>
#include <functional>

class NOVRAModel;

namespace kro_legacy {

// evaluate(t, uv, duv): the pcurve's point and first derivative at t in
// its support's parameters. Valid while the model is not changed.
using UsePCurve = std::function<void(double t, double uv[2], double duv[2])>;

// Reads the use's pcurve; answers the error word of KROLegacyFaceUseEval
// (evaluate left empty then).
int32_t LoadUsePCurve(NOVRAModel* model, int32_t use, UsePCurve& evaluate);

// evaluate(s, t, point): a support's point and its derivatives along s and
// t (9 values, as KROLegacySupportEval gives them). Valid while the model
// is not changed.
using SupportPoint = std::function<void(double s, double t, double point[9])>;

// Reads the support; answers the error word of KROLegacySupportEval
// (evaluate left empty then).
int32_t LoadSupport(NOVRAModel* model, int32_t surface, SupportPoint& evaluate);

}  // namespace kro_legacy

#endif
