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
}
