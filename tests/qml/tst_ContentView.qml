import QtQuick
import QtTest
import BraskVPN
import BraskVPN.Testing

TestCase {
    id: testCase
    name: "ContentView"
    when: windowShown
    visible: true
    width: 390
    height: 844

    Component {
        id: modelComponent
        StubHomeModel {}
    }
    Component {
        id: settingsComponent
        QtObject { property string selectedLanguageRaw: "english" }
    }
    Component {
        id: viewComponent
        ContentView {
            width: 390
            height: 844
        }
    }

    function make(modelProps, language) {
        const model = createTemporaryObject(modelComponent, testCase, modelProps || {});
        const settings = createTemporaryObject(settingsComponent, testCase, { selectedLanguageRaw: language || "english" });
        const view = createTemporaryObject(viewComponent, testCase, { viewModel: model, settingsViewModel: settings });
        verify(view);
        return view;
    }

    function test_entranceRunsOnceWithTwoLightHaptics() {
        TestSupport.clearFeedback();
        const view = make();
        tryCompare(view, "showServerList", true);
        verify(view.showAmbient && view.showHeader && view.showStatus && view.showPower && view.showCapsule);
        tryCompare(view.rain, "opacity", 0.4);
        compare(TestSupport.feedbackCount("impact.light"), 2);
        view.playEntrance();
        wait(100);
        compare(TestSupport.feedbackCount("impact.light"), 2);
    }

    function test_powerTap_data() {
        return [
            { tag: "credit left", connected: false, credit: 1, toggles: 1, warned: false },
            { tag: "no credit", connected: false, credit: 0, toggles: 0, warned: true },
            { tag: "connected without credit", connected: true, credit: 0, toggles: 1, warned: false },
            { tag: "connecting", connected: false, connecting: true, credit: 30, toggles: 1, warned: false }
        ];
    }
    function test_powerTap(data) {
        const view = make({ isConnected: data.connected, isConnecting: !!data.connecting, remainingTime: data.credit });
        tryCompare(view, "showPower", true);
        TestSupport.clearFeedback();
        mouseClick(view.powerButton);
        compare(view.viewModel.toggles, data.toggles);
        compare(TestSupport.feedbackCount("impact.medium"), 1);
        compare(TestSupport.feedbackCount("notification.warning"), data.warned ? 1 : 0);
        compare(view.showAdMenu, data.warned);
    }

    function test_infoRow_data() {
        return [
            { tag: "vpn error first", vpn: "Connect failed: x", server: "Failed to fetch servers: y", selected: 1, shown: "Connect failed: x" },
            { tag: "then server error", vpn: "", server: "Failed to fetch servers: y", selected: 1, shown: "Failed to fetch servers: y" },
            { tag: "then the chip", vpn: "", server: "", selected: 1, shown: "" , chip: "NETHERLANDS" },
            { tag: "else nothing", vpn: "", server: "", selected: -1, shown: "" }
        ];
    }
    function test_infoRow(data) {
        const view = make({ vpnErrorMessage: data.vpn, serverErrorMessage: data.server });
        if (data.selected >= 0)
            view.viewModel.selectServer(data.selected);
        compare(view.infoError, data.shown);
        compare(view.chipServer ? view.chipServer.countryName : undefined, data.chip);
    }

    function test_statusLine_data() {
        return [
            { tag: "off", language: "english", connected: false, connecting: false, text: "DISCONNECTED", colour: Theme.gray },
            { tag: "connecting", language: "english", connected: false, connecting: true, text: "CONNECTING...", colour: Theme.yellow },
            { tag: "connected ru", language: "russian", connected: true, connecting: false, text: "ПОДКЛЮЧЕНО", colour: Theme.green },
            { tag: "unknown language", language: "latin", connected: true, connecting: false, text: "CONNECTED", colour: Theme.green }
        ];
    }
    function test_statusLine(data) {
        const view = make({ isConnected: data.connected, isConnecting: data.connecting }, data.language);
        compare(view.statusLine.current.text, data.text);
        verify(Qt.colorEqual(view.statusLine.current.color, data.colour));
    }

    function test_aStateChangeReplacesTheLineAndALanguageChangeDoesNot() {
        const view = make();
        tryCompare(view, "showStatus", true);
        view.viewModel.isConnecting = true;
        compare(view.statusLine.leaving.text, "DISCONNECTED");
        verify(view.statusLine.leaving.visible);
        tryCompare(view.statusLine.leaving, "visible", false);
        view.settingsViewModel.selectedLanguageRaw = "russian";
        compare(view.statusLine.current.text, "ПОДКЛЮЧЕНИЕ...");
        verify(!view.statusLine.leaving.visible);
    }

    function test_capsuleHidesWhileConnecting() {
        const view = make();
        tryCompare(view, "showStatus", true);
        view.viewModel.isConnecting = true;
        tryCompare(view.timeDisplay, "opacity", 0);
        view.viewModel.isConnected = true;
        view.viewModel.isConnecting = false;
        tryCompare(view.timeDisplay, "opacity", 1);
        verify(view.timeDisplay.countdown.visible);
    }

    function test_eachGearTapTurnsAQuarter() {
        const view = make();
        tryCompare(view, "showHeader", true);
        for (let i = 1; i <= 4; ++i) {
            mouseClick(view.gear);
            compare(view.gearRotation, 90 * i);
        }
        tryCompare(view.gear, "rotation", 360);
        verify(view.showSettings);
    }
}
