// Serves loopback relays for the demo and for manual runs: the load report on 8480/8481 and the tunnel
// ports 8443/8445 of every relay host given (default 127.0.0.1 and 127.0.0.2).
#include "RelayFixture.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

namespace {
// "host=value" or "host:port=value" -> (host, port or 0, value).
bool parseSetting(const QString& text, QHostAddress* host, quint16* port, QString* value) {
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return false;
    QString target = text.left(eq);
    *value = text.mid(eq + 1);
    *port = 0;
    const qsizetype colon = target.lastIndexOf(QLatin1Char(':'));
    if (colon > 0) {
        bool ok = false;
        *port = target.mid(colon + 1).toUShort(&ok);
        if (!ok || *port == 0)
            return false;
        target.truncate(colon);
    }
    // Whatever remains of the target must parse as an address, or the whole setting is rejected.
    return host->setAddress(target);
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Loopback relays: load reports and tunnel ports."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("hosts"),
                                 QStringLiteral("Relay host addresses (default 127.0.0.1 127.0.0.2)."));
    const QCommandLineOption load(QStringLiteral("load"),
                                  QStringLiteral("Reported load, e.g. 127.0.0.2=0.7 or 127.0.0.1:8481=0.2."),
                                  QStringLiteral("target=load"));
    const QCommandLineOption delay(QStringLiteral("delay"), QStringLiteral("Answer delay in ms."),
                                   QStringLiteral("target=ms"));
    const QCommandLineOption mode(QStringLiteral("mode"),
                                  QStringLiteral("normal, error, missing-idle, blackhole, huge or trickle."),
                                  QStringLiteral("target=mode"));
    parser.addOptions({load, delay, mode});
    parser.process(app);

    // Positional arguments replace the default pair of hosts entirely.
    QStringList hosts = parser.positionalArguments();
    if (hosts.isEmpty())
        hosts = {QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2")};

    QTextStream err(stderr);
    RelayFixture fixture;
    // Demo defaults: the second relay a little busier than the first.
    double defaultLoad = 0.35;
    // Each host becomes a full relay. An unparsable address exits with 2, and a failed listen
    // exits with 1, before anything is printed on stdout.
    for (const QString& text : hosts) {
        QHostAddress host;
        QString error;
        if (!host.setAddress(text)) {
            err << "relay-fixture: not an address: " << text << Qt::endl;
            return 2;
        }
        if (!fixture.addRelay(host, &error)) {
            err << "relay-fixture: cannot listen on " << error << Qt::endl;
            return 1;
        }
        fixture.setStatus(host, RelayFixture::Status{defaultLoad, 0, RelayFixture::Mode::Normal});
        // Successive hosts get loads of 0.35, 0.60, 0.85 and so on. With the defaults, the second
        // host reports 0.60.
        defaultLoad += 0.25;
    }

    const auto apply = [&](const QCommandLineOption& option, auto change) {
        for (const QString& text : parser.values(option)) {
            QHostAddress host;
            quint16 port = 0;
            QString value;
            if (!parseSetting(text, &host, &port, &value) || !change(host, port, value)) {
                err << "relay-fixture: bad --" << option.names().first() << ' ' << text << Qt::endl;
                return false;
            }
        }
        return true;
    };
    const auto update = [&](const QHostAddress& host, quint16 port, auto edit) {
        for (quint16 p : RelayFixture::kStatusPorts) {
            if (port != 0 && port != p)
                continue;
            // Read-modify-write, so a --delay after a --load on the same endpoint keeps the load
            // it set.
            RelayFixture::Status s = fixture.status(host, p);
            edit(s);
            fixture.setStatus(host, p, s);
        }
        return port == 0 || port == RelayFixture::kStatusPorts[0] || port == RelayFixture::kStatusPorts[1];
    };
    // The options apply in the order load, delay, mode, and the && chain skips the later options
    // once one fails.
    const bool ok =
        apply(load,
              [&](const QHostAddress& h, quint16 p, const QString& v) {
                  bool valid = false;
                  const double l = v.toDouble(&valid);
                  return valid && update(h, p, [l](RelayFixture::Status& s) { s.load = l; });
              }) &&
        apply(delay,
              [&](const QHostAddress& h, quint16 p, const QString& v) {
                  bool valid = false;
                  const int ms = v.toInt(&valid);
                  // Negative delays are rejected along with non-numbers.
                  return valid && ms >= 0 && update(h, p, [ms](RelayFixture::Status& s) { s.delayMs = ms; });
              }) &&
        apply(mode, [&](const QHostAddress& h, quint16 p, const QString& v) {
            const auto m = RelayFixture::modeFromName(v);
            // An unknown mode name gives nullopt and is rejected like a parse failure.
            return m && update(h, p, [m](RelayFixture::Status& s) { s.mode = *m; });
        });
    if (!ok)
        return 2;

    // Printed only after every relay listens and every setting is applied, so a process reading
    // stdout can wait for this line.
    QTextStream(stdout) << "ready " << hosts.join(QLatin1Char(' ')) << Qt::endl;
    // Serves until the process is killed; nothing here ends the event loop.
    return app.exec();
}
