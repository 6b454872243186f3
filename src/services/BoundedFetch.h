#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <atomic>
#include <memory>
#include <thread>

// One HTTPS (or, when asked for, plain HTTP) GET whose cost is bounded whatever the server does: one
// deadline over the whole exchange (connect, TLS, headers, body; it never restarts on a byte), a cap on
// the bytes of every header line received (status lines of interim and redirect answers included) and a
// cap on the body. Qt's network stack can bound neither the header size nor the exchange as a whole, and
// its HTTP thread reads a body ahead of any cap its reader applies, so this runs libcurl on a worker
// thread; `finished` is emitted on the thread that made the object. Destroying the object, or cancel(),
// stops the exchange at once.
class BoundedFetch : public QObject {
    Q_OBJECT

public:
    struct Request {
        QUrl url;
        QByteArray userAgent; // none sent when empty
        bool allowPlainHttp = false; // http:// as well as https://, also for redirects
        QString extraCaFile; // PEM authorities trusted in addition to the system's
        int deadlineMs = 8000;
        qint64 maxHeaderBytes = 16 * 1024;
        qint64 maxBodyBytes = 8 * 1024;
    };

    // Only `Answered` carries an HTTP status and a body; everything else is a failure of the exchange.
    enum class Outcome { Pending, Answered, TransportFailed, TimedOut, TooLarge, Cancelled };

    explicit BoundedFetch(QObject* parent = nullptr);
    ~BoundedFetch() override;

    // A fetch deleted from the event loop when its owner lets go: a coroutine resumed by `finished`
    // drops it while the signal is still being emitted.
    using Owned = std::unique_ptr<BoundedFetch, void (*)(BoundedFetch*)>;
    static Owned create();

    // Starts the exchange; call once.
    void start(const Request& request);
    void cancel();

    // Valid once `finished` has been emitted.
    Outcome outcome() const { return m_outcome; }
    int status() const { return m_status; }
    QByteArray body() const { return m_body; }

signals:
    void finished();

private:
    struct Transfer;
    void run(Transfer* transfer);

    Transfer* m_transfer = nullptr;
    std::thread m_worker;
    std::atomic<bool> m_cancelled{false};
    Outcome m_outcome = Outcome::Pending;
    int m_status = 0;
    QByteArray m_body;
};
