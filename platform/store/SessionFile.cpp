#include "platform/store/SessionFile.h"

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/base/Error.h"
#include "platform/store/IniFile.h"

namespace {

// The file: the magic, the SHA-256 of the magic and the body, the body. The
// body is a GVariant in its normal form, little-endian:
//   (clean, active index, [(url, title, history bytes, ended), ...])
// Files of the first form, without `ended` and with the SHA-256 of the
// body alone, are read too.
constexpr char kMagic[] = "VXSESS02";
constexpr char kFirstMagic[] = "VXSESS01";
constexpr size_t kMagicSize = sizeof kMagic - 1;
static_assert(sizeof kFirstMagic == sizeof kMagic);
constexpr size_t kDigestSize = 32;
constexpr size_t kHeaderSize = kMagicSize + kDigestSize;
constexpr const char* kBodyType = "(bia(ssayb))";
constexpr const char* kFirstBodyType = "(bia(ssay))";
// No session of ours comes near it; a larger file is no session.
constexpr gsize kMaxFileSize = 256u << 20;
// The writer thread's niceness.
constexpr int kWriterNice = 10;

// The SHA-256 of `prefix` and the `size` bytes at `data`.
std::string Digest(const std::string& prefix, const char* data, size_t size)
{
    GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
    g_checksum_update(checksum, reinterpret_cast<const guchar*>(prefix.data()), static_cast<gssize>(prefix.size()));
    g_checksum_update(checksum, reinterpret_cast<const guchar*>(data), static_cast<gssize>(size));
    std::string digest(kDigestSize, '\0');
    gsize length = digest.size();
    g_checksum_get_digest(checksum, reinterpret_cast<guint8*>(digest.data()), &length);
    g_checksum_free(checksum);
    return digest;
}

struct VariantRef {
    explicit VariantRef(GVariant* v) : variant(v) {}
    ~VariantRef()
    {
        if (variant) g_variant_unref(variant);
    }
    VariantRef(const VariantRef&) = delete;
    VariantRef& operator=(const VariantRef&) = delete;
    GVariant* variant;
};

// In the file's byte order from the machine's, or back.
GVariant* LittleEndian(GVariant* value)
{
    if (G_BYTE_ORDER == G_LITTLE_ENDIAN) return g_variant_ref_sink(value);
    GVariant* swapped = g_variant_byteswap(value);
    g_variant_unref(g_variant_ref_sink(value));
    return swapped;
}

std::string BrokenMessage(const std::string& path, const std::string& keptAs)
{
    return "前回開いていたタブの記録 \"" + path + "\" が壊れていたため、タブを元に戻せませんでした。"
           "スタートページを開きます。壊れたファイルは \"" + keptAs + "\" として残してあります。";
}

std::string NotKeptMessage(const std::string& path, int errnum)
{
    return "前回開いていたタブの記録 \"" + path + "\" が壊れていたため、タブを元に戻せませんでした。"
           "スタートページを開きます。このファイルは別の名前に変えられなかったため (" +
           PlatformMessages::SystemReason(errnum) + ")、今回はタブを記録しません。";
}

}  // namespace

std::string EncodeSession(const TSession& session)
{
    GVariantBuilder tabs;
    g_variant_builder_init(&tabs, G_VARIANT_TYPE("a(ssayb)"));
    for (const TSessionTab& tab : session.tabs) {
        // Text that is no UTF-8 would make the body invalid: its bad bytes go.
        gchar* url = g_utf8_make_valid(tab.url.c_str(), static_cast<gssize>(tab.url.size()));
        gchar* title = g_utf8_make_valid(tab.title.c_str(), static_cast<gssize>(tab.title.size()));
        g_variant_builder_add_value(
            &tabs, g_variant_new("(ss@ayb)", url, title,
                                 g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, tab.state.data(), tab.state.size(), 1),
                                 tab.ended));
        g_free(url);
        g_free(title);
    }
    VariantRef body(LittleEndian(
        g_variant_new(kBodyType, session.clean, static_cast<gint32>(session.active), &tabs)));
    const auto* data = static_cast<const char*>(g_variant_get_data(body.variant));
    const size_t size = g_variant_get_size(body.variant);
    std::string bytes(kMagic, kMagicSize);
    bytes += Digest(bytes, data, size);
    bytes.append(data, size);
    return bytes;
}

std::optional<TSession> DecodeSession(const std::string& bytes)
{
    if (bytes.size() < kHeaderSize) return std::nullopt;
    const bool first = bytes.compare(0, kMagicSize, kFirstMagic) == 0;
    if (!first && bytes.compare(0, kMagicSize, kMagic) != 0) return std::nullopt;
    const char* type = first ? kFirstBodyType : kBodyType;
    const char* data = bytes.data() + kHeaderSize;
    const size_t size = bytes.size() - kHeaderSize;
    if (bytes.compare(kMagicSize, kDigestSize, Digest(first ? "" : bytes.substr(0, kMagicSize), data, size)) != 0)
        return std::nullopt;
    // The body is copied: GVariant reads it in place and wants it aligned.
    GBytes* copy = g_bytes_new(data, size);
    VariantRef read(g_variant_ref_sink(g_variant_new_from_bytes(G_VARIANT_TYPE(type), copy, FALSE)));
    g_bytes_unref(copy);
    // Only the normal form is ours; it also guarantees whole, valid strings.
    if (!g_variant_is_normal_form(read.variant)) return std::nullopt;
    VariantRef body(G_BYTE_ORDER == G_LITTLE_ENDIAN ? g_variant_ref(read.variant) : g_variant_byteswap(read.variant));

    TSession session;
    gboolean clean = FALSE;
    gint32 active = -1;
    GVariantIter* tabs = nullptr;
    g_variant_get(body.variant, type, &clean, &active, &tabs);
    session.clean = clean;
    session.active = active;
    const gchar* url = nullptr;
    const gchar* title = nullptr;
    GVariant* state = nullptr;
    gboolean ended = FALSE;
    while (first ? g_variant_iter_next(tabs, "(&s&s@ay)", &url, &title, &state)
                 : g_variant_iter_next(tabs, "(&s&s@ayb)", &url, &title, &state, &ended)) {
        gsize length = 0;
        const void* stateBytes = g_variant_get_fixed_array(state, &length, 1);
        session.tabs.push_back({url, title, std::string(static_cast<const char*>(stateBytes), length), ended != FALSE});
        g_variant_unref(state);
    }
    g_variant_iter_free(tabs);
    const int count = static_cast<int>(session.tabs.size());
    if (count == 0 ? session.active != -1 : session.active < 0 || session.active >= count) return std::nullopt;
    return session;
}

// What the writer thread and the main loop share.
struct TSessionFile::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<TSession> waiting;
    bool writing = false;
    bool stop = false;
    std::thread thread;
    // Null once the file object is gone; read on the main loop's thread only.
    TSessionFile* owner = nullptr;
};

TSessionFile::TSessionFile(std::string path) : path_(std::move(path)), shared_(std::make_shared<Shared>())
{
    shared_->owner = this;
}

TSessionFile::~TSessionFile()
{
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stop = true;
        shared_->waiting.reset();
    }
    shared_->changed.notify_all();
    if (shared_->thread.joinable()) shared_->thread.join();
    shared_->owner = nullptr;
}

TSessionFile::ReadResult TSessionFile::Read()
{
    ReadResult result;
    struct stat st {};
    if (g_stat(path_.c_str(), &st) != 0 && errno == ENOENT) return result;
    gchar* contents = nullptr;
    gsize length = 0;
    std::optional<TSession> session;
    if (!S_ISREG(st.st_mode) || st.st_size > static_cast<off_t>(kMaxFileSize)) {
        // A folder, a device or a giant is no session of ours.
    } else if (g_file_get_contents(path_.c_str(), &contents, &length, nullptr)) {
        session = DecodeSession(std::string(contents, length));
        g_free(contents);
    }
    if (session) {
        result.status = ReadResult::Status::Read;
        result.session = std::move(*session);
        return result;
    }
    result.status = ReadResult::Status::Broken;
    // Kept beside it under a name no earlier broken file has.
    for (int n = 1;; ++n) {
        const std::string keptAs = path_ + ".broken" + (n > 1 ? "-" + std::to_string(n) : "");
        if (renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, keptAs.c_str(), RENAME_NOREPLACE) == 0) {
            result.message = BrokenMessage(path_, keptAs);
            return result;
        }
        if (errno != EEXIST) break;
    }
    result.message = NotKeptMessage(path_, errno);
    writable_ = false;
    return result;
}

void TSessionFile::Write(const TSession& session)
{
    if (!writable_) return;
    const std::filesystem::path folder = std::filesystem::path(path_).parent_path();
    if (!folder.empty()) g_mkdir_with_parents(folder.c_str(), 0700);
    SaveFileAtomically(path_, EncodeSession(session), 0600);
}

void TSessionFile::Save(TSession session)
{
    Shared& shared = *shared_;
    {
        std::lock_guard lock(shared.mutex);
        shared.waiting = std::move(session);
    }
    shared.changed.notify_all();
    if (shared.thread.joinable()) return;
    shared.thread = std::thread([this, &shared, keep = shared_] {
        // The window's thread comes first for the processor.
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kWriterNice);
        std::unique_lock lock(shared.mutex);
        // What could not be written, tried again after a while.
        std::optional<TSession> failed;
        while (true) {
            const auto ready = [&] { return shared.stop || shared.waiting; };
            if (!failed)
                shared.changed.wait(lock, ready);
            else if (!shared.changed.wait_for(lock, std::chrono::seconds(kRetrySeconds), ready))
                shared.waiting = std::move(failed);
            failed.reset();
            if (shared.stop) return;
            const TSession next = std::move(*shared.waiting);
            shared.waiting.reset();
            shared.writing = true;
            lock.unlock();
            std::string failure;
            try {
                Write(next);
            } catch (const Exception& e) {
                failure = e.Message();
            }
            lock.lock();
            shared.writing = false;
            shared.changed.notify_all();
            if (!failure.empty()) failed = next;
            // Told on the main loop, if the file object is still there.
            auto* told = new std::pair<std::shared_ptr<Shared>, std::string>(keep, failure);
            g_idle_add(
                [](gpointer data) -> gboolean {
                    std::unique_ptr<std::pair<std::shared_ptr<Shared>, std::string>> t(
                        static_cast<std::pair<std::shared_ptr<Shared>, std::string>*>(data));
                    TSessionFile* owner = t->first->owner;
                    if (owner && owner->OnWritten) owner->OnWritten(t->second);
                    return G_SOURCE_REMOVE;
                },
                told);
        }
    });
}

void TSessionFile::Flush()
{
    std::unique_lock lock(shared_->mutex);
    shared_->changed.wait(lock, [&] { return !shared_->waiting && !shared_->writing; });
}

void TSessionFile::SaveNow(const TSession& session)
{
    {
        std::unique_lock lock(shared_->mutex);
        shared_->waiting.reset();
        shared_->changed.wait(lock, [&] { return !shared_->writing; });
        // The thread waits for this write: nothing of its own overtakes it.
        shared_->writing = true;
    }
    const auto done = [&] {
        std::lock_guard lock(shared_->mutex);
        shared_->writing = false;
        shared_->changed.notify_all();
    };
    try {
        Write(session);
    } catch (...) {
        done();
        throw;
    }
    done();
}
