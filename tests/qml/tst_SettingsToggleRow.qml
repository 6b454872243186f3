import QtQuick
import QtTest
import BraskVPN
import BraskVPN.Testing

// A toggle row shows what its owner holds: a flip asks the owner to store the new value, and the switch
// (and what a screen reader is told) moves only when the owner's value does.
TestCase {
    id: testCase
    name: "SettingsToggleRow"
    when: windowShown
    visible: true
    width: 390
    height: 844

    // An owner whose store may refuse a value, or take it and give it back later.
    Component {
        id: ownerComponent
        QtObject {
            property bool value: false
            property bool refuses: false
            property int edits: 0
            property int changes: 0
            function store(newValue) {
                edits += 1;
                if (!refuses)
                    value = newValue;
            }
        }
    }
    Component {
        id: rowComponent
        SettingsToggleRow {
            property QtObject owner
            width: 358
            icon: "shield.slash"
            title: "Kill Switch"
            subtitle: "Block internet if VPN disconnects"
            isOn: owner.value
            onIsOnEdited: (value) => owner.store(value)
            onChanged: owner.changes += 1
        }
    }
    Component {
        id: modelComponent
        SettingsViewModel {}
    }
    Component {
        id: viewComponent
        SettingsView {
            width: 390
            height: 844
        }
    }

    function makeRow(owner) {
        const row = createTemporaryObject(rowComponent, testCase, { owner: owner });
        verify(row);
        return row;
    }

    function cleanup() {
        verify(TestSupport.refuseSettingsWrites(false));
    }

    function test_flipFollowsTheOwner_data() {
        return [
            { tag: "tap", flip: function(row) { mouseClick(row); } },
            { tag: "space", flip: function(row) { row.forceActiveFocus(); keyClick(Qt.Key_Space); } },
            { tag: "screen reader", flip: function(row) { verify(TestSupport.accessibleAction(row, "Toggle")); } }
        ];
    }
    function test_flipFollowsTheOwner(data) {
        const owner = createTemporaryObject(ownerComponent, testCase);
        const row = makeRow(owner);
        TestSupport.clearFeedback();

        owner.refuses = true;
        data.flip(row);
        compare(owner.edits, 1);
        compare(owner.changes, 1);
        compare(TestSupport.feedbackEvents(), ["create impact.light", "impact.light"]);
        compare(row.isOn, false);
        compare(TestSupport.accessible(row).checked, false);

        owner.refuses = false;
        data.flip(row);
        compare(owner.value, true);
        compare(row.isOn, true);
        compare(TestSupport.accessible(row).checked, true);

        // A value the owner takes back later (a store that failed afterwards) flips the switch back:
        // the binding to the owner is still there.
        owner.value = false;
        compare(row.isOn, false);
        compare(TestSupport.accessible(row).checked, false);
    }

    // On the real settings screen and model: a store that cannot be written leaves the switch, the
    // model, the stored value and the tunnel's copy at the old value.
    function test_refusedStoreShowsTheStoredValue_data() {
        return [
            { tag: "auto-connect", index: 0, setting: "autoConnect" },
            { tag: "kill switch", index: 1, setting: "killSwitch" },
            { tag: "direct routing", index: 2, setting: "bypassRussianSites" }
        ];
    }
    function test_refusedStoreShowsTheStoredValue(data) {
        const model = createTemporaryObject(modelComponent, testCase);
        const view = createTemporaryObject(viewComponent, testCase, { settingsViewModel: model });
        tryCompare(view, "sectionAppeared", [true, true, true, true]);
        const row = view.toggles.itemAt(data.index);
        const before = model[data.setting];
        const mirrorBefore = TestSupport.readSharedMirror();
        verify(TestSupport.refuseSettingsWrites(true));

        mouseClick(row);
        tryCompare(model, data.setting, before);
        tryCompare(row, "isOn", before);
        compare(TestSupport.accessible(row).checked, before);
        compare(TestSupport.readSharedMirror(), mirrorBefore);

        // Once the store takes writes again, the same row stores and shows the flip.
        verify(TestSupport.refuseSettingsWrites(false));
        mouseClick(row);
        tryCompare(model, data.setting, !before);
        compare(row.isOn, !before);
        compare(TestSupport.accessible(row).checked, !before);
    }
}
