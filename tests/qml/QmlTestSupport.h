#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <memory>

class TestRoot;
class VersionServer;

// What the QML tests need from outside QML: the recorded haptics, a house ad on the overlay, the
// accessibility interface of the items, and a maker's web server that asks for an update.
class QmlTestSupport : public QObject {
    Q_OBJECT
public:
    QmlTestSupport();
    ~QmlTestSupport() override;

    // The test root and relay hosts the runner set up, for writing the deployment again.
    void setDeployment(TestRoot* root, const QString& relayHostA, const QString& relayHostB);

    Q_INVOKABLE QStringList feedbackEvents() const;
    Q_INVOKABLE int feedbackCount(const QString& event) const;
    Q_INVOKABLE void clearFeedback();

    // Shows a house ad of `seconds` on the window's ad layer; its reports land in adEvents().
    Q_INVOKABLE bool presentAd(const QString& title, int seconds);
    Q_INVOKABLE QStringList adEvents() const { return m_adEvents; }

    // A key press and release sent to `window` (keyClick() of a TestCase only reaches its own window).
    Q_INVOKABLE void keyClick(QObject* window, int key, int modifiers = 0);

    // What keeps a screen rendering: the running QML animations under `root` (their class names, an
    // endless one marked "(endless)"), and the items under it drawn through an offscreen layer or a
    // shader effect, which render again at every frame they change in.
    Q_INVOKABLE QStringList runningAnimations(QObject* root) const;
    Q_INVOKABLE QStringList layeredItems(QObject* root) const;
    // `count` steps of the shared ambient clock, taken at once.
    Q_INVOKABLE void stepAmbientClock(int count);

    // The settings mirror in the app group's defaults as a second process (the tunnel's side) reads it:
    // selectedDNS, bypassRussianSites, killSwitch, and autoConnect / selectedLanguage (null, never mirrored).
    Q_INVOKABLE QVariantMap readSharedMirror() const;
    // While refused, every write of the app's own settings store fails (its lock cannot be taken);
    // reads go on as before.
    Q_INVOKABLE bool refuseSettingsWrites(bool refuse);

    // Sets the connection-time credit in the process-wide credit store.
    Q_INVOKABLE void setCredit(double seconds);
    Q_INVOKABLE double credit() const;

    // House ads for the ad flow, shown on the window's ad layer: each loads in `loadMilliseconds` and
    // runs `seconds`.
    Q_INVOKABLE void serveHouseAds(int seconds, int loadMilliseconds = 0);
    // Records `count` rewarded ads for today in the process-wide credit store.
    Q_INVOKABLE void recordAdsToday(int count);
    Q_INVOKABLE int adsToday() const;

    // The files under the runner's data root, relative to it and sorted (the deployment it wrote among them).
    Q_INVOKABLE QStringList rootFiles() const;

    // Serves a version policy file with this minimum version on a loopback HTTPS server the deployment
    // then names as the maker's web server; update checkers made afterwards ask it.
    Q_INVOKABLE void serveVersionPolicy(const QString& minimumRequired);

    // What the accessibility interface reports of an object: object, role, name, description, the
    // states checkable, checked, selectable, selected, focusable, focused, invisible, disabled, and
    // the names of its actions, and the box it reports on the screen (rect). Empty when the object has no interface.
    Q_INVOKABLE QVariantMap accessible(QObject* object) const;
    // The accessible objects under `root`, in the order assistive technology reads them; subtrees of
    // invisible objects are left out.
    Q_INVOKABLE QVariantList accessibleTree(QObject* root) const;
    // Runs an action ("Press", "Toggle", ...) through the accessibility interface.
    Q_INVOKABLE bool accessibleAction(QObject* object, const QString& action) const;
    // Runs the first action the interface lists, the one a screen reader's "activate" runs; returns
    // its name, or "" when there is none.
    Q_INVOKABLE QString accessibleDefaultAction(QObject* object) const;
    // From now on, records each new accessible name of `item`: {object, name}.
    Q_INVOKABLE void recordAccessibleNameChanges(QObject* item);
    Q_INVOKABLE QVariantList accessibleNameChanges() const { return m_nameChanges; }
    Q_INVOKABLE void clearAccessibleNameChanges() { m_nameChanges.clear(); }

private slots:
    void recordNameChange();

public:
private:
    QStringList m_adEvents;
    TestRoot* m_root = nullptr;
    QString m_relayHostA;
    QString m_relayHostB;
    std::unique_ptr<VersionServer> m_versionServer;
    QVariantList m_nameChanges;
};
