#ifndef KROSiTolerances_h
#define KROSiTolerances_h
// Private: the tolerances of the voxel maps, each named once here. The maps
// measure in cells, so these are shares of a cell (or of a unit frame), not
// lengths.

namespace kro_si {

// Rounding in cell units: index coordinates closer than this to a cell
// boundary are on it; a placement, a map between grids or a frame that
// differs from the exact one by less than this share of a cell (or of a unit
// vector) is the exact one.
constexpr double kCellRounding = 1.0e-9;
// Share of a cell given to the cells a growing distance reaches exactly.
constexpr double kReachSlack = 1.0e-4;

}  // namespace kro_si
#endif
