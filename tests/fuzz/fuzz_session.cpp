// The session reader on any bytes: as a file's whole content, and as the
// body of a file whose header and checksum are right, so that the fuzzer
// reaches the body's parser, in either form the reader takes. What it reads
// of a file in the form it writes must be written back to the very same
// bytes; what it reads of one in the first form, written in the present
// one, must read back the same.
#include <glib.h>

#include <cstdlib>
#include <string>

#include "platform/store/SessionFile.h"

namespace {
// The header EncodeSession puts before a body: its magic and the SHA-256 of
// the magic and the body; the first form's ("VXSESS01") of the body alone.
std::string WithHeader(const std::string& magic, const std::string& body)
{
    GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
    if (magic != "VXSESS01")
        g_checksum_update(checksum, reinterpret_cast<const guchar*>(magic.data()), static_cast<gssize>(magic.size()));
    g_checksum_update(checksum, reinterpret_cast<const guchar*>(body.data()), static_cast<gssize>(body.size()));
    std::string digest(32, '\0');
    gsize length = digest.size();
    g_checksum_get_digest(checksum, reinterpret_cast<guint8*>(digest.data()), &length);
    g_checksum_free(checksum);
    return magic + digest + body;
}

void Check(const std::string& bytes)
{
    const std::optional<TSession> session = DecodeSession(bytes);
    if (!session) return;
    const int count = static_cast<int>(session->tabs.size());
    if (count == 0 ? session->active != -1 : session->active < 0 || session->active >= count) std::abort();
    const std::string written = EncodeSession(*session);
    if (bytes.rfind("VXSESS01", 0) == 0 ? DecodeSession(written) != session : written != bytes) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Check(bytes);
    Check(WithHeader("VXSESS01", bytes));
    Check(WithHeader("VXSESS02", bytes));
    return 0;
}
