// Downloading a member of an "http://" model to a temporary file.
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "KROFileServices.h"
#include "KROHttpClient.h"
#include "KRONamingFilter.h"
#include "KROZimInternal.h"

int kro_zim::Download(const std::string& url, const std::string& memberName, const std::string& type,
                      std::string* directory, std::string* name, std::string* file) {
  // http://host[:port][/path]
  const std::string rest = url.substr(7);
  const size_t hostEnd = rest.find_first_of("/\\:");
  const std::string host = rest.substr(0, hostEnd);
  int port = 80;
  size_t pathStart = hostEnd == std::string::npos ? rest.size() : hostEnd;
  if (hostEnd != std::string::npos && rest[hostEnd] == ':') {
    const size_t digitsEnd = rest.find_first_of("/\\", hostEnd + 1);
    const std::string digits = rest.substr(hostEnd + 1, digitsEnd == std::string::npos ? std::string::npos
                                                                                         : digitsEnd - hostEnd - 1);
    char* end = nullptr;
    const long n = digits.empty() ? -1 : std::strtol(digits.c_str(), &end, 10);
    // An empty, out-of-range or partly numeric port falls back to 80: ":8080" gives 8080, but
    // ":81a" and ":70000" give 80. For empty digits strtol is not called, so end is still null and
    // must be tested first.
    port = (n < 0 || n > 65535 || (end && *end)) ? 80 : static_cast<int>(n);
    pathStart = digitsEnd == std::string::npos ? rest.size() : digitsEnd;
  }
  const std::string path = rest.substr(pathStart);

  const KROZimCandidates* c = KROZimNamingFilter(memberName.c_str());
  // The names are copied because the filter's buffer is reused by its next call on this thread.
  const std::vector<std::string> candidates(c->Name, c->Name + c->Count);
  for (const std::string& candidate : candidates) {
    KROHttpClient client;
    const int connected = client.Connect(host.c_str(), port);
    if (connected != 0) return connected;
    std::vector<unsigned char> body;
    const int status = client.Get((path + "/" + candidate + "." + type).c_str(), 1, &body);
    // A missing or empty answer moves on to the next spelling; any other failure ends the search.
    if (status == 404 || (status == 0 && body.empty())) continue;
    if (status != 0) return 12;
    const std::string tmp = KROGetTempDirectory();
    std::string leaf;
    // The suffix matters: the name is found by cutting the dot and type off leaf, and OpenMember
    // later puts them back.
    const int fd = KROCreateTempFile(tmp.c_str(), "kroz", ("." + type).c_str(), file, &leaf);
    if (fd < 0) return 11;
    const bool ok = KROFileWrite(fd, body.data(), body.size()) == 0;
    KROFileClose(fd);
    // A partly written file is removed here because the caller cleans up only after a successful
    // download.
    if (!ok) {
      KROFileUnlink(file->c_str());
      return 11;
    }
    *directory = tmp;
    *name = leaf.substr(0, leaf.size() - type.size() - 1);
    return 0;
  }
  return 2;
}
