import QtQuick
import QtTest
import BraskVPN

// The app window at phone, small, landscape and scaled-screen sizes: the home screen scales down as a
// whole, so its parts keep apart and stay inside the window, and the screens over it fill the window.
TestCase {
    id: testCase
    name: "WindowFit"
    when: windowShown

    property var window: null

    function initTestCase() {
        const component = Qt.createComponent("qrc:/qt/qml/BraskVPN/Main.qml");
        compare(component.status, Component.Ready, component.errorString());
        window = component.createObject(null);
        verify(window);
        // The home screen is built right after the first frame.
        tryVerify(() => window.contentView !== null, 5000);
        const view = window.contentView;
        tryVerify(() => view.showServerList && view.showCapsule, 5000);
        // A server is selected, so the information row shows its chip.
        tryVerify(() => view.chipServer !== null && view.chipServer !== undefined, 5000);
    }

    function cleanupTestCase() {
        window.destroy();
    }

    // The item's rectangle in window coordinates, through every scale and shift on the way.
    function rectOf(item) {
        return item.mapToItem(null, 0, 0, item.width, item.height);
    }

    function test_partsKeepApart_data() {
        return [
            { tag: "phone 390x844", width: 390, height: 844 },
            { tag: "small phone 320x568", width: 320, height: 568 },
            { tag: "short 390x640", width: 390, height: 640 },
            { tag: "landscape 900x600", width: 900, height: 600 },
            // 1280 x 1024 at scale 2: 640 x 512 points, less a panel; the window keeps its width.
            { tag: "scale 2 on 1280x1024", width: 390, height: 480 },
            // 320 x 568 at scale 2: 160 x 284 points, less the window manager's frame.
            { tag: "scale 2 on 320x568", width: 158, height: 271 },
        ];
    }

    function test_partsKeepApart(data) {
        // What the app's window placement does on such a screen: the minimum follows the screen.
        window.minimumWidth = Math.min(320, data.width);
        window.minimumHeight = Math.min(568, data.height);
        window.width = data.width;
        window.height = data.height;
        // The window reports its new size once the platform has applied it.
        tryVerify(() => Math.abs(window.phone.height * window.contentScale - data.height) < 0.5
                        && Math.abs(window.phone.width * window.contentScale - data.width) < 0.5);
        const view = window.contentView;
        tryCompare(view.serverList, "shift", 0);
        tryCompare(view.infoRow, "shift", 0);

        const status = rectOf(view.timeDisplay);
        const power = rectOf(view.powerButton);
        const chip = rectOf(view.infoRow);
        const list = rectOf(view.serverList);
        const gear = rectOf(view.gear);
        verify(chip.height > 0, "the chip is shown");
        verify(gear.y >= 0, "gear inside the top edge: " + gear.y);
        verify(status.y + status.height <= power.y + 0.5, "capsule above the power button");
        verify(power.y + power.height <= chip.y + 0.5,
               "power button " + (power.y + power.height) + " above the chip " + chip.y);
        verify(chip.y + chip.height <= list.y + 0.5,
               "chip " + (chip.y + chip.height) + " above the list " + list.y);
        verify(list.y + list.height <= window.height + 0.5, "list inside the bottom edge");
        verify(list.x >= -0.5 && list.x + list.width <= window.width + 0.5, "list inside the sides");
        verify(gear.x + gear.width <= window.width + 0.5, "gear inside the right edge");
        // Scaled only when the window is smaller than the layout needs.
        compare(window.contentScale < 1, data.height < window.layoutMinimum.height);
    }

    // The settings and earn-time screens fill the window unscaled from the minimum width on (they scroll
    // where the window is too short), whatever the home screen's scale.
    function test_coversFillTheWindow_data() {
        return test_partsKeepApart_data();
    }
    function test_coversFillTheWindow(data) {
        window.minimumWidth = Math.min(320, data.width);
        window.minimumHeight = Math.min(568, data.height);
        window.width = data.width;
        window.height = data.height;
        tryVerify(() => Math.abs(window.phone.height * window.contentScale - data.height) < 0.5
                        && Math.abs(window.phone.width * window.contentScale - data.width) < 0.5);
        const view = window.contentView;
        for (const [flag, cover] of [["showSettings", view.settingsCover], ["showAdMenu", view.adMenuCover]]) {
            view[flag] = true;
            tryVerify(() => cover.item !== null && cover.presented === 1, 5000);
            const drawn = rectOf(cover.item);
            verify(Math.abs(drawn.x) < 0.5 && Math.abs(drawn.y) < 0.5
                   && Math.abs(drawn.width - data.width) < 0.5 && Math.abs(drawn.height - data.height) < 0.5,
                   flag + " draws at " + JSON.stringify(drawn));
            // Laid out at the window's width, or at the narrowest width its texts fit in on a smaller screen.
            fuzzyCompare(cover.item.width, Math.max(320, data.width), 0.5);
            view[flag] = false;
            tryVerify(() => cover.item === null, 5000);
        }
    }

    SignalSpy {
        id: quitSpy
        signalName: "quitRequested"
    }

    function test_ctrlQAsksToQuit() {
        quitSpy.target = window;
        window.requestActivate();
        tryCompare(window, "active", true);
        keyClick(Qt.Key_Q, Qt.ControlModifier);
        compare(quitSpy.count, 1);
        keyClick(Qt.Key_Q);
        compare(quitSpy.count, 1);
    }
}
