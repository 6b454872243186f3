import QtQuick
import QtTest
import BraskVPN
import BraskVPN.Testing

TestCase {
    id: testCase
    name: "PowerButton"
    when: windowShown
    visible: true
    width: 300
    height: 300

    Component {
        id: buttonComponent
        PowerButton {}
    }

    function make(props) {
        const button = createTemporaryObject(buttonComponent, testCase, props);
        verify(button);
        return button;
    }

    function test_layersFollowTheState_data() {
        return [
            { tag: "idle", connected: false, connecting: false, idle: true, rings: false, glow: false },
            { tag: "connecting", connected: false, connecting: true, idle: false, rings: true, glow: false },
            { tag: "connected", connected: true, connecting: false, idle: false, rings: false, glow: true },
            // The connecting rings follow isConnecting alone.
            { tag: "both", connected: true, connecting: true, idle: false, rings: true, glow: true }
        ];
    }
    function test_layersFollowTheState(data) {
        const button = make({ isConnected: data.connected, isConnecting: data.connecting });
        tryCompare(button.idleLayer, "visible", data.idle);
        tryCompare(button.connectingLayer, "visible", data.rings);
        tryCompare(button.connectedLayer, "visible", data.glow);
        compare(button.spinner.running, data.connecting);
    }

    function test_connectingThenConnected() {
        const button = make({});
        button.isConnecting = true;
        verify(button.spinner.running);
        tryVerify(() => button.spinner.rotation > 0);
        tryVerify(() => !button.idleLayer.visible);

        button.isConnected = true;
        button.isConnecting = false;
        // The spin stops at once; the rings fade out while the glow springs in from 0.8.
        verify(!button.spinner.running);
        verify(button.connectingLayer.visible);
        verify(button.connectedLayer.scale < 1);
        tryCompare(button.connectingLayer, "visible", false);
        tryVerify(() => Math.abs(button.connectedLayer.scale - 1) < 0.01 && button.connectedLayer.opacity > 0.99);

        button.isConnected = false;
        tryCompare(button.connectedLayer, "visible", false);
        tryCompare(button.idleLayer, "opacity", 1);
    }

    function test_pulsesRestartEachTimeTheirLayerAppears() {
        const button = make({ isConnecting: true });
        tryVerify(() => button.connectingPulse.scale > 1.05);
        button.isConnecting = false;
        tryCompare(button.connectingLayer, "visible", false);
        compare(button.connectingPulse.scale, 1.0);
        button.isConnecting = true;
        tryVerify(() => button.connectingPulse.scale > 1.05);

        button.isConnecting = false;
        button.isConnected = true;
        tryVerify(() => button.connectedRing.scale > 1.01);
        button.isConnected = false;
        tryCompare(button.connectedLayer, "visible", false);
        button.isConnected = true;
        tryVerify(() => button.connectedRing.scale > 1.01);
    }

    SignalSpy {
        id: actionSpy
        signalName: "action"
    }

    function test_onlyTheInscribedCircleTakesTaps() {
        const button = make({ width: 220, height: 220 });
        actionSpy.target = button;
        actionSpy.clear();
        TestSupport.clearFeedback();

        mouseClick(button, 8, 8); // the frame's corner lies outside the circle
        compare(actionSpy.count, 0);
        compare(TestSupport.feedbackCount("impact.medium"), 0);

        mouseClick(button, 110, 110);
        mouseClick(button, 110, 4); // near the top of the circle
        compare(actionSpy.count, 2);
        compare(TestSupport.feedbackCount("impact.medium"), 2);
    }

    function test_aTapWhileConnectingStillActs() {
        const button = make({ width: 220, height: 220, isConnecting: true });
        actionSpy.target = button;
        actionSpy.clear();
        mouseClick(button, 110, 110);
        compare(actionSpy.count, 1);
        verify(button.spinner.running);
    }
}
