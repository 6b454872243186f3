// The real BraskVPN window under a real window manager (openbox) on a private Xvfb display: once the
// manager has framed it, the whole frame (title bar and borders) lies inside the screen's available area,
// at scale 1 and 2, on a desktop screen and on one the size of a small phone, whether the manager runs
// before the app or starts once its window shows.
// Relay hosts of this file: 127.0.122.x (nothing listens there; the app only probes them).
#include "TestRoot.h"
#include "VpnProcesses.h"

#include <QProcess>
#include <QtTest>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace {
constexpr int kStartTimeoutMs = 30000;
// From the frame's first appearance to the app's second fit.
constexpr int kFitTimeoutMs = 10000;

QString appPath()
{
    return qEnvironmentVariable("BRASKVPN_BINARY_DIR") + QStringLiteral("/src/app/BraskVPN");
}

template<typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template<typename T>
Reply<T> reply(T* value)
{
    return Reply<T>(value, &std::free);
}

QString describe(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The test's own connection to the private display: what the screen shows, as the window manager made it.
class XDisplay {
public:
    explicit XDisplay(const QByteArray& name) : m_connection(xcb_connect(name.constData(), nullptr)) {}
    ~XDisplay() { xcb_disconnect(m_connection); }
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    bool isOpen() const { return xcb_connection_has_error(m_connection) == 0; }

    // The first desktop's work area: the screen less panels and docks. Empty until a window manager
    // announces it.
    QRect workArea() const
    {
        const QList<quint32> area = cardinals(root(), "_NET_WORKAREA");
        return area.size() >= 4 ? QRect(int(area[0]), int(area[1]), int(area[2]), int(area[3])) : QRect();
    }

    QList<quint32> clients() const { return cardinals(root(), "_NET_CLIENT_LIST"); }

    // Whether a window of process `pid` shows on the screen unframed, as it does without a manager.
    bool showsUnframed(qint64 pid) const
    {
        auto tree = reply(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, root()), nullptr));
        if (!tree)
            return false;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            auto attributes = reply(xcb_get_window_attributes_reply(
                m_connection, xcb_get_window_attributes(m_connection, children[i]), nullptr));
            if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE
                && cardinals(children[i], "_NET_WM_PID").value(0) == pid)
                return true;
        }
        return false;
    }

    // The outer rectangle of the frame the manager put around `client`, in screen pixels; empty until the
    // client is framed, its frame extents announced and the frame shown.
    QRect frameOf(xcb_window_t client) const
    {
        if (cardinals(client, "_NET_FRAME_EXTENTS").size() != 4)
            return {};
        xcb_window_t outer = client;
        for (;;) {
            auto tree = reply(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, outer), nullptr));
            if (!tree)
                return {};
            if (tree->parent == tree->root)
                break;
            outer = tree->parent;
        }
        if (outer == client)
            return {};
        auto attributes = reply(xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, outer), nullptr));
        auto geometry = reply(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, outer), nullptr));
        if (!attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            return {};
        const int border = geometry->border_width;
        return QRect(geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border);
    }

private:
    xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root; }

    QList<quint32> cardinals(xcb_window_t window, const char* name) const
    {
        auto atom = reply(xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 1, uint16_t(qstrlen(name)), name), nullptr));
        if (!atom || atom->atom == XCB_ATOM_NONE)
            return {};
        auto value = reply(xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, atom->atom, XCB_ATOM_ANY, 0, 1024), nullptr));
        if (!value || value->format != 32)
            return {};
        const auto* items = static_cast<const quint32*>(xcb_get_property_value(value.get()));
        return QList<quint32>(items, items + xcb_get_property_value_length(value.get()) / 4);
    }

    xcb_connection_t* m_connection;
};
} // namespace

class TestWindowFrame : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo(appPath()).isExecutable(), qPrintable(appPath()));
        for (const char* tool : {"Xvfb", "openbox"})
            QVERIFY2(!QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty(),
                     qPrintable(QStringLiteral("%1 is missing: run scripts/bootstrap").arg(QLatin1String(tool))));
    }

    void frameInsideTheAvailableArea_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<int>("scale");
        // Whether the manager runs before the app, or is started once the window shows (as after a
        // manager's restart): then it frames the window where it stands, and nothing moves.
        QTest::addColumn<bool>("managerFirst");
        for (const bool managerFirst : {true, false}) {
            const char* order = managerFirst ? "" : ", manager after the window";
            QTest::addRow("1280x1024 at scale 1%s", order) << QSize(1280, 1024) << 1 << managerFirst;
            QTest::addRow("1280x1024 at scale 2%s", order) << QSize(1280, 1024) << 2 << managerFirst;
            QTest::addRow("320x568 at scale 1%s", order) << QSize(320, 568) << 1 << managerFirst;
            // 160 x 284 points: less than the window's minimum, which shrinks to what the frame leaves.
            QTest::addRow("320x568 at scale 2%s", order) << QSize(320, 568) << 2 << managerFirst;
        }
    }

    void frameInsideTheAvailableArea()
    {
        QFETCH(QSize, screen);
        QFETCH(int, scale);
        QFETCH(bool, managerFirst);
        TestRoot root;
        root.writeDeployment(QStringLiteral("127.0.122.1"), QStringLiteral("127.0.122.2"),
                             {{QStringLiteral("web_server_host"), QStringLiteral("127.0.122.3:9443")}});
        VpnProcessGuard vpnProcesses(root.path());

        QProcess xvfb;
        QProcess windowManager;
        QProcess app;
        // The app before the manager before the display, also when a check fails half-way.
        const auto stop = qScopeGuard([&] {
            for (QProcess* process : {&app, &windowManager, &xvfb}) {
                process->kill();
                process->waitForFinished();
            }
        });

        // Xvfb picks a free display itself and writes its number to stdout.
        xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                            QStringLiteral("0"),
                                            QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                                            QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QTRY_VERIFY_WITH_TIMEOUT(xvfb.canReadLine() || xvfb.state() == QProcess::NotRunning, kStartTimeoutMs);
        const QByteArray number = xvfb.readLine().trimmed();
        QVERIFY2(!number.isEmpty(), xvfb.readAllStandardError().constData());
        const QByteArray displayName = ':' + number;
        XDisplay display(displayName);
        QVERIFY(display.isOpen());

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(displayName));

        QRect available;
        const auto startManager = [&] {
            // The manager's stock settings, not the user's.
            QProcessEnvironment managerEnvironment = environment;
            for (const char* folder : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
                managerEnvironment.insert(QLatin1String(folder), root.path() + QStringLiteral("/openbox"));
            windowManager.setProcessEnvironment(managerEnvironment);
            windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
            QTRY_VERIFY_WITH_TIMEOUT(!(available = display.workArea()).isEmpty()
                                         || windowManager.state() == QProcess::NotRunning,
                                     kStartTimeoutMs);
            QVERIFY2(windowManager.state() == QProcess::Running, windowManager.readAllStandardError().constData());
        };
        if (managerFirst) {
            startManager();
            if (QTest::currentTestFailed())
                return;
        }

        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
        environment.insert(QStringLiteral("LIBGL_ALWAYS_SOFTWARE"), QStringLiteral("1"));
        environment.insert(QStringLiteral("QSG_RHI_BACKEND"), QStringLiteral("opengl"));
        // Under xcb and Mesa, libdbus and the GL driver keep allocations that no leak check can pin down.
        const QString sanitizer = environment.value(QStringLiteral("ASAN_OPTIONS"));
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           (sanitizer.isEmpty() ? QString() : sanitizer + QLatin1Char(':')) + QStringLiteral("detect_leaks=0"));
        app.setProcessEnvironment(environment);
        app.start(appPath(), {});
        if (!managerFirst) {
            QTRY_VERIFY_WITH_TIMEOUT(display.showsUnframed(app.processId()) || app.state() == QProcess::NotRunning,
                                     kStartTimeoutMs);
            QVERIFY2(app.state() == QProcess::Running, app.readAllStandardError().constData());
            startManager();
            if (QTest::currentTestFailed())
                return;
        }

        QRect frame;
        const auto framed = [&] {
            const QList<quint32> clients = display.clients();
            frame = clients.size() == 1 ? display.frameOf(clients.first()) : QRect();
            return !frame.isEmpty();
        };
        QTRY_VERIFY_WITH_TIMEOUT(framed() || app.state() == QProcess::NotRunning, kStartTimeoutMs);
        QVERIFY2(app.state() == QProcess::Running, app.readAllStandardError().constData());

        // The window's second fit, made once it knows its frame, brings the frame inside.
        QTRY_VERIFY2_WITH_TIMEOUT(framed() && available.contains(frame),
                                  qPrintable(QStringLiteral("frame %1, available %2")
                                                 .arg(describe(frame), describe(available))),
                                  kFitTimeoutMs);
        QVERIFY2(app.state() == QProcess::Running, app.readAllStandardError().constData());
    }
};

QTEST_GUILESS_MAIN(TestWindowFrame)
#include "tst_window_frame.moc"
