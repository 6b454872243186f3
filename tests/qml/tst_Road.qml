import QtQuick
import QtTest
import BraskVPN
import BraskVPN.Testing

// The home screen over the real models, the stand-in VPN service and tunnel extension and the loopback
// relays: latencies, a connect and a disconnect by tap, a server switch, and the credit running out.
TestCase {
    id: testCase
    name: "Road"
    when: windowShown
    visible: true

    property var window: null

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

    function test_2_tapConnectsCountsDownAndDisconnects() {
        const view = window.contentView;
        mouseClick(view.powerButton);
        tryVerify(() => view.isConnecting || view.isConnected);
        tryCompare(view, "isConnected", true, 15000);
        compare(view.statusLine.current.text, "CONNECTED");
        tryVerify(() => view.powerButton.connectedLayer.visible);
        tryVerify(() => view.timeDisplay.countdown.text !== "00:15:00", 5000);

        mouseClick(view.powerButton);
        tryCompare(view, "isConnected", false, 15000);
        tryCompare(view.statusLine.current, "text", "DISCONNECTED");
    }

    function test_3_switchingServers() {
        const view = window.contentView;
        mouseClick(view.serverList.rows.itemAt(2));
        tryVerify(() => view.serverList.rows.itemAt(2).isSelected);
        compare(view.chipServer.countryName, "USA");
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
