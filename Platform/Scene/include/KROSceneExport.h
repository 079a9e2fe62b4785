#ifndef KROSceneExport_h
#define KROSceneExport_h
// Symbols of the scene library are exported explicitly.
#define KRO_SCENE_EXPORT __attribute__((visibility("default")))
#endif
