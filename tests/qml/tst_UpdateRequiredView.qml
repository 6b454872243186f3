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
}
