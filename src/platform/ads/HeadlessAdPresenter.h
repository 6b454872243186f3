#pragma once

#include "platform/ads/AdPresenter.h"

#include <QObject>

namespace platform::ads {

// A presenter without a window, for tests and headless runs. A simulated viewer watches each ad to its
// end, closes it at once, or holds it on "screen" until told what to do. Everything it reports is
// queued, so a show request returns before the ad's first event.
class HeadlessAdPresenter : public QObject, public AdPresenter {
    Q_OBJECT
public:
    enum class Viewer { WatchToEnd, CloseEarly, Hold };

    explicit HeadlessAdPresenter(Viewer viewer = Viewer::WatchToEnd, QObject* parent = nullptr);
    ~HeadlessAdPresenter() override;

    void setViewer(Viewer viewer) { m_viewer = viewer; }
    Viewer viewer() const { return m_viewer; }

    bool present(const HouseAd& ad, Report report) override;

    bool isPresenting() const { return m_presentation.isActive(); }
    int presentationCount() const { return m_presentations; }
    HouseAd currentAd() const { return m_ad; }

    // What a viewer does with the ad on screen (for Viewer::Hold; ignored when nothing is shown).
    void click();
    void watchToEnd() { finish(true); }
    void closeEarly() { finish(false); }

signals:
    void presented(const QString& adId);
    void dismissed(bool watchedToEnd);

private:
    void finish(bool watchedToEnd);

    Viewer m_viewer;
    Presentation m_presentation;
    HouseAd m_ad;
    int m_presentations = 0;
};

} // namespace platform::ads
