#ifndef KROFileCache_h
#define KROFileCache_h
#include <string>

#include "KROObjectModelExport.h"

// The file cache: files derived from a source file (its tessellation, its
// voxel map), kept in a per-user folder under a name made from the source's
// absolute path and the derived kind's extension, so that one source has at
// most one cached file of each kind.
//
// The folder is $KROPLT_CACHE_DIR when set, else $XDG_CACHE_HOME/kro-cache,
// else $HOME/.cache/kro-cache. It is created private (0700) when missing and
// is used only when it is a real folder (not a link) owned by the user and
// not writable by others; otherwise every call fails. A cached file's name
// is the source's file name (letters, digits, '.', '-' and '_' kept, others
// turned to '_', at most 64 of them), a 64-bit hash of the source's absolute
// path and of the extension in hexadecimal, and the extension:
// "<name>-<hash>.<extension>". Writers replace cached files through a
// temporary renamed over them (KROReplaceFile), never through a link.

// Statuses of the cache services.
enum KROFileCacheStatus {
  KROFileCacheOk = 0,
  KROFileCacheBadArgument = 1,  // no source, or an extension that is not 1 to 16 letters or digits
  KROFileCacheNoFolder = 2,     // the folder cannot be made or is not safe
};

// The cached file of `source` of that kind in `cacheName`, and in `found`
// whether it is there and up to date: a regular file, not a link, modified
// no earlier than the source (a source that no longer exists leaves any
// cached file up to date). Answers a status.
KRO_OBJECTMODEL_EXPORT int OpenToReadInCache(const char* source, const char* extension, std::string& cacheName,
                                             bool& found);
// The name under which the cached file of `source` of that kind is to be
// written (whether or not one is there). Answers a status.
KRO_OBJECTMODEL_EXPORT int OpenToWriteInCache(const char* source, const char* extension, std::string& cacheName);
// The cache folder, made if missing; empty when it cannot be made or is not
// safe to use.
KRO_OBJECTMODEL_EXPORT std::string KROFileCacheDirectory();
#endif
