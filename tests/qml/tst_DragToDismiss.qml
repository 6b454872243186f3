import QtQuick
import QtTest
import BraskVPN
import BraskVPN.Testing

// The drag that closes a full-screen screen, driven by real mouse drags: alone, and on the three
// screens that scroll (settings, language picker, earn-time in Russian at the smallest layout).
TestCase {
    id: testCase
    name: "DragToDismiss"
    when: windowShown
    visible: true
    width: 390
    height: 844

    Component {
        id: screenComponent
        Item {
            id: screen
            property int dismissals: 0
            readonly property alias drag: drag
            anchors.fill: parent
            DragToDismiss {
                id: drag
                onDismissRequested: screen.dismissals += 1
            }
        }
    }

    // A drag from (195, 300) through the given vertical translations, released at the last one.
    function dragThrough(screen, steps) {
        mousePress(screen, 195, 300);
        for (const dy of steps)
            mouseMove(screen, 195, 300 + dy);
        mouseRelease(screen, 195, 300 + steps[steps.length - 1]);
    }

    function test_release_data() {
        return [
            { tag: "150 springs back", steps: [20, 80, 150], dismissals: 0, offsetWhileDragging: 150 },
            { tag: "151 closes", steps: [20, 80, 151], dismissals: 1, offsetWhileDragging: 151 },
            { tag: "down then back to 20", steps: [20, 100, 20], dismissals: 0, offsetWhileDragging: 20 },
            { tag: "down then above the start", steps: [20, 60, -40], dismissals: 0, offsetWhileDragging: 60 },
            { tag: "upwards only", steps: [-20, -200, -300], dismissals: 0, offsetWhileDragging: 0 }
        ];
    }
    function test_release(data) {
        const screen = createTemporaryObject(screenComponent, testCase);
        mousePress(screen, 195, 300);
        for (const dy of data.steps)
            mouseMove(screen, 195, 300 + dy);
        compare(screen.drag.offset, data.offsetWhileDragging);
        mouseRelease(screen, 195, 300 + data.steps[data.steps.length - 1]);
        compare(screen.dismissals, data.dismissals);
        if (data.dismissals === 0)
            tryCompare(screen.drag, "offset", 0);
        else
            compare(screen.drag.offset, 151); // a closing screen stays where it was let go
    }

    function test_shortMoveIsNoDrag() {
        const screen = createTemporaryObject(screenComponent, testCase);
        dragThrough(screen, [4, 8]);
        compare(screen.drag.offset, 0);
        compare(screen.dismissals, 0);
    }

    Component {
        id: settingsModelComponent
        SettingsViewModel {}
    }
    Component {
        id: homeModelComponent
        StubHomeModel {}
    }
    Component {
        id: adModelComponent
        StubAdModel {}
    }
    Component {
        id: settingsScreenComponent
        SettingsView {
            property int dismissals: 0
            onDismiss: dismissals += 1
        }
    }
    Component {
        id: pickerScreenComponent
        LanguagePickerView {
            property int dismissals: 0
            onDismiss: dismissals += 1
        }
    }
    Component {
        id: earnScreenComponent
        AdMenuView {
            property int dismissals: 0
            onDismissRequested: dismissals += 1
        }
    }

    function makeScreen(kind, language, width, height) {
        const settings = createTemporaryObject(settingsModelComponent, testCase);
        settings.selectedLanguageRaw = language;
        const size = { width: width, height: height, settingsViewModel: settings };
        let screen;
        if (kind === "settings") {
            screen = createTemporaryObject(settingsScreenComponent, testCase, size);
            tryCompare(screen, "sectionAppeared", [true, true, true, true]);
        } else if (kind === "picker") {
            screen = createTemporaryObject(pickerScreenComponent, testCase, size);
            tryVerify(() => Object.keys(screen.rowAppeared).length === 24);
        } else {
            size.adMenuViewModel = createTemporaryObject(adModelComponent, testCase);
            size.homeViewModel = createTemporaryObject(homeModelComponent, testCase);
            screen = createTemporaryObject(earnScreenComponent, testCase, size);
            tryCompare(screen, "ctaAppeared", true);
        }
        screen.forceActiveFocus();
        return screen;
    }

    // A downward drag over a list scrolled down brings the list back first; only a drag that starts
    // with the list at its top moves the screen, and closes it past 150 points.
    function test_aScrolledListScrollsBackBeforeTheScreenMoves_data() {
        return [
            { tag: "settings", kind: "settings", language: "english", width: 390, height: 844 },
            { tag: "language picker", kind: "picker", language: "english", width: 390, height: 844 },
            { tag: "earn-time, russian at 320 x 568", kind: "earn", language: "russian", width: 320, height: 568 }
        ];
    }
    function test_aScrolledListScrollsBackBeforeTheScreenMoves(data) {
        const screen = makeScreen(data.kind, data.language, data.width, data.height);
        const list = screen.scroller;
        const bottom = list.contentHeight - list.height;
        verify(bottom > 60, "the list does not scroll: " + bottom);
        list.contentY = bottom;
        const x = data.width / 2;
        // In the test's own coordinates: the screen moves under the pointer.
        const y = list.mapToItem(testCase, 0, list.height / 2).y;

        // Dragged down over the scrolled list: the list scrolls back, the screen stays.
        mousePress(testCase, x, y);
        for (let dy = 10; dy <= 200; dy += 10)
            mouseMove(testCase, x, y + dy);
        compare(screen.drag.offset, 0);
        mouseRelease(testCase, x, y + 200);
        compare(screen.dismissals, 0);
        verify(list.contentY < bottom - 60, "the list did not scroll back: " + list.contentY);
        compare(screen.drag.offset, 0);

        // Back at its top, the next downward drag moves the screen and closes it.
        list.cancelFlick();
        list.contentY = 0;
        mousePress(testCase, x, y);
        for (let dy = 10; dy <= 160; dy += 10)
            mouseMove(testCase, x, y + dy);
        compare(screen.drag.offset, 160);
        mouseRelease(testCase, x, y + 160);
        compare(screen.dismissals, 1);
    }

    // An upward drag that starts on a control of the list scrolls the list: neither the control under
    // the pointer nor the screen keeps it.
    function test_anUpwardDragOnAControlScrollsTheList_data() {
        return [
            { tag: "settings, on a DNS card", kind: "settings", language: "english", width: 390, height: 844,
              control: (screen) => screen.dnsCards.itemAt(0) },
            { tag: "language picker at its top, on the current language's row", kind: "picker", language: "russian",
              width: 390, height: 844, control: (screen) => screen.openingRow },
            { tag: "language picker scrolled, on the current language's row", kind: "picker", language: "english",
              width: 390, height: 844, control: (screen) => screen.openingRow },
            { tag: "earn-time, russian at 320 x 568, on a tier card", kind: "earn", language: "russian", width: 320,
              height: 568, control: (screen) => screen.tierCards.itemAt(0) }
        ];
    }
    function test_anUpwardDragOnAControlScrollsTheList(data) {
        const screen = makeScreen(data.kind, data.language, data.width, data.height);
        const list = screen.scroller;
        const control = data.control(screen);
        const start = list.contentY;
        verify(!list.atYEnd, "the list cannot scroll down");
        const p = control.mapToItem(testCase, control.width / 2, control.height / 2);
        const inList = list.mapFromItem(testCase, p.x, p.y);
        verify(inList.y > 0 && inList.y < list.height, "the control is not in view: " + inList.y);

        mousePress(testCase, p.x, p.y);
        for (let dy = 10; dy <= 100; dy += 10)
            mouseMove(testCase, p.x, p.y - dy);
        mouseRelease(testCase, p.x, p.y - 100);
        verify(list.contentY > start + 50, "the list did not scroll: " + start + " -> " + list.contentY);
        compare(screen.drag.offset, 0);
        compare(screen.dismissals, 0);
    }
}
