/*
 * Gives QML tests hooks into the app's services and into Qt's object and accessibility trees. Many
 * members only relay to shared singletons (feedback sink, time manager, ambient clock, ad
 * presenter and SDK), so what they change outlasts the call. setDeployment stores the test root
 * and relay hosts that serveVersionPolicy and rootFiles depend on. Accessibility queries describe
 * each node as a map of role, texts, state flags, action names and rectangle. Ad events and
 * accessible name changes pile up in member lists as callbacks and signals arrive.
 */
#include "QmlTestSupport.h"

#include "AmbientClock.h"
#include "TestRoot.h"
#include "VersionServer.h"

#include "platform/DefaultsWriter.h"
#include "platform/Feedback.h"
#include "platform/UserDefaults.h"
#include "platform/ads/AdOverlayPresenter.h"
#include "platform/ads/AdSdk.h"
#include "services/TimeManager.h"

#include <QAccessible>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMetaMethod>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QWindow>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

QStringList QmlTestSupport::feedbackEvents() const
{
    return platform::FeedbackSink::events();
}

int QmlTestSupport::feedbackCount(const QString& event) const
{
    return platform::FeedbackSink::count(event);
}

void QmlTestSupport::clearFeedback()
{
    platform::FeedbackSink::clear();
}

bool QmlTestSupport::presentAd(const QString& title, int seconds)
{
    using platform::ads::AdPresenter;
    // Events from an earlier ad are dropped first, so the list holds only this presentation's
    // events.
    m_adEvents.clear();
    platform::ads::HouseAd ad;
    ad.id = QStringLiteral("test");
    ad.title = title;
    ad.message = QStringLiteral("message");
    ad.durationSeconds = seconds;
    return platform::ads::AdOverlayPresenter::instance().present(ad, [this](AdPresenter::Event event) {
        // The array is indexed by the event's enum ordinal, so its order has to match the enum;
        // event 2 records "completed".
        static const char* names[] = {"presented", "clicked", "completed", "closed"};
        m_adEvents.append(QString::fromLatin1(names[int(event)]));
    });
}

void QmlTestSupport::keyClick(QObject* window, int key, int modifiers)
{
    // Anything that is not a QWindow, including null, is ignored, and no key is sent.
    if (auto* target = qobject_cast<QWindow*>(window))
        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
}

QStringList QmlTestSupport::runningAnimations(QObject* root) const
{
    QStringList found;
    if (!root)
        return found;
    // findChildren skips the root itself, so only animations below it are listed.
    for (QObject* object : root->findChildren<QObject*>()) {
        if (!object->inherits("QQuickAbstractAnimation") || !object->property("running").toBool())
            continue;
        // A negative loop count marks an endless animation; loops -1 gives an entry like
        // "QQuickNumberAnimation (endless)".
        const bool endless = object->property("loops").toInt() < 0;
        found.append(QString::fromLatin1(object->metaObject()->className()) +
                     (endless ? QStringLiteral(" (endless)") : QString()));
    }
    return found;
}

QStringList QmlTestSupport::layeredItems(QObject* root) const
{
    QStringList found;
    if (!root)
        return found;
    QList<QObject*> objects = root->findChildren<QObject*>();
    // Unlike in runningAnimations, the root is checked too, and it comes first in the result.
    objects.prepend(root);
    for (QObject* object : objects) {
        auto* item = qobject_cast<QQuickItem*>(object);
        if (!item)
            continue;
        // An item counts when its layer group is enabled; shader effects and their sources count
        // whatever their layer says. An entry is the class name, a space and the objectName, so an
        // unnamed item ends in a space.
        const auto* layer = item->property("layer").value<QObject*>();
        const bool layered = layer && layer->property("enabled").toBool();
        if (layered || item->inherits("QQuickShaderEffect") || item->inherits("QQuickShaderEffectSource"))
            found.append(QString::fromLatin1(item->metaObject()->className()) + QLatin1Char(' ') +
                         item->objectName());
    }
    return found;
}

void QmlTestSupport::stepAmbientClock(int count)
{
    // Each step advances the shared clock once; a count of zero or less does nothing.
    for (int i = 0; i < count; ++i)
        AmbientClock::shared().step();
}

void QmlTestSupport::setCredit(double seconds)
{
    TimeManager::shared().setRemainingTime(seconds);
}

QStringList QmlTestSupport::rootFiles() const
{
    QStringList files;
    if (!m_root)
        return files;
    const QDir root(m_root->path());
    // Hidden and System add dot files and special files, and Subdirectories walks the whole tree.
    // The paths are made relative to the root and sorted so that tests compare stable lists.
    QDirIterator it(root.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(root.relativeFilePath(it.next()));
    files.sort();
    return files;
}

QmlTestSupport::QmlTestSupport() = default;
QmlTestSupport::~QmlTestSupport() = default;

void QmlTestSupport::setDeployment(TestRoot* root, const QString& relayHostA, const QString& relayHostB)
{
    // Only stores the values; the root is not owned here, and nothing is written until
    // serveVersionPolicy.
    m_root = root;
    m_relayHostA = relayHostA;
    m_relayHostB = relayHostB;
}

void QmlTestSupport::serveVersionPolicy(const QString& minimumRequired)
{
    if (!m_root)
        qFatal("serveVersionPolicy: the runner set no deployment");
    // Each call makes a new server, destroying any earlier one. The deployment is then rewritten
    // so that web_server_host points at this server and the test CA fixture is added.
    m_versionServer = std::make_unique<VersionServer>();
    m_versionServer->body = VersionServer::policy(minimumRequired);
    m_root->writeDeployment(m_relayHostA, m_relayHostB,
                            {{QStringLiteral("web_server_host"), m_versionServer->hostAndPort()},
                             {QStringLiteral("extra_ca_file"), VersionServer::fixture(QStringLiteral("test-ca.pem"))}});
}

namespace {

QVariantMap describe(QAccessibleInterface* iface)
{
    const QAccessible::State state = iface->state();
    QStringList actions;
    if (QAccessibleActionInterface* actionInterface = iface->actionInterface())
        actions = actionInterface->actionNames();
    // The object entry carries the QObject, so callers can map a node back to its item.
    return {{QStringLiteral("object"), QVariant::fromValue(iface->object())},
            {QStringLiteral("role"), int(iface->role())},
            {QStringLiteral("name"), iface->text(QAccessible::Name)},
            {QStringLiteral("description"), iface->text(QAccessible::Description)},
            {QStringLiteral("checkable"), bool(state.checkable)},
            {QStringLiteral("checked"), bool(state.checked)},
            {QStringLiteral("selectable"), bool(state.selectable)},
            {QStringLiteral("selected"), bool(state.selected)},
            {QStringLiteral("focusable"), bool(state.focusable)},
            {QStringLiteral("focused"), bool(state.focused)},
            {QStringLiteral("invisible"), bool(state.invisible)},
            {QStringLiteral("disabled"), bool(state.disabled)},
            {QStringLiteral("actions"), actions},
            {QStringLiteral("rect"), QRectF(iface->rect())}};
}

void collect(QAccessibleInterface* iface, QVariantList& out)
{
    // Depth-first, with each node listed before its children; an invisible child is dropped along
    // with its whole subtree.
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface* child = iface->child(i);
        if (!child || child->state().invisible)
            continue;
        out.append(describe(child));
        collect(child, out);
    }
}

bool isWithin(QObject* object, const QQuickItem* root)
{
    // Climbs parentItem from the object; a null or non-item object gives false at once, and the
    // root itself counts as within.
    for (auto* item = qobject_cast<QQuickItem*>(object); item; item = item->parentItem())
        if (item == root)
            return true;
    return false;
}

} // namespace

QVariantMap QmlTestSupport::accessible(QObject* object) const
{
    QAccessibleInterface* iface = object ? QAccessible::queryAccessibleInterface(object) : nullptr;
    return iface ? describe(iface) : QVariantMap();
}

QVariantList QmlTestSupport::accessibleTree(QObject* root) const
{
    // Items without accessible content have no interface: walk the window's tree and keep what lies
    // under `root`.
    auto* item = qobject_cast<QQuickItem*>(root);
    // For an item, its window's tree is walked; any other object is queried itself. An item in no
    // window yields an empty list.
    QObject* window = item ? static_cast<QObject*>(item->window()) : root;
    QVariantList all;
    if (QAccessibleInterface* iface = window ? QAccessible::queryAccessibleInterface(window) : nullptr)
        collect(iface, all);
    if (!item)
        return all;
    QVariantList out;
    // Filtering by the parent chain keeps the root's own node as well as its descendants.
    for (const QVariant& node : std::as_const(all))
        if (isWithin(node.toMap().value(QStringLiteral("object")).value<QObject*>(), item))
            out.append(node);
    return out;
}

bool QmlTestSupport::accessibleAction(QObject* object, const QString& action) const
{
    QAccessibleInterface* iface = object ? QAccessible::queryAccessibleInterface(object) : nullptr;
    QAccessibleActionInterface* actions = iface ? iface->actionInterface() : nullptr;
    // Returns false without acting when the object has no action interface or does not offer the
    // action.
    if (!actions || !actions->actionNames().contains(action))
        return false;
    actions->doAction(action);
    return true;
}

QString QmlTestSupport::accessibleDefaultAction(QObject* object) const
{
    QAccessibleInterface* iface = object ? QAccessible::queryAccessibleInterface(object) : nullptr;
    QAccessibleActionInterface* actions = iface ? iface->actionInterface() : nullptr;
    if (!actions || actions->actionNames().isEmpty())
        return {};
    // The first listed action is taken as the default; an object with no actions returns an empty
    // string and nothing happens.
    const QString action = actions->actionNames().constFirst();
    actions->doAction(action);
    return action;
}

void QmlTestSupport::recordAccessibleNameChanges(QObject* item)
{
    // The attached Accessible object announces a new name to the platform when it emits nameChanged;
    // the offscreen platform has no accessibility bridge, so the signal itself is what a test sees.
    for (QObject* child : item->children()) {
        // Only the first child whose class name matches exactly is connected. Each call adds
        // another connection, so calling twice records every change twice.
        if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") != 0)
            continue;
        const int signal = child->metaObject()->indexOfSignal("nameChanged()");
        const QMetaMethod nameChanged = child->metaObject()->method(signal);
        // The signal and slot are joined by meta methods because the attached type is matched only
        // by its class name.
        const QMetaMethod record = metaObject()->method(metaObject()->indexOfSlot("recordNameChange()"));
        connect(child, nameChanged, this, record);
        return;
    }
    qWarning("recordAccessibleNameChanges: %s has no accessible properties", item->metaObject()->className());
}

void QmlTestSupport::recordNameChange()
{
    // The sender is the attached object, and its parent is the item recorded with the new name.
    QObject* attached = sender();
    m_nameChanges.append(QVariantMap{{QStringLiteral("object"), QVariant::fromValue(attached->parent())},
                                     {QStringLiteral("name"), attached->property("name")}});
}

double QmlTestSupport::credit() const
{
    return TimeManager::shared().remainingTime();
}

void QmlTestSupport::serveHouseAds(int seconds, int loadMilliseconds)
{
    using namespace platform::ads;
    // Sets up the ad SDK with a fixed test key for rewarded video, gives house ads the requested
    // load delay and duration, and routes presentation through the overlay presenter.
    AdSdk::initialize(QStringLiteral("qml-test-key"), kAdKindRewardedVideo);
    HouseAdSettings settings;
    settings.loadDelay = std::chrono::milliseconds(loadMilliseconds);
    settings.durationSeconds = seconds;
    AdSdk::provider().setSettings(settings);
    KeyWindow::setRootPresenter(&AdOverlayPresenter::instance());
}

void QmlTestSupport::recordAdsToday(int count)
{
    TimeManager& store = TimeManager::shared();
    // Count and date are both stored as text, and writing today's date makes the count apply to
    // today.
    store.keychainWrite(TimeManager::kDailyAdCountKey, QString::number(count));
    store.keychainWrite(TimeManager::kDailyAdDateKey, store.todayString());
}

int QmlTestSupport::adsToday() const
{
    return int(TimeManager::shared().dailyAdCount());
}

bool QmlTestSupport::refuseSettingsWrites(bool refuse)
{
    // A folder where the store's lock file belongs: nothing can open it for the write.
    QString lock = platform::UserDefaults::standard().filePath();
    // Assumes the path ends in ".json"; the last five characters are replaced, so "standard.json"
    // becomes "standard.lock".
    lock.replace(lock.size() - 5, 5, QStringLiteral(".lock")); // <suite>.json -> <suite>.lock
    // Any lock file already there is removed so that mkpath can put a folder in its place.
    QFile::remove(lock);
    // Lifting the refusal succeeds when the folder is removed or nothing is at the path.
    return refuse ? QDir().mkpath(lock) : QDir(lock).removeRecursively() || !QFileInfo::exists(lock);
}

QVariantMap QmlTestSupport::readSharedMirror() const
{
    // The tunnel's side sees the settings once the writer thread has written them.
    platform::DefaultsWriter::waitForAll();
    QProcess peer;
    peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Runs the peer's read mode, which prints one JSON line. Its stderr passes straight through to
    // this process's stderr, while stdout is kept and parsed below.
    peer.start(qEnvironmentVariable("BRASKVPN_BINARY_DIR") + QStringLiteral("/tests/helpers/braskvpn_defaults_peer"),
               {QStringLiteral("read")});
    // A timeout, crash or non-zero exit kills the peer and gives an empty map.
    if (!peer.waitForFinished(30000) || peer.exitStatus() != QProcess::NormalExit || peer.exitCode() != 0) {
        peer.kill();
        peer.waitForFinished(5000);
        return {};
    }
    // Keys the peer found missing arrive as JSON null and stay in the map as null variants.
    return QJsonDocument::fromJson(peer.readAllStandardOutput()).object().toVariantMap();
}
