import QtQuick
import QtTest
import BraskVPN
import BraskVPN.Testing

// The mandatory-update gate in the whole window: the real checker asks a loopback maker's web server
// whose policy requires a newer version, and the gate fades in over the home screen and takes every tap
// and the keyboard.
TestCase {
    id: testCase
    name: "UpdateGate"
    when: windowShown
    visible: true

    function test_theGateFadesInOverTheHomeScreenAndTakesEveryTap() {
        TestSupport.serveVersionPolicy("99.0");
        const component = Qt.createComponent("qrc:/qt/qml/BraskVPN/Main.qml");
        compare(component.status, Component.Ready, component.errorString());
        const window = component.createObject(null);
        verify(window);
        const checker = window.scene.updateChecker;
        const home = window.scene.viewModel;
        tryVerify(() => window.contentView !== null); // built once the first frame is on screen
        const view = window.contentView;
        const overlay = window.updateOverlay;
        const opacities = [];
        const backdrops = [];
        overlay.opacityChanged.connect(() => {
            opacities.push(overlay.opacity);
            if (overlay.item && overlay.opacity < 1)
                backdrops.push(overlay.item.backdropVisible);
        });
        tryCompare(view, "showServerList", true);
        tryCompare(view.serverList.rows, "count", 3, 15000);
        const selected = home.selectedServer.id;

        tryCompare(checker, "updateRequired", true, 15000);
        verify(overlay.active);
        // Taps during the fade-in and after it reach nothing of the home screen.
        TestSupport.clearFeedback();
        mouseClick(view.powerButton);
        tryCompare(overlay, "opacity", 1);
        verify(opacities.some(o => o > 0 && o < 1), "the gate did not fade in");
        // Black covers the home screen while the gate fades in; once it is hidden, the window's own black
        // is enough.
        verify(backdrops.length > 0 && backdrops.every(b => b === true), JSON.stringify(backdrops));
        tryCompare(overlay.item, "backdropVisible", false);
        mouseClick(view.powerButton);
        mouseClick(view.gear);
        mouseClick(view.serverList.rows.itemAt(2));
        compare(TestSupport.feedbackCount("impact.medium"), 0);
        compare(TestSupport.feedbackCount("impact.light"), 0);
        verify(!view.showSettings);
        compare(home.selectedServer.id, selected);
        wait(200);
        verify(!home.isConnecting && !home.isConnected);

        // The keyboard stays on the gate's one button.
        const button = overlay.item.downloadButton;
        window.requestActivate();
        tryCompare(button, "activeFocus", true);
        for (let i = 0; i < 4; ++i) {
            TestSupport.keyClick(window, Qt.Key_Tab);
            verify(button.activeFocus);
        }
        // The home screen under it is hidden from assistive technology.
        verify(!view.visible);
        const names = TestSupport.accessibleTree(window).map(n => n.name);
        verify(names.includes("СКАЧАТЬ ОБНОВЛЕНИЕ"));
        verify(!names.includes("SERVERS") && !names.includes("CONNECTION"), JSON.stringify(names));
        window.destroy();
    }

    // A gate that comes up while a house ad is on screen waits for the ad to end before it takes the
    // keyboard; then its button has it.
    function test_theGateTakesTheKeyboardOnlyOnceAHouseAdIsOver() {
        TestSupport.serveVersionPolicy("99.0");
        const component = Qt.createComponent("qrc:/qt/qml/BraskVPN/Main.qml");
        compare(component.status, Component.Ready, component.errorString());
        const window = component.createObject(null);
        verify(window);
        // Up before the first frame, so before the update check starts.
        verify(TestSupport.presentAd("Try BraskVPN Plus", 30));
        const ad = window.adLayer.item;
        verify(ad);
        window.requestActivate();
        tryCompare(ad, "activeFocus", true);
        const overlay = window.updateOverlay;
        tryCompare(window.scene.updateChecker, "updateRequired", true, 15000);
        tryVerify(() => overlay.item !== null && overlay.item.downloadButton.enabled, 5000);
        verify(ad.activeFocus, "the focus is on " + window.activeFocusItem);
        TestSupport.keyClick(window, Qt.Key_Tab);
        verify(ad.closeButton.activeFocus, "Tab took the focus to " + window.activeFocusItem);
        // A screen reader's press on the covered button downloads nothing while the ad is up.
        TestSupport.clearFeedback();
        TestSupport.accessibleAction(overlay.item.downloadButton, "Press");
        compare(TestSupport.feedbackCount("notification.success"), 0, "the covered download button was pressed");

        TestSupport.keyClick(window, Qt.Key_Escape);
        tryVerify(() => window.adLayer.item === null);
        verify(overlay.item.downloadButton.activeFocus, "the focus is on " + window.activeFocusItem);
        window.destroy();
    }
}
