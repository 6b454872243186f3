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
            { tag: "upwards only", steps: [-20, -200, -300], dismissals: 0, offsetWhileDragging: 0 },
            // The move that crosses the threshold already counts, also when it is the only one.
            { tag: "one move to 40", steps: [40], dismissals: 0, offsetWhileDragging: 40 },
            { tag: "one move to 200", steps: [200], dismissals: 1, offsetWhileDragging: 200 },
            { tag: "short steps, then one move to 40", steps: [2, 4, 6, 8, 40], dismissals: 0, offsetWhileDragging: 40 },
            // A drag back to where the previous one ended still moves the screen there.
            { tag: "after a drag to 100, again to 100", before: [20, 100], steps: [20, 100], dismissals: 0,
              offsetWhileDragging: 100 }
        ];
    }
    function test_release(data) {
        const screen = createTemporaryObject(screenComponent, testCase);
        if (data.before) {
            dragThrough(screen, data.before);
            tryCompare(screen.drag, "offset", 0);
        }
        mousePress(screen, 195, 300);
        for (const dy of data.steps)
            mouseMove(screen, 195, 300 + dy);
        compare(screen.drag.offset, data.offsetWhileDragging);
        mouseRelease(screen, 195, 300 + data.steps[data.steps.length - 1]);
        compare(screen.dismissals, data.dismissals);
        if (data.dismissals === 0)
            tryCompare(screen.drag, "offset", 0);
        else
            compare(screen.drag.offset, data.offsetWhileDragging); // a closing screen stays where it was let go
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

    // Each drag is judged by its own movement: a short flick right after a long drag that scrolled the
    // list back springs back, and its one move past the threshold moves the screen while held.
    function test_aShortFlickAfterAListDragIsJudgedAlone_data() {
        return test_aScrolledListScrollsBackBeforeTheScreenMoves_data();
    }
    function test_aShortFlickAfterAListDragIsJudgedAlone(data) {
        const screen = makeScreen(data.kind, data.language, data.width, data.height);
        const list = screen.scroller;
        const x = data.width / 2;
        // Near the list's top, so the long drag below stays inside the window.
        const y = list.mapToItem(testCase, 0, 10).y;
        for (let i = 0; i < 50 && !list.atYEnd; ++i)
            mouseWheel(testCase, x, y, 0, -120);
        tryVerify(() => list.atYEnd && !list.moving, 5000, "the wheel did not reach the list's end");
        const bottom = list.contentY;
        verify(bottom > 60, "the list does not scroll: " + bottom);

        // A long drag down, past the list's top: the list scrolls back, the screen stays.
        const distance = Math.max(500, Math.ceil(bottom / 50) * 50 + 50);
        mousePress(testCase, x, y);
        for (let dy = 50; dy <= distance; dy += 50)
            mouseMove(testCase, x, y + dy);
        compare(list.contentY, 0);
        compare(screen.drag.offset, 0);
        mouseRelease(testCase, x, y + distance);
        compare(screen.dismissals, 0);
        tryVerify(() => !list.moving);

        mousePress(testCase, x, y);
        for (const dy of [2, 4, 6, 8, 40])
            mouseMove(testCase, x, y + dy);
        compare(screen.drag.offset, 40);
        compare(list.contentY, 0);
        mouseRelease(testCase, x, y + 40);
        compare(screen.dismissals, 0);
        tryCompare(screen.drag, "offset", 0);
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

    // A pointer rarely starts exactly downward: a few points up before the drag crosses its threshold
    // are jitter, and a drag that then goes down from a control of a list at its top moves the screen
    // and closes it.
    function test_aSmallMoveUpFirstIsJitter_data() {
        const screens = [
            { tag: "settings, on a DNS card", kind: "settings", language: "english", width: 390, height: 844,
              control: (screen) => screen.dnsCards.itemAt(0) },
            { tag: "language picker at its top, on the current language's row", kind: "picker", language: "russian",
              width: 390, height: 844, control: (screen) => screen.openingRow },
            { tag: "earn-time, russian at 320 x 568, on a tier card", kind: "earn", language: "russian", width: 320,
              height: 568, control: (screen) => screen.tierCards.itemAt(0) }
        ];
        const rows = [];
        for (const screen of screens) {
            for (const wobble of [1, 2, 5])
                rows.push(Object.assign({}, screen, { tag: screen.tag + ", " + wobble + " up first", wobble: wobble }));
        }
        return rows;
    }
    function test_aSmallMoveUpFirstIsJitter(data) {
        const screen = makeScreen(data.kind, data.language, data.width, data.height);
        const list = screen.scroller;
        compare(list.contentY, 0);
        verify(!list.atYEnd, "the list cannot scroll down");
        const control = data.control(screen);
        const p = control.mapToItem(testCase, control.width / 2, control.height / 2);

        mousePress(testCase, p.x, p.y);
        mouseMove(testCase, p.x, p.y - data.wobble);
        for (let dy = 10; dy <= 200; dy += 10)
            mouseMove(testCase, p.x, p.y + dy);
        compare(screen.drag.offset, 200);
        compare(list.contentY, 0);
        mouseRelease(testCase, p.x, p.y + 200);
        compare(screen.dismissals, 1);
    }

    // A drag the list takes scrolls it by the drag's whole length however fast the pointer moves, from a
    // control or from a heading: a 200-point drag in moves of 10, 60 or 100 points.
    function test_aDragScrollsTheListItsWholeLength_data() {
        const settingsCard = (screen) => screen.dnsCards.itemAt(0);
        // The DNS section's heading, above its first card.
        const settingsHeading = (screen) => screen.dnsCards.itemAt(0).parent.parent.children[0];
        const rows = [];
        for (const step of [10, 60, 100]) {
            rows.push({ tag: "settings, up from a DNS card in moves of " + step, kind: "settings", step: step,
                        distance: -200, scrolledDown: false, start: settingsCard });
            rows.push({ tag: "settings, up from a heading in moves of " + step, kind: "settings", step: step,
                        distance: -200, scrolledDown: false, start: settingsHeading });
        }
        rows.push({ tag: "settings scrolled down, down from a DNS card in moves of 100", kind: "settings", step: 100,
                    distance: 200, scrolledDown: true, start: settingsCard });
        rows.push({ tag: "language picker at its top, up from a row in moves of 100", kind: "picker", step: 100,
                    distance: -200, scrolledDown: false, start: (screen) => screen.openingRow });
        return rows;
    }
    function test_aDragScrollsTheListItsWholeLength(data) {
        const screen = makeScreen(data.kind, data.kind === "picker" ? "russian" : "english", 390, 844);
        const list = screen.scroller;
        if (data.scrolledDown)
            list.contentY = list.contentHeight - list.height;
        const start = list.contentY;
        const room = data.distance < 0 ? list.contentHeight - list.height - start : start;
        verify(room > Math.abs(data.distance), "the list has " + room + " points to scroll");
        const item = data.start(screen);
        const p = item.mapToItem(testCase, item.width / 2, item.height / 2);
        const inList = list.mapFromItem(testCase, p.x, p.y);
        verify(inList.y > 0 && inList.y < list.height, "the pointer does not start on the list: " + inList.y);

        mousePress(testCase, p.x, p.y);
        const direction = Math.sign(data.distance);
        for (let moved = data.step; moved - data.step < Math.abs(data.distance); moved += data.step)
            mouseMove(testCase, p.x, p.y + direction * Math.min(moved, Math.abs(data.distance)));
        // The pointer lands on whole pixels: a point of slack for rounding, far below a lost move.
        const scrolled = start - list.contentY;
        verify(Math.abs(scrolled - data.distance) <= 1,
               "a drag of " + data.distance + " scrolled the list by " + scrolled);
        compare(screen.drag.offset, 0);
        mouseRelease(testCase, p.x, p.y + data.distance);
        compare(screen.drag.offset, 0);
        compare(screen.dismissals, 0);
    }

    // Let go while it moves, a list the drag scrolled flicks on in the same direction.
    function test_aListDragFlicksOnWhenLetGo() {
        const screen = makeScreen("settings", "english", 390, 844);
        const list = screen.scroller;
        const card = screen.dnsCards.itemAt(0);
        const p = card.mapToItem(testCase, card.width / 2, card.height / 2);
        mousePress(testCase, p.x, p.y);
        for (let dy = 10; dy <= 60; dy += 10)
            mouseMove(testCase, p.x, p.y - dy);
        compare(list.contentY, 60);
        mouseRelease(testCase, p.x, p.y - 60);
        verify(list.flicking);
        tryVerify(() => !list.moving);
        verify(list.contentY > 60, "the list stopped at " + list.contentY);
        compare(screen.drag.offset, 0);
    }
}
