#ifndef KROSceneExport_h
#define KROSceneExport_h
#define KRO_SCENE_EXPORT __attribute__((visibility("default")))
#endif
