// verbtool-sha1.so: the module that holds nettle's SHA-1 for the entry
// guids.  It exports its table and nothing else.
#include "tools/model/sha1_library.h"

extern "C" {

__attribute__((visibility("default"))) extern const tools::Sha1Library verbtool_sha1_library_v1;
const tools::Sha1Library verbtool_sha1_library_v1 = {
    {VERBED_VERSION, sizeof(tools::Sha1Library)},
    nettle_sha1_init,
    nettle_sha1_update,
    nettle_sha1_digest,
};

}  // extern "C"
