import QtQuick
import QtTest
import BraskVPN
import BraskVPN.Testing

// The house ad on the window's ad layer, over the earn-time screen, as a keyboard and screen-reader user
// meets it: a named dialog that takes the focus, its text and countdown readable, a named close button;
// Escape and the close button (by key, by the accessible action, by mouse) end it early, earning nothing,
// and the focus goes back where it was. Screens beneath that close or open meanwhile take no key from it,
// and a screen reader's press on a control the ad covers does nothing.
TestCase {
    id: testCase
    name: "HouseAd"
    when: windowShown
    visible: true

    property var window: null
    property var screen: null

    SignalSpy {
        id: powerTaps
        signalName: "action"
    }

    function initTestCase() {
        const component = Qt.createComponent("qrc:/qt/qml/BraskVPN/Main.qml");
        compare(component.status, Component.Ready, component.errorString());
        window = component.createObject(null);
        verify(window);
        tryVerify(() => window.contentView !== null);
        window.contentView.openEarnTime();
        screen = window.contentView.adMenuCover.item;
        verify(screen);
        tryCompare(screen, "ctaAppeared", true);
        powerTaps.target = window.contentView.powerButton;
        window.requestActivate();
    }
    function init() {
        powerTaps.clear();
    }
    // Whatever a test left: no ad, no settings, no connection, and the earn-time screen open.
    function cleanup() {
        const view = window.contentView;
        const home = window.scene.viewModel;
        if (window.adLayer.item)
            window.adLayer.item.closeEarly();
        tryVerify(() => window.adLayer.item === null);
        view.showSettings = false;
        tryVerify(() => view.settingsCover.item === null && !window.scene.adMenuViewModel.isWatchingAds, 10000);
        tryVerify(() => !home.isConnecting, 15000);
        if (home.isConnected)
            home.toggleConnection();
        tryVerify(() => !home.isConnected && !home.isConnecting, 15000);
        if (!view.showAdMenu || view.adMenuCover.item !== screen)
            reopen(null);
    }
    function cleanupTestCase() {
        if (window)
            window.destroy();
    }

    function test_endedEarly_data() {
        return [
            { tag: "escape", how: "escape" },
            { tag: "tab to the close button and return", how: "tab" },
            { tag: "close button's accessible action", how: "action" },
            { tag: "close button by mouse", how: "mouse" }
        ];
    }
    function test_endedEarly(data) {
        screen.watchButton.forceActiveFocus();
        tryCompare(screen.watchButton, "activeFocus", true);
        verify(TestSupport.presentAd("Try BraskVPN Plus", 30));
        const overlay = window.adLayer.item;
        verify(overlay);
        tryCompare(overlay, "activeFocus", true);
        verify(!screen.watchButton.activeFocus);

        const dialog = TestSupport.accessible(overlay);
        compare(dialog.role, Accessible.Dialog);
        compare(dialog.name, "WATCHING AD");
        const tree = TestSupport.accessibleTree(overlay).map(node => node.name);
        verify(tree.indexOf("Try BraskVPN Plus") >= 0, JSON.stringify(tree));
        verify(tree.indexOf("message") >= 0, JSON.stringify(tree));
        compare(TestSupport.accessible(overlay.countdown).name, "30 seconds left");
        const close = TestSupport.accessible(overlay.closeButton);
        compare(close.role, Accessible.Button);
        verify(close.name !== "");
        verify(close.focusable);

        if (data.how === "escape") {
            TestSupport.keyClick(window, Qt.Key_Escape);
        } else if (data.how === "tab") {
            TestSupport.keyClick(window, Qt.Key_Tab);
            verify(overlay.closeButton.activeFocus);
            // Tab stays inside the ad.
            TestSupport.keyClick(window, Qt.Key_Tab);
            verify(overlay.closeButton.activeFocus);
            TestSupport.keyClick(window, Qt.Key_Return);
        } else if (data.how === "action") {
            verify(TestSupport.accessibleAction(overlay.closeButton, "Press"));
        } else {
            mouseClick(overlay.closeButton);
        }
        compare(TestSupport.adEvents(), ["presented", "closed"]);
        tryVerify(() => window.adLayer.item === null);
        verify(screen.watchButton.activeFocus);
        verify(window.contentView.showAdMenu);
    }

    // Played to its end, the ad gives the focus back as well; a key on the ad does not end it.
    function test_watchedToTheEnd() {
        screen.closeButton.forceActiveFocus();
        tryCompare(screen.closeButton, "activeFocus", true);
        verify(TestSupport.presentAd("Try BraskVPN Plus", 1));
        const overlay = window.adLayer.item;
        tryCompare(overlay, "activeFocus", true);
        compare(TestSupport.accessible(overlay.countdown).name, "1 second left");
        TestSupport.keyClick(window, Qt.Key_Space);
        // The dialog's name follows the interface language.
        window.scene.settingsViewModel.selectedLanguageRaw = "russian";
        compare(TestSupport.accessible(overlay).name, Texts.text("watchingAd", "russian"));
        verify(TestSupport.accessible(overlay).name !== "WATCHING AD");
        window.scene.settingsViewModel.selectedLanguageRaw = "english";
        tryVerify(() => window.adLayer.item === null, 5000);
        compare(TestSupport.adEvents(), ["presented", "completed", "closed"]);
        verify(screen.closeButton.activeFocus);
        verify(window.contentView.showAdMenu);
    }

    // Whatever closes the earn-time screen beneath the ad, the ad keeps the keyboard until it ends: Space,
    // Return and Tab stay on it and never reach the power button the closed screen uncovers. Once the ad
    // is over, by its close key or played to its end, the keyboard is on the power button, the control
    // that opened the screen, and Space works there again.
    function test_screenClosedUnderTheAd_data() {
        return [
            { tag: "closed by the app, ad closed while the screen slides away", how: "app", gone: false,
              end: "escape" },
            { tag: "closed by the app, ad closed after the screen is gone", how: "app", gone: true,
              end: "escape" },
            { tag: "closed by the app, ad played to its end", how: "app", gone: false, end: "played" },
            { tag: "screen closes itself after a rewarded run", how: "run", gone: true, end: "escape" }
        ];
    }
    function test_screenClosedUnderTheAd(data) {
        const view = window.contentView;
        const home = window.scene.viewModel;
        TestSupport.setCredit(600);
        reopen(view.powerButton);
        window.requestActivate();
        let overlay;
        if (data.how === "run") {
            // The ad comes up in the 2 s between the end of a rewarded run and the screen closing itself.
            TestSupport.serveHouseAds(1);
            TestSupport.recordAdsToday(0);
            const ads = window.scene.adMenuViewModel;
            ads.selectedTier = "tier1";
            screen.watchButton.forceActiveFocus();
            TestSupport.keyClick(window, Qt.Key_Return);
            tryCompare(ads, "showSuccess", true, 5000);
            tryCompare(ads, "isWatchingAds", false, 5000);
            verify(view.showAdMenu);
            overlay = presentAd(30);
            tryCompare(view, "showAdMenu", false, 5000);
        } else {
            screen.watchButton.forceActiveFocus();
            tryCompare(screen.watchButton, "activeFocus", true);
            // Long enough for the key checks below on a loaded machine, short enough to wait out.
            overlay = presentAd(data.end === "played" ? 8 : 30);
            view.showAdMenu = false;
        }
        if (data.gone)
            tryVerify(() => view.adMenuCover.item === null);
        else
            verify(view.adMenuCover.item === screen);

        keysStayOnTheAd(overlay);
        if (data.how !== "run")
            verify(!home.isConnecting && !home.isConnected, "a key under the ad connected");

        if (data.end === "escape")
            TestSupport.keyClick(window, Qt.Key_Escape);
        tryVerify(() => window.adLayer.item === null, 15000);
        compare(TestSupport.adEvents(), data.end === "escape" ? ["presented", "closed"]
                                                              : ["presented", "completed", "closed"]);
        verify(view.powerButton.activeFocus, "the focus is on " + window.activeFocusItem);
        tryVerify(() => view.adMenuCover.item === null);
        verify(view.powerButton.activeFocus, "the focus is on " + window.activeFocusItem);
        // Space toggles the connection again: it connects, or, after the run's own connect, disconnects.
        if (data.how === "run")
            tryCompare(home, "isConnected", true, 15000);
        const wasConnected = home.isConnected;
        TestSupport.keyClick(window, Qt.Key_Space);
        compare(powerTaps.count, 1);
        tryCompare(home, "isConnected", !wasConnected, 15000);
    }

    // Nothing the app opens beneath the ad takes the keyboard from it; once the ad is closed, the focus is
    // on what opened meanwhile, as if it had opened without the ad.
    function test_screenOpenedUnderTheAd_data() {
        return [
            { tag: "settings", cover: "settings" },
            { tag: "language picker", cover: "picker" }
        ];
    }
    function test_screenOpenedUnderTheAd(data) {
        const view = window.contentView;
        view.showAdMenu = false;
        tryVerify(() => view.adMenuCover.item === null);
        window.requestActivate();
        let opened;
        if (data.cover === "settings") {
            view.powerButton.forceActiveFocus();
            const overlay = presentAd(30);
            view.openSettings();
            tryCompare(view.settingsCover, "presented", 1);
            opened = view.settingsCover.item;
            keysStayOnTheAd(overlay);
        } else {
            view.openSettings();
            tryCompare(view.settingsCover, "presented", 1);
            const settings = view.settingsCover.item;
            settings.languageButton.forceActiveFocus();
            const overlay = presentAd(30);
            settings.showLanguagePicker = true;
            tryVerify(() => settings.pickerLoader.item !== null && settings.pickerLoader.presented === 1);
            opened = settings.pickerLoader.item;
            // The picker puts the focus on the current language once its row has appeared.
            tryVerify(() => opened.openingRow !== null && opened.openingRow.appeared, 5000);
            keysStayOnTheAd(overlay);
        }
        TestSupport.keyClick(window, Qt.Key_Escape);
        tryVerify(() => window.adLayer.item === null);
        verify(isInside(opened, window.activeFocusItem), "the focus is on " + window.activeFocusItem);

        view.showSettings = false;
        tryVerify(() => view.settingsCover.item === null);
        verify(view.gear.activeFocus, "the focus is on " + window.activeFocusItem);
    }
    // A screen reader still lists the controls that the ad, a cover or a run's progress hides; a press on
    // one does nothing while it is hidden.
    function test_coveredControlsTakeNoPress_data() {
        return [
            { tag: "power button under the ad", control: "power" },
            { tag: "package card under the ad", control: "card" },
            { tag: "gear under the earn-time screen", control: "gear" },
            { tag: "close button while a run loads its ad", control: "close" }
        ];
    }
    function test_coveredControlsTakeNoPress(data) {
        const view = window.contentView;
        const ads = window.scene.adMenuViewModel;
        if (data.control === "power") {
            view.showAdMenu = false;
            tryVerify(() => view.adMenuCover.item === null);
            TestSupport.setCredit(600);
            presentAd(30);
            TestSupport.accessibleAction(view.powerButton, "Press");
            compare(powerTaps.count, 0);
            verify(!window.scene.viewModel.isConnecting);
        } else if (data.control === "card") {
            ads.selectedTier = "tier2";
            presentAd(30);
            TestSupport.accessibleAction(screen.tierCards.itemAt(0), "Press");
            compare(ads.selectedTier, "tier2");
        } else if (data.control === "gear") {
            tryCompare(view.adMenuCover, "presented", 1);
            TestSupport.accessibleAction(view.gear, "Press");
            verify(!view.showSettings, "settings opened beneath the earn-time screen");
        } else {
            // The ad takes 2 s to load; the progress view has replaced the close button meanwhile.
            TestSupport.serveHouseAds(30, 2000);
            TestSupport.recordAdsToday(0);
            ads.selectedTier = "tier1";
            window.requestActivate();
            screen.watchButton.forceActiveFocus();
            TestSupport.keyClick(window, Qt.Key_Return);
            verify(ads.isPreloading);
            TestSupport.accessibleAction(screen.closeButton, "Press");
            const closed = !view.showAdMenu;
            tryVerify(() => window.adLayer.item !== null, 10000);
            window.adLayer.item.closeEarly();
            tryCompare(ads, "isWatchingAds", false);
            TestSupport.serveHouseAds(30);
            verify(!closed, "the close button closed the screen during the run");
        }
    }

    // Space and Return on the ad do nothing, Tab stays inside it, and nothing beneath gets a key.
    function keysStayOnTheAd(overlay) {
        TestSupport.keyClick(window, Qt.Key_Space);
        TestSupport.keyClick(window, Qt.Key_Return);
        verify(overlay.activeFocus, "the focus is on " + window.activeFocusItem);
        TestSupport.keyClick(window, Qt.Key_Tab);
        verify(overlay.closeButton.activeFocus, "Tab took the focus to " + window.activeFocusItem);
        verify(window.adLayer.item === overlay, "a key ended the ad");
        compare(powerTaps.count, 0, "a key reached the power button under the ad");
    }
    function isInside(scope, item) {
        for (let it = item; it; it = it.parent) {
            if (it === scope)
                return true;
        }
        return false;
    }
    function presentAd(seconds) {
        verify(TestSupport.presentAd("Try BraskVPN Plus", seconds));
        const overlay = window.adLayer.item;
        verify(overlay);
        tryCompare(overlay, "activeFocus", true);
        return overlay;
    }

    // The earn-time screen opened anew from `opener`, for this and the following tests.
    function reopen(opener) {
        const view = window.contentView;
        view.showAdMenu = false;
        tryVerify(() => view.adMenuCover.item === null);
        view.openEarnTimeFrom(opener);
        screen = view.adMenuCover.item;
        verify(screen);
        tryCompare(screen, "ctaAppeared", true);
    }

    // In a real run: Escape on the first ad ends the run as a mouse close would, with no credit and no
    // message, and the keyboard is back on the watch button.
    function test_zzEscapeEndsARunsAdWithoutCredit() {
        TestSupport.serveHouseAds(30);
        TestSupport.recordAdsToday(0);
        TestSupport.setCredit(600);
        const ads = window.scene.adMenuViewModel;
        ads.selectedTier = "tier1";
        screen.watchButton.forceActiveFocus();
        tryCompare(screen.watchButton, "activeFocus", true);
        TestSupport.keyClick(window, Qt.Key_Return);
        verify(ads.isWatchingAds);
        tryVerify(() => window.adLayer.item !== null && window.adLayer.item.activeFocus, 5000);
        TestSupport.keyClick(window, Qt.Key_Escape);
        tryCompare(ads, "isWatchingAds", false);
        compare(ads.completedAds, 0);
        compare(ads.showSuccess, false);
        compare(ads.errorMessage, "");
        compare(TestSupport.credit(), 600);
        compare(TestSupport.adsToday(), 0);
        tryVerify(() => window.adLayer.item === null);
        verify(screen.watchButton.activeFocus);
        verify(window.contentView.showAdMenu);
    }
}
