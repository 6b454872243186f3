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
        tryCompare(view.gear.symbol, "rotation", 360);
        verify(view.showSettings);
    }

    // A control takes no input before its entrance step or while it is faded out.
    function test_hiddenControlsTakeNoInput() {
        const view = make({ remainingTime: 100 });
        verify(!view.showPower);
        mouseClick(view.powerButton);
        mouseClick(view.gear);
        compare(view.viewModel.toggles, 0);
        verify(!view.showSettings);

        tryCompare(view, "showServerList", true);
        verify(view.timeDisplay.watchMoreButton.visible);
        view.viewModel.isConnecting = true;
        mouseClick(view.timeDisplay.watchMoreButton);
        verify(!view.showAdMenu);
        tryCompare(view.timeDisplay, "opacity", 0);
        mouseClick(view.timeDisplay.watchMoreButton);
        verify(!view.showAdMenu);
        view.viewModel.isConnecting = false;
        tryCompare(view.timeDisplay, "opacity", 1);
        mouseClick(view.timeDisplay.watchMoreButton);
        verify(view.showAdMenu);
    }

    function focusChain(view, key, modifiers, steps) {
        const chain = [];
        for (let i = 0; i < steps; ++i) {
            keyClick(key, modifiers);
            chain.push(view.Window.activeFocusItem);
        }
        return chain;
    }

    function test_tabMovesAVisibleFocusInReadingOrder() {
        const view = make({ remainingTime: 100 });
        tryCompare(view, "showServerList", true);
        view.forceActiveFocus();
        const order = [view.gear, view.timeDisplay.watchMoreButton, view.powerButton, view.serverList];
        compare(focusChain(view, Qt.Key_Tab, Qt.NoModifier, 5), order.concat([view.gear]));
        compare(focusChain(view, Qt.Key_Backtab, Qt.ShiftModifier, 4), [view.serverList, view.powerButton,
                view.timeDisplay.watchMoreButton, view.gear]);
        // The focus is drawn around the control that has it.
        for (const control of [view.gear, view.powerButton]) {
            control.forceActiveFocus();
            verify(Array.from(control.children).some(c => c.visible && c.border !== undefined && c.border.width === 2
                                                && Qt.colorEqual(c.border.color, "white")), "no focus ring shown");
        }
        // While connecting the capsule is faded out and leaves the chain.
        view.viewModel.isConnecting = true;
        view.gear.forceActiveFocus();
        compare(focusChain(view, Qt.Key_Tab, Qt.NoModifier, 2), [view.powerButton, view.serverList]);
    }

    function test_keyboardAloneConnectsSwitchesServersAndOpensSettings() {
        const view = make();
        tryCompare(view, "showServerList", true);
        view.viewModel.selectServer(0);
        TestSupport.clearFeedback();

        view.powerButton.forceActiveFocus();
        keyClick(Qt.Key_Space);
        keyClick(Qt.Key_Return);
        compare(view.viewModel.toggles, 2);
        compare(TestSupport.feedbackCount("impact.medium"), 2);

        const list = view.serverList;
        list.forceActiveFocus();
        verify(list.rows.itemAt(0).keyboardCurrent);
        keyClick(Qt.Key_Down);
        keyClick(Qt.Key_Down);
        keyClick(Qt.Key_Down);
        compare(list.rows.itemAt(2).isSelected, true);
        verify(list.rows.itemAt(2).keyboardCurrent && !list.rows.itemAt(0).keyboardCurrent);
        keyClick(Qt.Key_Up);
        compare(view.viewModel.selectedIndexes, [0, 1, 2, 1]);
        compare(TestSupport.feedbackCount("impact.light"), 3);
        compare(view.chipServer.countryName, "NETHERLANDS");

        view.gear.forceActiveFocus();
        keyClick(Qt.Key_Enter);
        verify(view.showSettings);
        compare(view.gearRotation, 90);
    }

    function named(view) {
        const nodes = TestSupport.accessibleTree(view);
        return {
            nodes: nodes,
            find: (role, name) => nodes.findIndex(n => n.role === role && n.name === name),
            objects: nodes.map(n => n.object)
        };
    }

    function test_screenReaderNamesEveryControl_data() {
        return [
            { tag: "english", language: "english", settings: "SETTINGS", power: "CONNECTION", status: "DISCONNECTED",
              list: "SERVERS", auto: "AUTO" },
            { tag: "russian", language: "russian", settings: "НАСТРОЙКИ", power: "СОЕДИНЕНИЕ", status: "ОТКЛЮЧЕНО",
              list: "СЕРВЕРЫ", auto: "AUTO" }
        ];
    }
    function test_screenReaderNamesEveryControl(data) {
        const view = make({ remainingTime: 100 }, data.language);
        // Faded-out items are invisible to a screen reader: wait for the whole entrance.
        tryCompare(view.serverList, "opacity", 1);
        for (let i = 0; i < 3; ++i)
            tryCompare(view.serverList.rows.itemAt(i), "opacity", 1);
        view.viewModel.selectServer(1);
        tryCompare(view.chipServer, "countryName", "NETHERLANDS");
        tryCompare(view.powerButton, "opacity", 1);
        const tree = named(view);
        // Reading order: header, status, capsule, power button, information row, list.
        const order = [tree.find(Accessible.Button, data.settings),
                       tree.find(Accessible.StaticText, data.status),
                       tree.find(Accessible.StaticText, "00:01:40"),
                       tree.find(Accessible.Button, "WATCH MORE"),
                       tree.find(Accessible.CheckBox, data.power),
                       tree.find(Accessible.StaticText, "NETHERLANDS"),
                       tree.find(Accessible.List, data.list),
                       tree.find(Accessible.ListItem, data.auto),
                       tree.find(Accessible.ListItem, "NETHERLANDS"),
                       tree.find(Accessible.ListItem, "USA")];
        for (let i = 0; i < order.length; ++i) {
            verify(order[i] >= 0, "item " + i + " not found in " + JSON.stringify(tree.nodes.map(n => n.name)));
            if (i > 0)
                verify(order[i] > order[i - 1], "item " + i + " out of reading order");
        }
        // Every control has a name, and the states that apply.
        for (const node of tree.nodes)
            if ([Accessible.Button, Accessible.CheckBox, Accessible.List, Accessible.ListItem].includes(node.role))
                verify(node.name !== "", "a control without a name");
        const power = TestSupport.accessible(view.powerButton);
        verify(power.checkable && !power.checked && power.focusable);
        compare(power.description, data.status);
        const rows = [0, 1, 2].map(i => TestSupport.accessible(view.serverList.rows.itemAt(i)));
        compare(rows.map(r => r.selected), [false, true, false]);
        compare(TestSupport.accessible(view.serverList.rows.itemAt(1)).description, "38 ms");
        view.viewModel.isConnected = true;
        verify(TestSupport.accessible(view.powerButton).checked);
        // Decorative layers are not there.
        verify(!tree.objects.includes(view.rain));
        for (const layer of [view.powerButton.idleLayer, view.powerButton.connectingLayer, view.powerButton.connectedLayer])
            verify(!tree.objects.includes(layer));
    }

    // Each control acts through the interface as a tap would; on a screen that takes no input (one the ad
    // covers) none does.
    function test_controlsActThroughTheAccessibilityInterface_data() {
        return [
            { tag: "taking input", enabled: true },
            { tag: "taking no input", enabled: false }
        ];
    }
    function test_controlsActThroughTheAccessibilityInterface(data) {
        const view = make({ remainingTime: 100 });
        tryCompare(view, "showServerList", true);
        view.enabled = data.enabled;
        const acted = data.enabled ? 1 : 0;
        verify(TestSupport.accessibleAction(view.powerButton, "Press"));
        compare(view.viewModel.toggles, acted);
        verify(TestSupport.accessibleAction(view.serverList.rows.itemAt(2), "Press"));
        compare(view.viewModel.selectedIndexes, data.enabled ? [2] : []);
        verify(TestSupport.accessibleAction(view.timeDisplay.watchMoreButton, "Press"));
        compare(view.showAdMenu, data.enabled);
        view.showAdMenu = false;
        verify(TestSupport.accessibleAction(view.gear, "Press"));
        compare(view.showSettings, data.enabled);
    }

    function test_aChangeOfConnectionStateIsAnnounced() {
        const view = make();
        tryCompare(view, "showStatus", true);
        TestSupport.recordAccessibleNameChanges(view.statusLine);
        view.viewModel.isConnecting = true;
        view.viewModel.isConnecting = false;
        view.viewModel.isConnected = true;
        compare(TestSupport.accessibleNameChanges().map(e => e.name), ["CONNECTING...", "DISCONNECTED", "CONNECTED"]);
        compare(TestSupport.accessible(view.statusLine).name, "CONNECTED");
        compare(TestSupport.accessible(view.statusLine).role, Accessible.StaticText);
    }
}
