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
            anchors.fill: parent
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
