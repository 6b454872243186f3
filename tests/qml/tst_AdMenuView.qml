import QtQuick
import QtTest
import BraskVPN
import BraskVPN.Testing

// The earn-time screen as the home screen presents it: texts in the current language, the cards, the
// progress markers, the ways out (each resetting the flow), the drag edge and the double tap. A last
// case plays a real package through the ad flow and the house ads.
TestCase {
    id: testCase
    name: "AdMenuView"
    when: windowShown
    visible: true
    width: 390
    height: 844

    Component {
        id: homeComponent
        StubHomeModel {}
    }
    Component {
        id: adComponent
        StubAdModel {}
    }
    Component {
        id: realAdComponent
        AdMenuViewModel {}
    }
    Component {
        id: settingsComponent
        QtObject { property string selectedLanguageRaw: "english" }
    }
    Component {
        id: viewComponent
        ContentView {
            width: 390
            height: 844
        }
    }

    // The home screen with the earn-time screen open over it.
    function open(adModel, language, size) {
        const home = createTemporaryObject(homeComponent, testCase);
        const settings = createTemporaryObject(settingsComponent, testCase, { selectedLanguageRaw: language || "english" });
        const ads = adModel || createTemporaryObject(adComponent, testCase);
        const properties = { viewModel: home, settingsViewModel: settings, adMenuViewModel: ads };
        if (size) {
            properties.width = size.width;
            properties.height = size.height;
        }
        const view = createTemporaryObject(viewComponent, testCase, properties);
        view.openEarnTime();
        verify(view.adMenuCover.item);
        return view;
    }
    function screenOf(view) {
        return view.adMenuCover.item;
    }
    function waitForEntrance(screen) {
        tryCompare(screen, "ctaAppeared", true);
        tryCompare(screen.watchButton, "opacity", 1);
    }
    function closed(view) {
        return !view.showAdMenu && view.adMenuCover.item === null;
    }

    function test_textsFollowTheLanguage_data() {
        return [
            { tag: "english", language: "english", title: "EARN VPN TIME", watch: "WATCH ADS", badge: "FREE" },
            { tag: "russian", language: "russian", title: "ЗАРАБОТАЙ ВРЕМЯ", watch: "СМОТРЕТЬ" },
            { tag: "names nothing", language: "klingon", title: "EARN VPN TIME", watch: "WATCH ADS", badge: "FREE" },
            { tag: "empty", language: "", title: "EARN VPN TIME", watch: "WATCH ADS", badge: "FREE" }
        ];
    }
    function test_textsFollowTheLanguage(data) {
        const view = open(null, data.language);
        const screen = screenOf(view);
        compare(screen.text("earnTime"), data.title);
        compare(screen.watchButton.Accessible.name, data.watch);
        if (data.badge)
            compare(screen.text("freeTime"), data.badge);
        // Looked up again when the language changes under an open screen.
        view.settingsViewModel.selectedLanguageRaw = "english";
        compare(screen.watchButton.Accessible.name, "WATCH ADS");
    }

    function test_errorText_data() {
        return [
            { tag: "daily limit", language: "english", code: "DAILY_LIMIT", shown: "Daily ad limit reached. Come back tomorrow!" },
            { tag: "daily limit ru", language: "russian", code: "DAILY_LIMIT", shown: "Лимит рекламы на сегодня. Возвращайтесь завтра!" },
            { tag: "daily limit, no language", language: "nowhere", code: "DAILY_LIMIT", shown: "Daily ad limit reached. Come back tomorrow!" },
            { tag: "load failed ru", language: "russian", code: "AD_LOAD_FAILED", shown: "Failed to load ad. Try again." },
            { tag: "other value", language: "english", code: "SOMETHING", shown: "SOMETHING" },
            { tag: "none", language: "english", code: "", shown: "" }
        ];
    }
    function test_errorText(data) {
        const view = open(null, data.language);
        const screen = screenOf(view);
        view.adMenuViewModel.errorMessage = data.code;
        compare(screen.errorLabel.visible, data.code !== "");
        compare(screen.errorLabel.text, data.shown);
    }

    function test_cards() {
        const view = open();
        const screen = screenOf(view);
        waitForEntrance(screen);
        const cards = screen.tierCards;
        compare(cards.count, 3);
        compare([0, 1, 2].map(i => cards.itemAt(i).bestValueBadge.visible), [false, false, true]);
        compare([0, 1, 2].map(i => cards.itemAt(i).bonusBadge.visible), [false, true, true]);
        compare([0, 1, 2].map(i => cards.itemAt(i).perAdText), ["30m/ad", "45m/ad", "60m/ad"]);
        verify(cards.itemAt(1).isSelected && cards.itemAt(1).Accessible.checked);
        tryCompare(cards.itemAt(1).face, "scale", 1);

        TestSupport.clearFeedback();
        mouseClick(cards.itemAt(2));
        compare(view.adMenuViewModel.selectedTier, "tier3");
        verify(!cards.itemAt(1).isSelected);
        tryCompare(cards.itemAt(1).face, "scale", 0.98 / 1.02);
        tryCompare(cards.itemAt(2).face, "scale", 1);
        // A tap on the selected card still plays its haptic.
        mouseClick(cards.itemAt(2));
        compare(TestSupport.feedbackCount("impact.medium"), 2);

        // The arrow keys move the selection.
        cards.itemAt(2).forceActiveFocus();
        keyClick(Qt.Key_Left);
        compare(view.adMenuViewModel.selectedTier, "tier2");
        verify(cards.itemAt(1).activeFocus);
    }

    // Tab walks the screen's controls in reading order and never leaves it for the home screen beneath.
    function test_tabStaysOnTheScreen() {
        const view = open();
        const screen = screenOf(view);
        waitForEntrance(screen);
        const seen = [];
        for (let i = 0; i < 6; ++i) {
            keyClick(Qt.Key_Tab);
            const item = screen.Window.activeFocusItem;
            verify(screen.isInside(item), "focus left the screen");
            seen.push(item === screen.closeButton ? "close" : item === screen.watchButton ? "watch"
                      : item.tier !== undefined ? item.tier : "other");
        }
        compare(seen, ["close", "tier1", "tier2", "tier3", "watch", "close"]);
        keyClick(Qt.Key_Backtab);
        compare(screen.Window.activeFocusItem, screen.watchButton);
        keyClick(Qt.Key_Space);
        compare(view.adMenuViewModel.runs, ["tier2"]);
    }

    // Where the window (filled by the home screen) shows `item`: its rectangle in the home screen's
    // coordinates, cut by the window's
    // edges and by every holder that clips.
    function shownPartOf(item, view) {
        let shown = item.mapToItem(view, 0, 0, item.width, item.height);
        for (let it = item.parent; it && it !== view; it = it.parent) {
            if (it.clip)
                shown = intersection(shown, it.mapToItem(view, 0, 0, it.width, it.height));
        }
        return intersection(shown, Qt.rect(0, 0, view.width, view.height));
    }
    function intersection(a, b) {
        const x = Math.max(a.x, b.x), y = Math.max(a.y, b.y);
        return Qt.rect(x, y, Math.max(0, Math.min(a.x + a.width, b.x + b.width) - x),
                       Math.max(0, Math.min(a.y + a.height, b.y + b.height) - y));
    }

    // In a window too short for the whole column, each control Tab reaches is scrolled wholly into view.
    function test_tabScrollsTheFocusIntoView_data() {
        return [
            { tag: "320x568", width: 320, height: 568 },
            { tag: "900x600", width: 900, height: 600 }
        ];
    }
    function test_tabScrollsTheFocusIntoView(data) {
        const view = open(null, "english", Qt.size(data.width, data.height));
        const screen = screenOf(view);
        waitForEntrance(screen);
        tryCompare(screen.watchButton, "scale", 1);
        verify(!screen.scroller.atYEnd, "the column fits the window");
        const names = [];
        for (let i = 0; i < 5; ++i) {
            keyClick(Qt.Key_Tab);
            const item = screen.Window.activeFocusItem;
            const name = item === screen.closeButton ? "close" : item === screen.watchButton ? "watch" : item.tier;
            names.push(name);
            tryVerify(() => !screen.scroller.moving);
            const drawn = item.mapToItem(view, 0, 0, item.width, item.height);
            const shown = shownPartOf(item, view);
            verify(Math.abs(shown.width - drawn.width) < 0.5 && Math.abs(shown.height - drawn.height) < 0.5,
                   name + " drawn at " + JSON.stringify(drawn) + " shows only " + JSON.stringify(shown));
        }
        compare(names, ["close", "tier1", "tier2", "tier3", "watch"]);
    }

    function test_entrance() {
        const view = open();
        view.showAdMenu = false;
        tryCompare(view, "showServerList", true); // the home screen's own entrance haptics are over
        TestSupport.clearFeedback();
        view.openEarnTime();
        const screen = screenOf(view);
        compare(screen.outerRingRotation, 0);
        compare(screen.innerRingRotation, 0);
        waitForEntrance(screen);
        tryCompare(screen, "titleOpacity", 1);
        verify(screen.plansAppeared);
        compare(TestSupport.feedbackCount("impact.light"), 3);
        verify(screen.particles.running);
        tryVerify(() => screen.particles.circleCount === 50);
    }

    function test_markers_data() {
        return [
            { tag: "tier1", tier: "tier1", markers: 1 },
            { tag: "tier2", tier: "tier2", markers: 2 },
            { tag: "tier3", tier: "tier3", markers: 4 }
        ];
    }
    function test_markers(data) {
        const view = open();
        const screen = screenOf(view);
        const ads = view.adMenuViewModel;
        ads.selectedTier = data.tier;
        ads.isWatchingAds = true;
        ads.currentAdIndex = 1;
        ads.isPreloading = true;
        verify(screen.progressView.visible && !screen.mainColumn.visible);
        compare(screen.markers.children.length - 1, data.markers); // and the repeater
        verify(screen.loadingRow.visible && !screen.progressLabel.visible);
        ads.isPreloading = false;
        compare(screen.progressLabel.text, "WATCHING AD 1/" + data.markers);
        ads.completedAds = 1;
        ads.currentAdIndex = Math.min(2, data.markers);
        verify(screen.markers.children[0].completed);
    }

    // Every way out closes the cover and resets the flow once.
    function test_waysOut_data() {
        return [
            { tag: "close button", how: "close" },
            { tag: "escape", how: "escape" },
            { tag: "drag of 151", how: "drag151" },
            { tag: "drag of 151 from a card", how: "drag151card" },
            { tag: "reward overlay tap", how: "overlay" },
            { tag: "2 s after a rewarded run", how: "auto" }
        ];
    }
    function test_waysOut(data) {
        const view = open();
        const screen = screenOf(view);
        const ads = view.adMenuViewModel;
        waitForEntrance(screen);
        TestSupport.clearFeedback();
        if (data.how === "close") {
            mouseClick(screen.closeButton);
            compare(TestSupport.feedbackCount("impact.light"), 1);
        } else if (data.how === "escape") {
            keyClick(Qt.Key_Escape);
        } else if (data.how === "drag151") {
            drag(view, 151);
        } else if (data.how === "drag151card") {
            // A drag that starts on a card moves the screen and is no tap on the card.
            const card = screen.tierCards.itemAt(0);
            const start = card.mapToItem(view, card.width / 2, card.height / 2);
            drag(view, 151, start.y);
            compare(ads.selectedTier, "tier2");
            compare(TestSupport.feedbackCount("impact.medium"), 0);
        } else if (data.how === "overlay") {
            ads.showSuccess = true;
            ads.earnedTimeDisplay = "30 MIN";
            tryCompare(screen.rewardOverlay, "opacity", 1);
            mouseClick(screen.rewardOverlay);
        } else {
            mouseClick(screen.watchButton);
            ads.isWatchingAds = true;
            ads.finishRun(true);
            verify(view.showAdMenu);
            tryVerify(() => !view.showAdMenu, 3000);
        }
        verify(!view.showAdMenu);
        tryVerify(() => closed(view));
        compare(ads.resets, 1);
        // Opening again gives a new screen with the entrance from the start.
        view.openEarnTime();
        verify(screenOf(view) !== screen);
        compare(screenOf(view).heroScale < 1 || screenOf(view).titleOpacity === 0, true);
    }

    // A full-screen cover: it rises from below into place and, closed, slides down out of the window
    // before it is taken away.
    function test_slidesUpAndAway() {
        const view = open();
        const screen = screenOf(view);
        const drawnTop = () => screen.mapToItem(view, 0, 0).y;
        verify(drawnTop() > view.height / 2, "shown at once at " + drawnTop());
        // `presented` compares equal to 1 a moment before the slide ends (a fuzzy compare): wait for the
        // screen itself to stand in place.
        tryVerify(() => drawnTop() === 0, 5000, "not in place");
        waitForEntrance(screen);
        mouseClick(screen.closeButton);
        verify(!view.showAdMenu);
        compare(screenOf(view), screen);
        tryVerify(() => drawnTop() > view.height / 2);
        tryVerify(() => closed(view));
        compare(view.adMenuViewModel.resets, 1);
    }

    // A drag from the hero's height (or `fromY`) through the given translation and released there, in
    // the home screen's coordinates (the dragged screen moves under the pointer).
    function drag(view, dy, fromY) {
        const y = fromY === undefined ? 200 : fromY;
        mousePress(view, 195, y);
        for (const step of [20, dy / 2, dy])
            mouseMove(view, 195, y + step);
        mouseRelease(view, 195, y + dy);
    }

    function test_dragEdge() {
        const view = open();
        const screen = screenOf(view);
        waitForEntrance(screen);
        // The home screen draws nothing under the screen, but shows while the screen is dragged.
        verify(!view.rain.visible);
        mousePress(view, 195, 200);
        mouseMove(view, 195, 230);
        mouseMove(view, 195, 260);
        verify(view.rain.visible);
        mouseRelease(view, 195, 260);
        tryVerify(() => !view.rain.visible);

        drag(view, 150);
        verify(view.showAdMenu);
        compare(screen.drag.lastTranslation, 150);
        tryCompare(screen.drag, "offset", 0);
        compare(view.adMenuViewModel.resets, 0);

        // While a run plays there is no drag (and no close button).
        view.adMenuViewModel.isWatchingAds = true;
        drag(view, 300);
        compare(screen.drag.offset, 0);
        keyClick(Qt.Key_Escape);
        verify(view.showAdMenu);
        verify(!screen.closeButton.visible);
    }

    function test_noSecondRunFromADoubleTap() {
        const view = open();
        const screen = screenOf(view);
        waitForEntrance(screen);
        TestSupport.clearFeedback();
        mouseDoubleClickSequence(screen.watchButton);
        screen.watchButton.forceActiveFocus();
        keyClick(Qt.Key_Return);
        compare(view.adMenuViewModel.runs, ["tier2"]);
        verify(TestSupport.feedbackCount("notification.success") >= 2);
        // Once the run has reported its end, the button starts the next one.
        view.adMenuViewModel.finishRun(false);
        mouseClick(screen.watchButton);
        compare(view.adMenuViewModel.runs, ["tier2", "tier2"]);
        verify(view.showAdMenu);
    }

    // Under the reward, and on its way out, the screen starts no run, not even through the watch button's
    // action, which a screen reader still reaches.
    function test_noRunUnderTheRewardOrWhileClosing_data() {
        return [
            { tag: "reward shows", how: "reward", runs: 1 },
            { tag: "closing", how: "closing", runs: 0 }
        ];
    }
    function test_noRunUnderTheRewardOrWhileClosing(data) {
        const view = open();
        const screen = screenOf(view);
        const ads = view.adMenuViewModel;
        waitForEntrance(screen);
        if (data.how === "reward") {
            mouseClick(screen.watchButton);
            ads.isWatchingAds = true;
            ads.finishRun(true);
            tryCompare(screen.rewardOverlay, "activeFocus", true);
        } else {
            mouseClick(screen.closeButton);
        }
        TestSupport.clearFeedback();
        verify(TestSupport.accessibleAction(screen.watchButton, "Press"));
        compare(ads.runs.length, data.runs);
        compare(TestSupport.feedbackCount("notification.success"), 0);
    }

    // The daily-limit refusal ends the run inside the tap; the button must still start the next run once
    // the count has dropped again (a new day), on the same opening of the screen.
    function test_zzWatchAgainAfterTheDailyLimit() {
        TestSupport.serveHouseAds(1);
        TestSupport.recordAdsToday(20);
        TestSupport.setCredit(0);
        const ads = createTemporaryObject(realAdComponent, testCase);
        ads.selectedTier = "tier1";
        const view = open(ads);
        const screen = screenOf(view);
        waitForEntrance(screen);
        mouseClick(screen.watchButton);
        compare(ads.errorMessage, "DAILY_LIMIT");
        verify(!screen.progressView.visible);

        TestSupport.recordAdsToday(0);
        TestSupport.clearFeedback();
        screen.watchButton.forceActiveFocus();
        keyClick(Qt.Key_Return);
        compare(TestSupport.feedbackCount("notification.success"), 1);
        verify(ads.isWatchingAds);
        verify(screen.progressView.visible);
        compare(ads.errorMessage, "");
        tryCompare(ads, "showSuccess", true, 5000);
        tryVerify(() => closed(view), 4000);
        compare(TestSupport.credit(), 1800);
    }

    function test_theCapsuleAndTheEmptyPowerButtonOpenTheScreen() {
        const home = createTemporaryObject(homeComponent, testCase, { remainingTime: 0 });
        const settings = createTemporaryObject(settingsComponent, testCase);
        const ads = createTemporaryObject(adComponent, testCase);
        const view = createTemporaryObject(viewComponent, testCase,
                                           { viewModel: home, settingsViewModel: settings, adMenuViewModel: ads });
        tryCompare(view, "showPower", true);
        mouseClick(view.powerButton);
        compare(home.toggles, 0);
        verify(view.adMenuCover.item);
        view.adMenuCover.item.dismiss();
        verify(!view.showAdMenu);
        tryVerify(() => closed(view));
        view.timeDisplay.watchMore();
        verify(view.adMenuCover.item);
    }

    // The flow for real: a 4-ad package with 18 ads already watched today plays 2 ads, all 4 markers
    // showing, credits 1 hour and closes itself 2 s later.
    function test_zzRealRunCutShortByTheDailyLimit() {
        TestSupport.serveHouseAds(1);
        TestSupport.recordAdsToday(18);
        TestSupport.setCredit(0);
        const ads = createTemporaryObject(realAdComponent, testCase);
        const view = open(ads);
        const screen = screenOf(view);
        waitForEntrance(screen);
        ads.selectedTier = "tier3";
        mouseClick(screen.watchButton);
        mouseClick(screen.watchButton);
        verify(screen.progressView.visible);
        compare(screen.markers.children.length - 1, 4);
        tryCompare(ads, "completedAds", 1, 5000);
        tryCompare(ads, "showSuccess", true, 5000);
        compare(ads.completedAds, 2);
        compare(TestSupport.adsToday(), 20);
        const markers = screen.markers.children;
        compare([0, 1, 2, 3].map(i => markers[i].completed), [true, true, false, false]);
        compare([2, 3].map(i => markers[i].current), [false, false]);
        compare(screen.progressLabel.text, "WATCHING AD 2/4");
        tryCompare(screen.rewardOverlay, "opacity", 1);
        compare(ads.earnedTimeDisplay, "1H");
        compare(TestSupport.credit(), 3600);
        tryVerify(() => closed(view), 4000);
        compare(ads.isWatchingAds, false);
        compare(ads.showSuccess, false);
        compare(ads.selectedTier, "tier3");

        // The 21st ad of the day: the limit message, no run.
        const again = open(ads);
        waitForEntrance(screenOf(again));
        mouseClick(screenOf(again).watchButton);
        compare(screenOf(again).errorLabel.text, "Daily ad limit reached. Come back tomorrow!");
        verify(!screenOf(again).progressView.visible);
        verify(again.showAdMenu);
    }
}
