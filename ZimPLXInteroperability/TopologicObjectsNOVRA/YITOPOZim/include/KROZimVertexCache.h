#ifndef KROZimVertexCache_h
#define KROZimVertexCache_h
// The vertices of older edges: one older point per place, shared by the
// edges of a model whose ends meet there. A point matches coordinates
// within the model's point tolerance t on every axis (strictly: a box, not
// a sphere); of several matches the one made first is answered. The cache
// is kept per model, so models never share vertices, and a model's entries
// go when the model is closed (at the next use of the cache, model numbers
// never being reused). Lookups are indexed by a grid of cells 8 t wide,
// so a lookup mostly reads one cell (at most two per axis).
// One calling thread.
#include <cstdint>

#include "KROLegacyTopoViewExport.h"

// The cached point element of the model at (x, y, z), or 0.
KRO_LEGACYTOPOVIEW_EXPORT int32_t KROZimVertexSearch(int32_t model, double x, double y, double z);
// The same, making an older point there (giwpt) and caching it when none
// matches; 0 when the model is missing or the point cannot be made.
KRO_LEGACYTOPOVIEW_EXPORT int32_t KROZimVertexSearchCreate(int32_t model, double x, double y, double z);
// Points cached for the model (0 for a closed or unknown model).
KRO_LEGACYTOPOVIEW_EXPORT int32_t KROZimVertexCacheSize(int32_t model);

#endif
