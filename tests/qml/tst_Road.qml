import QtQuick
import QtTest
import BraskVPN
import BraskVPN.Testing

// The home screen over the real models, the stand-in VPN service and tunnel extension and the loopback
// relays: latencies, a connect by keyboard and a disconnect by tap, server switches by tap while latency
// results arrive and by keyboard, and the credit running out.
TestCase {
    id: testCase
    name: "Road"
    when: windowShown
    visible: true

    property var window: null

    SignalSpy {
        id: latencySpy
        signalName: "serversChanged"
    }

    function initTestCase() {
        const component = Qt.createComponent("qrc:/qt/qml/BraskVPN/Main.qml");
        compare(component.status, Component.Ready, component.errorString());
        window = component.createObject(null);
        verify(window);
        tryVerify(() => window.contentView !== null);
    }
    function cleanupTestCase() {
        if (window)
            window.destroy();
    }

    function test_1_firstLaunchShowsCreditAndMeasuredLatencies() {
        const view = window.contentView;
        tryCompare(view.timeDisplay.countdown, "text", "00:15:00");
        const home = window.scene.viewModel;
        tryVerify(() => home.servers.length === 3 && home.servers[1].ping > 0 && home.servers[1].ping < 999
                  && home.servers[2].ping > 0 && home.servers[2].ping < 999, 15000);
        tryCompare(view, "showServerList", true);
        const rows = view.serverList.rows;
        tryVerify(() => rows.itemAt(0).isAuto && rows.itemAt(0).isSelected);
        verify(rows.itemAt(1).signalLevel > 0);
    }

    function test_2_keyConnectsCountsDownAndTapDisconnects() {
        const view = window.contentView;
        window.requestActivate();
        view.powerButton.forceActiveFocus();
        tryCompare(view.powerButton, "activeFocus", true);
        TestSupport.keyClick(window, Qt.Key_Return);
        tryVerify(() => view.isConnecting || view.isConnected);
        tryCompare(view, "isConnected", true, 15000);
        compare(view.statusLine.current.text, "CONNECTED");
        tryVerify(() => view.powerButton.connectedLayer.visible);
        tryVerify(() => view.timeDisplay.countdown.text !== "00:15:00", 5000);

        mouseClick(view.powerButton);
        tryCompare(view, "isConnected", false, 15000);
        tryCompare(view.statusLine.current, "text", "DISCONNECTED");
    }

    // A press held while a latency result arrives still selects: the result changes the row in place.
    function test_3_switchingServers() {
        const view = window.contentView;
        const rows = view.serverList.rows;
        const usa = rows.itemAt(2);
        const centre = usa.mapToItem(view, usa.width / 2, usa.height / 2);
        TestSupport.clearFeedback();
        latencySpy.target = window.scene.viewModel;
        latencySpy.clear();
        mousePress(view, centre.x, centre.y);
        latencySpy.wait(15000);
        mouseRelease(view, centre.x, centre.y);
        verify(rows.itemAt(2) === usa, "the row was rebuilt");
        verify(usa.isSelected);
        compare(view.chipServer.countryName, "USA");
        compare(TestSupport.feedbackCount("impact.light"), 1);

        // The arrow keys move the selection.
        window.requestActivate();
        view.serverList.forceActiveFocus();
        tryCompare(view.serverList, "activeFocus", true);
        TestSupport.keyClick(window, Qt.Key_Up);
        tryVerify(() => rows.itemAt(1).isSelected);
        compare(view.chipServer.countryName, "NETHERLANDS");
    }

    function test_4_runningOutOfCreditDisconnects() {
        const view = window.contentView;
        mouseClick(view.powerButton);
        tryCompare(view, "isConnected", true, 15000);
        TestSupport.clearFeedback();
        TestSupport.setCredit(2);
        tryCompare(view, "isConnected", false, 15000);
        compare(view.timeDisplay.countdown.text, "00:00:00");
        verify(TestSupport.feedbackCount("notification.warning") >= 1);

        // Without credit a tap warns instead of connecting.
        TestSupport.clearFeedback();
        mouseClick(view.powerButton);
        compare(TestSupport.feedbackCount("notification.warning"), 1);
        verify(view.showAdMenu);
        wait(300);
        verify(!view.isConnecting && !view.isConnected);
    }
}
