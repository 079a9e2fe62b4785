// Exported entry points looked up by name in the platform core's tests.
extern "C" __attribute__((visibility("default"))) int KROEntryPointProbeAnswer() { return 42; }

extern "C" __attribute__((visibility("default"))) int KROEntryPointProbeTwice(int value) { return 2 * value; }

// Not exported: a lookup must not find it.
extern "C" int KROEntryPointProbeHidden() { return 7; }
