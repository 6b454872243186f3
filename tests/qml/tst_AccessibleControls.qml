import QtQuick
import QtTest
import BraskVPN
import BraskVPN.Testing

// What a screen reader gets from the controls themselves, through their accessibility interfaces: the
// default action, the box each reports on the screen, and what is said when the selection moves.
TestCase {
    id: testCase
    name: "AccessibleControls"
    when: windowShown
    visible: true
    width: 390
    height: 844

    Component {
        id: dnsCardComponent
        DNSProviderCard {
            property int taps: 0
            width: 350
            provider: ({ rawValue: "quad9", displayName: "Quad9", primaryAddress: "9.9.9.9", iconName: "shield.checkered" })
            onAction: taps += 1
        }
    }
    Component {
        id: tierCardComponent
        TimeTierCard {
            property int taps: 0
            width: 110
            height: 170
            tier: "tier2"
            onAction: taps += 1
        }
    }
    Component {
        id: languageRowComponent
        LanguageRow {
            property int taps: 0
            width: 350
            language: ({ rawValue: "german", flag: "\ud83c\udde9\ud83c\uddea", nativeName: "Deutsch", roundedFont: false })
            onAction: taps += 1
        }
    }
    Component {
        id: toggleRowComponent
        SettingsToggleRow {
            property int taps: 0
            width: 350
            title: "Kill Switch"
            onChanged: taps += 1
        }
    }
    Component {
        id: closeButtonComponent
        CloseButton {
            property int taps: 0
            onClicked: taps += 1
        }
    }
    Component {
        id: homeModelComponent
        StubHomeModel {}
    }
    Component {
        id: settingsComponent
        QtObject { property string selectedLanguageRaw: "english" }
    }
    Component {
        id: homeComponent
        ContentView {
            width: 390
            height: 844
        }
    }
    Component {
        id: powerButtonComponent
        PowerButton {
            property int taps: 0
            width: 220
            height: 220
            onAction: taps += 1
        }
    }

    // The first action a control lists is the one a screen reader runs to activate it: it must do once
    // what one tap does.
    function test_defaultActionDoesWhatATapDoes_data() {
        return [
            { tag: "dns card", component: dnsCardComponent },
            { tag: "tier card", component: tierCardComponent },
            { tag: "language row", component: languageRowComponent },
            { tag: "settings switch", component: toggleRowComponent },
            { tag: "close button", component: closeButtonComponent },
            { tag: "power button", component: powerButtonComponent }
        ];
    }
    function test_defaultActionDoesWhatATapDoes(data) {
        const control = createTemporaryObject(data.component, testCase);
        verify(control);
        mouseClick(control);
        compare(control.taps, 1, "a tap");
        const action = TestSupport.accessibleDefaultAction(control);
        verify(action !== "", "no action at all");
        compare(control.taps, 2, "the default action \"" + action + "\"");
    }

    Component {
        id: disabledLayerComponent
        Item {
            width: 390
            height: 400
            enabled: false
        }
    }

    // A control on a layer that takes no input (covered, or not yet shown) lists its actions still, but
    // neither a tap nor a screen reader's action does anything there.
    function test_aDisabledControlTakesNoAction_data() {
        return test_defaultActionDoesWhatATapDoes_data();
    }
    function test_aDisabledControlTakesNoAction(data) {
        const layer = createTemporaryObject(disabledLayerComponent, testCase);
        const control = createTemporaryObject(data.component, layer);
        verify(control);
        mouseClick(control);
        compare(control.taps, 0, "a tap");
        const action = TestSupport.accessibleDefaultAction(control);
        verify(action !== "", "no action at all");
        compare(control.taps, 0, "the default action \"" + action + "\"");
    }

    function makeHome() {
        const model = createTemporaryObject(homeModelComponent, testCase);
        const settings = createTemporaryObject(settingsComponent, testCase);
        const view = createTemporaryObject(homeComponent, testCase, { viewModel: model, settingsViewModel: settings });
        verify(view);
        tryCompare(view, "showServerList", true);
        return view;
    }

    // The screen box of everything `item` draws: its corners through every rotation and scale.
    function drawnBox(item) {
        const corners = [[0, 0], [item.width, 0], [0, item.height], [item.width, item.height]]
            .map(c => item.mapToGlobal(c[0], c[1]));
        const xs = corners.map(p => p.x);
        const ys = corners.map(p => p.y);
        return { x: Math.min(...xs), y: Math.min(...ys), right: Math.max(...xs), bottom: Math.max(...ys) };
    }

    function verifyCovers(control, drawing) {
        const reported = TestSupport.accessible(control).rect;
        const drawn = drawnBox(drawing);
        const text = "reported " + JSON.stringify(reported) + ", drawn " + JSON.stringify(drawn);
        // One point of slack: the interface rounds to whole points.
        verify(reported.x <= drawn.x + 1 && reported.y <= drawn.y + 1, text);
        verify(reported.x + reported.width >= drawn.right - 1 && reported.y + reported.height >= drawn.bottom - 1, text);
    }

    // The gear turns a quarter at every tap; its reported box stays on it in all four positions.
    function test_reportedBoxCoversTheTurnedGear_data() {
        return [1, 2, 3, 4].map(turns => ({ tag: turns + " turns", turns: turns }));
    }
    function test_reportedBoxCoversTheTurnedGear(data) {
        const view = makeHome();
        const drawing = view.gear.symbol || view.gear;
        for (let i = 0; i < data.turns; ++i) {
            view.openSettings();
            view.showSettings = false;
        }
        tryCompare(drawing, "rotation", 90 * data.turns);
        verifyCovers(view.gear, drawing);
    }

    // A selected package card is drawn larger than an unselected one; its reported box covers it.
    function test_reportedBoxCoversTheSelectedCard() {
        const card = createTemporaryObject(tierCardComponent, testCase, { x: 40, y: 60, isSelected: true });
        const drawing = card.face || card;
        verifyCovers(card, drawing);
    }

    // A screen reader speaks what takes the focus: a server picked with the arrow keys takes it, and
    // Tab and Shift+Tab still leave the list for the controls around it.
    function test_aServerPickedWithTheArrowsTakesTheFocus() {
        const view = makeHome();
        const list = view.serverList;
        for (let i = 0; i < 3; ++i)
            tryCompare(list.rows.itemAt(i), "opacity", 1);
        list.forceActiveFocus();
        const steps = [{ key: Qt.Key_Down, row: 1 }, { key: Qt.Key_Down, row: 2 }, { key: Qt.Key_Up, row: 1 }];
        for (const step of steps) {
            keyClick(step.key);
            const row = list.rows.itemAt(step.row);
            verify(row.isSelected);
            verify(row.activeFocus, "row " + step.row + " has no focus");
            const info = TestSupport.accessible(row);
            verify(info.focused && info.selected, "focused " + info.focused + ", selected " + info.selected);
            verify(row.keyboardCurrent);
        }
        compare(view.viewModel.selectedIndexes, [1, 2, 1]);
        keyClick(Qt.Key_Tab);
        compare(view.Window.activeFocusItem, view.gear);
        list.rows.itemAt(1).forceActiveFocus();
        keyClick(Qt.Key_Backtab, Qt.ShiftModifier);
        compare(view.Window.activeFocusItem, view.powerButton);
    }

    Component {
        id: settingsModelComponent
        SettingsViewModel {}
    }
    Component {
        id: settingsViewComponent
        SettingsView {
            width: 390
            height: 844
        }
    }
    Component {
        id: markerComponent
        AdProgressMarker {}
    }

    function nodeNamed(tree, name) {
        return tree.find(n => n.name === name);
    }

    function test_aboutRowsAreRead() {
        const model = createTemporaryObject(settingsModelComponent, testCase, { selectedLanguageRaw: "english" });
        const view = createTemporaryObject(settingsViewComponent, testCase, { settingsViewModel: model });
        tryCompare(view, "sectionAppeared", [true, true, true, true]);
        view.scroller.contentY = view.scroller.contentHeight - view.scroller.height;
        const tree = TestSupport.accessibleTree(view);
        const names = JSON.stringify(tree.map(n => n.name));
        const version = nodeNamed(tree, "Version, " + AboutInfo.versionText);
        verify(version, names);
        compare(version.role, Accessible.StaticText);
        const developer = nodeNamed(tree, "Developer, VELTRANO");
        verify(developer, names);
        compare(developer.role, Accessible.StaticText);
    }

    // A toggle that says whether the tunnel is up; its default action taps it.
    function test_powerButtonIsAToggle() {
        const view = makeHome();
        view.viewModel.remainingTime = 100;
        let power = TestSupport.accessible(view.powerButton);
        compare(power.role, Accessible.CheckBox);
        verify(power.checkable && !power.checked);
        compare(power.name, "CONNECTION");
        view.viewModel.isConnected = true;
        power = TestSupport.accessible(view.powerButton);
        verify(power.checked);
        compare(TestSupport.accessibleDefaultAction(view.powerButton), "Toggle");
        compare(view.viewModel.toggles, 1);
    }

    // A connection error is an alert, and a new one is announced as its text changes.
    function test_connectionErrorsAreAlerts() {
        const view = makeHome();
        tryCompare(view, "showCapsule", true);
        view.viewModel.vpnErrorMessage = "Connect failed: x";
        let alert = nodeNamed(TestSupport.accessibleTree(view), "Connect failed: x");
        verify(alert);
        compare(alert.role, Accessible.AlertMessage);
        TestSupport.recordAccessibleNameChanges(alert.object);
        view.viewModel.vpnErrorMessage = "";
        view.viewModel.serverErrorMessage = "Failed to fetch servers: y";
        alert = nodeNamed(TestSupport.accessibleTree(view), "Failed to fetch servers: y");
        verify(alert);
        compare(alert.role, Accessible.AlertMessage);
        verify(TestSupport.accessibleNameChanges().some(e => e.name === "Failed to fetch servers: y"));
    }

    // The progress markers of an ad run are named in the interface language where the tables have a
    // text: a finished ad, the one playing; a waiting ad stays "waiting". They are read as text (a label on
    // the bus), not as an object of unknown role.
    function test_progressMarkersFollowTheLanguage_data() {
        return [
            { tag: "done, english", language: "english", completed: true, current: false, name: "DONE" },
            { tag: "done, german", language: "german", completed: true, current: false, name: "FERTIG" },
            { tag: "done, russian", language: "russian", completed: true, current: false, name: "ГОТОВО" },
            { tag: "current, english", language: "english", completed: false, current: true, name: "WATCHING AD" },
            { tag: "waiting, german", language: "german", completed: false, current: false, name: "waiting" }
        ];
    }
    function test_progressMarkersFollowTheLanguage(data) {
        const marker = createTemporaryObject(markerComponent, testCase,
                                             { languageRaw: data.language, completed: data.completed, current: data.current });
        compare(TestSupport.accessible(marker).name, data.name);
        compare(TestSupport.accessible(marker).role, Accessible.StaticText);
    }
}
