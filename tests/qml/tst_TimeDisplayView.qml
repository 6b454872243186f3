import QtQuick
import QtTest
import BraskVPN
import BraskVPN.Testing

TestCase {
    id: testCase
    name: "TimeDisplayView"
    when: windowShown
    visible: true
    width: 300
    height: 200

    Component {
        id: capsuleComponent
        TimeDisplayView {}
    }

    function make(props) {
        const capsule = createTemporaryObject(capsuleComponent, testCase, props);
        verify(capsule);
        return capsule;
    }

    function test_connectedColours_data() {
        return [
            { tag: "59", seconds: 59, colour: Theme.red, pulsing: true, text: "00:00:59" },
            { tag: "59.9", seconds: 59.9, colour: Theme.red, pulsing: true, text: "00:00:59" },
            { tag: "60", seconds: 60, colour: Theme.orange, pulsing: false, text: "00:01:00" },
            { tag: "299", seconds: 299, colour: Theme.orange, pulsing: false, text: "00:04:59" },
            { tag: "300", seconds: 300, colour: "white", pulsing: false, text: "00:05:00" }
        ];
    }
    function test_connectedColours(data) {
        const capsule = make({ isConnected: true, remainingTime: data.seconds });
        verify(capsule.countdown.visible);
        compare(capsule.countdown.text, data.text);
        verify(Qt.colorEqual(capsule.countdown.color, data.colour), capsule.countdown.color);
        compare(capsule.pulsing, data.pulsing);
        if (data.pulsing)
            tryVerify(() => capsule.countdown.opacity < 0.6); // breathes toward 0.3
        else
            compare(capsule.countdown.opacity, 1);
    }

    function test_crossingTheLinesWhileCounting() {
        const capsule = make({ isConnected: true, remainingTime: 301 });
        capsule.remainingTime = 299; // orange comes at once
        verify(Qt.colorEqual(capsule.countdown.color, Theme.orange));
        capsule.remainingTime = 59; // red springs in and the pulse starts
        verify(capsule.pulsing);
        tryVerify(() => Qt.colorEqual(capsule.countdown.color, Theme.red));

        // A reward lifts the credit: white, full opacity, no pulse.
        capsule.remainingTime = 40;
        tryVerify(() => capsule.pulseOpacity < 0.9);
        capsule.remainingTime = 1840;
        compare(capsule.pulsing, false);
        compare(capsule.pulseOpacity, 1);
        compare(capsule.countdown.opacity, 1);
        tryVerify(() => Qt.colorEqual(capsule.countdown.color, "white"));
    }

    SignalSpy {
        id: watchMoreSpy
        signalName: "watchMore"
    }

    function test_watchMoreUnderFiveMinutesWhileOff_data() {
        return [
            { tag: "299", seconds: 299, shown: true },
            { tag: "300", seconds: 300, shown: false },
            { tag: "0", seconds: 0, shown: true },
            { tag: "negative", seconds: -5, shown: true }
        ];
    }
    function test_watchMoreUnderFiveMinutesWhileOff(data) {
        const capsule = make({ isConnected: false, remainingTime: data.seconds });
        verify(!capsule.countdown.visible);
        compare(capsule.watchMoreButton.visible, data.shown);
        compare(capsule.pulsing, false);
        if (data.shown) {
            watchMoreSpy.target = capsule;
            watchMoreSpy.clear();
            mouseClick(capsule.watchMoreButton);
            compare(watchMoreSpy.count, 1);
        }
    }
}
