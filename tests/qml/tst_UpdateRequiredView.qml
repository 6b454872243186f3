import QtQuick
import QtTest
import BraskVPN
import BraskVPN.Testing

TestCase {
    id: testCase
    name: "UpdateRequiredView"
    when: windowShown
    visible: true
    width: 390
    height: 844

    Component {
        id: screenComponent
        Item {
            width: testCase.width
            height: testCase.height
            property alias below: belowSpy
            property alias screen: screen
            MouseArea {
                id: below
                anchors.fill: parent
                SignalSpy { id: belowSpy; target: below; signalName: "clicked" }
            }
            UpdateRequiredView {
                id: screen
                anchors.fill: parent
                currentVersion: ""
                latestVersion: ""
                // Not a web address: the gate refuses it, so no browser opens in a test.
                downloadURL: "file:///etc/passwd"
            }
        }
    }

    function test_emptyVersionsShowADash() {
        const root = createTemporaryObject(screenComponent, testCase);
        compare(findChild(root.screen, "currentVersionText").text, "\u2014");
        compare(findChild(root.screen, "latestVersionText").text, "\u2014");
        root.screen.latestVersion = "2.1.0";
        compare(findChild(root.screen, "latestVersionText").text, "2.1.0");
    }

    function test_touchesReachNothingBelowAndTheButtonPlaysSuccess() {
        const root = createTemporaryObject(screenComponent, testCase);
        tryCompare(root.screen.downloadButton, "opacity", 1);
        TestSupport.clearFeedback();
        mouseClick(root.screen, 10, 10);
        mouseClick(root.screen, 200, 800);
        compare(root.below.count, 0);
        mouseClick(root.screen.downloadButton);
        mouseClick(root.screen.downloadButton);
        compare(TestSupport.feedbackCount("notification.success"), 2);
        compare(root.below.count, 0);
    }

    // Until its entrance begins the button is invisible and takes no tap; the gate still takes it.
    function test_theButtonTakesNoInputBeforeItIsShown() {
        const root = createTemporaryObject(screenComponent, testCase);
        TestSupport.clearFeedback();
        verify(!root.screen.buttonShown);
        compare(root.screen.downloadButton.opacity, 0);
        mouseClick(root.screen.downloadButton);
        root.screen.downloadButton.forceActiveFocus();
        keyClick(Qt.Key_Space);
        compare(TestSupport.feedbackCount("notification.success"), 0);
        compare(root.below.count, 0);
        tryCompare(root.screen, "buttonShown", true);
        mouseClick(root.screen.downloadButton);
        compare(TestSupport.feedbackCount("notification.success"), 1);
    }

    function test_keyboardAndScreenReader() {
        const root = createTemporaryObject(screenComponent, testCase);
        const button = root.screen.downloadButton;
        tryCompare(button, "activeFocus", true);
        TestSupport.clearFeedback();
        keyClick(Qt.Key_Space);
        keyClick(Qt.Key_Return);
        compare(TestSupport.feedbackCount("notification.success"), 2);
        // Tab finds no other control.
        keyClick(Qt.Key_Tab);
        verify(button.activeFocus);

        const info = TestSupport.accessible(button);
        compare(info.role, Accessible.Button);
        compare(info.name, "СКАЧАТЬ ОБНОВЛЕНИЕ");
        verify(info.focusable);
        verify(TestSupport.accessibleAction(button, "Press"));
        compare(TestSupport.feedbackCount("notification.success"), 3);
        // Once everything has come in, every text is readable.
        const texts = ["BRASK.VPN", "ОБНОВЛЕНИЕ", "REQUIRED UPDATE", "ТЕКУЩАЯ", "НОВАЯ", "Для продолжения работы",
                       "СКАЧАТЬ ОБНОВЛЕНИЕ", "Приложение заблокировано до обновления"];
        tryVerify(() => {
            const names = TestSupport.accessibleTree(root.screen).map(n => n.name);
            return texts.every(t => names.includes(t));
        }, 5000, "a text of the gate is not readable");
        const tree = TestSupport.accessibleTree(root.screen);
        for (const node of tree)
            verify(node.role !== Accessible.Button || node.object === button, "a second control");
        verify(!tree.some(n => n.object && n.object.columnCount !== undefined), "the rain is exposed");
    }

    // Too short a window for the gate: it scrolls by wheel and keys, and the focused button is in view. Where
    // it fits, nothing moves it.
    function test_scrollsWhereTheWindowIsTooShort_data() {
        return [
            { tag: "320x568", width: 320, height: 568, scrolls: true },
            { tag: "390x844", width: 390, height: 844, scrolls: false },
        ];
    }
    function test_scrollsWhereTheWindowIsTooShort(data) {
        const root = createTemporaryObject(screenComponent, testCase);
        root.width = data.width;
        root.height = data.height;
        const scroller = root.screen.scroller;
        const button = root.screen.downloadButton;
        tryCompare(button, "activeFocus", true);
        tryCompare(button, "scale", 1);
        const drawn = button.mapToItem(root, 0, 0, button.width, button.height);
        verify(drawn.y >= 0 && drawn.y + drawn.height <= root.height,
               "the focused button is drawn at " + JSON.stringify(drawn));
        compare(scroller.contentHeight > root.height, data.scrolls);

        const moves = [];
        const step = (act) => {
            const before = scroller.contentY;
            act();
            tryVerify(() => !scroller.moving);
            moves.push(Math.sign(scroller.contentY - before));
        };
        step(() => keyClick(Qt.Key_PageUp));
        step(() => keyClick(Qt.Key_Down));
        step(() => keyClick(Qt.Key_Up));
        step(() => mouseWheel(root, data.width / 2, 100, 0, -120));
        step(() => mouseWheel(root, data.width / 2, 100, 0, 120));
        step(() => keyClick(Qt.Key_PageDown));
        compare(moves, data.scrolls ? [-1, 1, -1, 1, -1, 1] : [0, 0, 0, 0, 0, 0]);
        compare(root.below.count, 0);
    }

    // The button's glow swings with the pulse: at rest a white shadow at opacity 0.15 and radius 12,
    // swollen at opacity 0.35 and radius 24. Read from the frame: the glow alone is what a frame with it
    // adds over the same frame without it (same clock step), measured straight above the button's top
    // edge and averaged over the middle of its width.
    function test_buttonGlowSwingsItsOpacityAndRadius_data() {
        return [
            { tag: "at rest", swollen: false, opacity: 0.15, radius: 12 },
            { tag: "swollen", swollen: true, opacity: 0.35, radius: 24 },
        ];
    }

    function test_buttonGlowSwingsItsOpacityAndRadius(data) {
        const root = createTemporaryObject(screenComponent, testCase);
        const screen = root.screen;
        const button = screen.downloadButton;
        tryCompare(button, "opacity", 1);
        tryVerify(() => TestSupport.runningAnimations(screen).length === 0, 5000, "an animation runs on");
        const glow = Array.from(button.children).find(c => c.cornerRadius !== undefined);
        verify(glow, "the button casts no glow");

        // On to the pulse's next end: it turns at the top of the swell and at the bottom of the fade.
        const stepUntilRising = rising => {
            for (let i = 0; i < 200 && screen.glowPulse !== rising; ++i)
                TestSupport.stepAmbientClock(1);
            compare(screen.glowPulse, rising);
        };
        stepUntilRising(true);
        stepUntilRising(false);
        if (!data.swollen)
            stepUntilRising(true);
        const level = screen.glowLevel;
        verify(data.swollen ? level > 0.99 : level < 0.01, "glow level " + level);

        button.focus = false; // its focus ring would lie over the glow's brightest rows
        const withGlow = grabImage(root);
        glow.visible = false;
        const without = grabImage(root);
        glow.visible = true;
        compare(screen.glowLevel, level);

        // The glow's alpha on each row above the edge, from the edge out.
        const edge = button.mapToItem(root, 0, 0);
        const firstRow = Math.floor(edge.y - 0.5);
        const profile = [];
        for (let d = 0; d < 48; ++d) {
            let sum = 0, n = 0;
            for (let x = Math.ceil(edge.x) + 40; x < edge.x + button.width - 40; ++x, ++n) {
                const lit = withGlow.red(x, firstRow - d), base = without.red(x, firstRow - d);
                sum += (lit - base) / (255 - base);
            }
            profile.push(sum / n);
        }
        // Next to the edge a blurred edge shows half its opacity.
        const peak = profile[0];
        verify(peak > 0.4 * data.opacity && peak < 0.55 * data.opacity,
               "alpha at the edge " + peak.toFixed(3) + " for opacity " + data.opacity);
        // It fades to a tenth of that just inside one radius out (a blur of radius r: at 0.85 r).
        const reach = profile.findIndex(a => a < peak / 10);
        verify(reach >= 0.7 * data.radius && reach <= 1.1 * data.radius,
               "reach " + reach + " for radius " + data.radius + ": " + profile.map(a => a.toFixed(3)).join(" "));
    }

    // Once the entrance has played, no animation of the gate runs on: its endless motion (the glow, the
    // arrow, the scan line) steps with the shared ambient clock, and its soft shadows are textures made
    // once, never a layer or a shader effect that renders again at every frame.
    function test_endlessMotionStepsOnTheAmbientClock() {
        const root = createTemporaryObject(screenComponent, testCase);
        const screen = root.screen;
        compare(TestSupport.layeredItems(screen), []);
        tryVerify(() => TestSupport.runningAnimations(screen).length === 0, 5000, "an animation runs on");

        // Three steps of the clock move the scan line a tenth of its 4.5 s sweep, and move the glow and
        // the arrow on too.
        tryVerify(() => screen.scanLine > -200); // the sweep begins a second in
        const sweep = screen.height + 300;
        const line = screen.scanLine;
        const glow = screen.glowLevel;
        const arrow = screen.arrowLevel;
        TestSupport.stepAmbientClock(3);
        const moved = (screen.scanLine - line + sweep) % sweep;
        fuzzyCompare(moved, sweep * 3 / (30 * 4.5), 0.01);
        verify(screen.glowLevel !== glow);
        verify(screen.arrowLevel !== arrow);
        compare(TestSupport.runningAnimations(screen), []);
    }
}
