/*
 * Runs one libcurl transfer on a worker thread and reports back through the Qt event loop. start()
 * builds a Transfer holding the handles, limits and buffers, configures the easy handle and
 * launches run(). run() drives the multi handle until it completes, is cancelled or passes the
 * deadline, then sorts the result into an Outcome and posts finished() to the object's thread. The
 * header and body callbacks enforce the caps on the worker thread and abort by returning 0.
 * cancel() sets an atomic flag and wakes the poll; the destructor cancels, joins the worker and
 * only then frees the Transfer.
 */
#include "services/BoundedFetch.h"

#include <QFile>
#include <QMetaObject>
#include <chrono>
#include <curl/curl.h>
#include <mutex>

namespace {

using SteadyClock = std::chrono::steady_clock;

void initialiseCurlOnce()
{
    static std::once_flag once;
    // curl_global_init must run before any handle is made and is not itself thread-safe; call_once
    // makes the first start() do it exactly once.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

struct BoundedFetch::Transfer {
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    QByteArray authorities; // system bundle + extra file, when an extra file is trusted
    QByteArray url;
    QByteArray userAgent;
    SteadyClock::time_point deadline;
    qint64 maxHeaderBytes = 0;
    qint64 maxBodyBytes = 0;
    qint64 headerBytes = 0;
    QByteArray body;
    bool tooLarge = false;

    ~Transfer()
    {
        if (multi && easy)
            curl_multi_remove_handle(multi, easy);
        if (easy)
            curl_easy_cleanup(easy);
        if (multi)
            curl_multi_cleanup(multi);
        curl_slist_free_all(headers);
    }

    // Every header line of every answer (interim, redirect, final) counts against one cap; libcurl itself
    // holds at most one line of bounded length before handing it over.
    static size_t onHeader(char*, size_t size, size_t count, void* user)
    {
        auto* t = static_cast<Transfer*>(user);
        t->headerBytes += qint64(size * count);
        if (t->headerBytes > t->maxHeaderBytes) {
            t->tooLarge = true;
            return 0; // aborts the transfer
        }
        return size * count;
    }

    static size_t onBody(char* data, size_t size, size_t count, void* user)
    {
        auto* t = static_cast<Transfer*>(user);
        const qint64 bytes = qint64(size * count);
        // Checked before appending, so the buffer never grows past the cap. With a cap of 8192,
        // 8000 bytes held and a 500-byte chunk give 8500, which sets tooLarge and aborts; run()
        // then reports TooLarge rather than a transport failure.
        if (t->body.size() + bytes > t->maxBodyBytes) {
            t->tooLarge = true;
            return 0;
        }
        t->body.append(data, bytes);
        return size * count;
    }
};

BoundedFetch::BoundedFetch(QObject* parent) : QObject(parent) {}

BoundedFetch::Owned BoundedFetch::create()
{
    return Owned(new BoundedFetch, [](BoundedFetch* fetch) { fetch->deleteLater(); });
}

BoundedFetch::~BoundedFetch()
{
    // The worker must be stopped and joined before the Transfer it uses is deleted; cancel() wakes
    // its poll so the join does not wait out the deadline.
    cancel();
    if (m_worker.joinable())
        m_worker.join();
    delete m_transfer;
}

void BoundedFetch::cancel()
{
    m_cancelled = true;
    // Interrupts a curl_multi_poll blocked on the worker thread, so the loop re-checks m_cancelled
    // at once rather than after up to a second.
    if (m_transfer)
        curl_multi_wakeup(m_transfer->multi);
}

void BoundedFetch::start(const Request& request)
{
    Q_ASSERT(!m_transfer);
    initialiseCurlOnce();
    auto* t = new Transfer;
    m_transfer = t;
    t->multi = curl_multi_init();
    t->easy = curl_easy_init();
    t->url = request.url.toEncoded();
    t->userAgent = request.userAgent;
    t->maxHeaderBytes = request.maxHeaderBytes;
    t->maxBodyBytes = request.maxBodyBytes;
    t->deadline = SteadyClock::now() + std::chrono::milliseconds(request.deadlineMs);

    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, t->url.constData());
    const char* protocols = request.allowPlainHttp ? "http,https" : "https";
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, protocols);
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROXY, ""); // like the rest of the app: no proxy from the environment
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, long(request.deadlineMs));
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!t->userAgent.isEmpty())
        curl_easy_setopt(e, CURLOPT_USERAGENT, t->userAgent.constData());
    // Lets libcurl refuse a body whose announced length exceeds the cap before any of it arrives;
    // onBody still guards bodies of unannounced length.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(request.maxBodyBytes));
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t);
    // The answer must come from the server, never from a cache on the way; no Accept header is sent.
    t->headers = curl_slist_append(t->headers, "Cache-Control: no-cache");
    t->headers = curl_slist_append(t->headers, "Accept:");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
    if (!request.extraCaFile.isEmpty()) {
        // In addition to the system's authorities, never instead of them.
        char* systemBundle = nullptr;
        // CURLINFO_CAINFO gives libcurl's default bundle path. The blob takes the place of that
        // default, so the system bundle is copied in first, with a newline keeping the two PEM
        // texts apart.
        curl_easy_getinfo(e, CURLINFO_CAINFO, &systemBundle);
        if (systemBundle) {
            QFile system(QString::fromLocal8Bit(systemBundle));
            if (system.open(QIODevice::ReadOnly))
                t->authorities = system.readAll() + '\n';
        }
        QFile extra(request.extraCaFile);
        if (extra.open(QIODevice::ReadOnly))
            t->authorities += extra.readAll();
        // CURL_BLOB_NOCOPY makes libcurl read the buffer in place, which is why it lives in the
        // Transfer for the whole exchange.
        curl_blob blob{t->authorities.data(), size_t(t->authorities.size()), CURL_BLOB_NOCOPY};
        curl_easy_setopt(e, CURLOPT_CAINFO_BLOB, &blob);
    }
    curl_multi_add_handle(t->multi, e);
    m_worker = std::thread([this, t] { run(t); });
}

void BoundedFetch::run(Transfer* t)
{
    int running = 1;
    bool timedOut = false;
    while (!m_cancelled) {
        curl_multi_perform(t->multi, &running);
        if (!running)
            break;
        const auto remaining =
            std::chrono::duration_cast<std::chrono::milliseconds>(t->deadline - SteadyClock::now()).count();
        if (remaining <= 0) {
            timedOut = true;
            break;
        }
        // Waits for socket activity at most one second at a time, or less when the deadline is
        // nearer: with 2300 ms left it waits 1000, and later the final 300.
        curl_multi_poll(t->multi, nullptr, 0, int(std::min<long long>(remaining, 1000)), nullptr);
    }

    CURLcode result = CURLE_OK;
    bool done = false;
    int left = 0;
    // Only one easy handle is in the multi handle, so at most one DONE message carries its result;
    // done stays false if the loop stopped before completion.
    while (CURLMsg* message = curl_multi_info_read(t->multi, &left)) {
        if (message->msg == CURLMSG_DONE) {
            result = message->data.result;
            done = true;
        }
    }
    long status = 0;
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);

    // Order matters: cancellation and the deadline win over whatever error the abort produced, and
    // an abort by a cap callback becomes TooLarge through tooLarge. A status of 0 means no HTTP
    // answer was parsed.
    if (m_cancelled)
        m_outcome = Outcome::Cancelled;
    else if (timedOut || result == CURLE_OPERATION_TIMEDOUT)
        m_outcome = Outcome::TimedOut;
    else if (t->tooLarge || result == CURLE_FILESIZE_EXCEEDED)
        m_outcome = Outcome::TooLarge;
    else if (!done || result != CURLE_OK || status <= 0)
        m_outcome = Outcome::TransportFailed;
    else {
        m_outcome = Outcome::Answered;
        m_status = int(status);
        m_body = std::move(t->body);
    }
    // The results are stored before this queued call, which emits finished() on the object's
    // thread, where the getters are read.
    QMetaObject::invokeMethod(this, [this] { emit finished(); }, Qt::QueuedConnection);
}
