import QtQuick
import QtTest
import BraskVPN
import BraskVPN.Testing

// The settings screen as the home screen presents it: the gear opens a new screen each time, a language
// picked there shows on the home screen at once.
TestCase {
    id: testCase
    name: "SettingsCover"
    when: windowShown
    visible: true
    width: 390
    height: 844

    Component {
        id: homeModelComponent
        StubHomeModel {}
    }
    Component {
        id: settingsComponent
        SettingsViewModel {}
    }
    Component {
        id: viewComponent
        ContentView {
            width: 390
            height: 844
        }
    }

    function isInside(scope, item) {
        for (let it = item; it; it = it.parent) {
            if (it === scope)
                return true;
        }
        return false;
    }

    function test_gearOpensAndLanguageReachesHome() {
        const settings = createTemporaryObject(settingsComponent, testCase);
        settings.selectedLanguageRaw = "english";
        const view = createTemporaryObject(viewComponent, testCase, {
            viewModel: createTemporaryObject(homeModelComponent, testCase),
            settingsViewModel: settings
        });
        tryCompare(view, "showHeader", true);
        verify(!view.settingsCover.active);

        mouseClick(view.gear);
        compare(view.gearRotation, 90);
        tryVerify(() => view.settingsCover.item !== null);
        const first = view.settingsCover.item;
        tryCompare(view.settingsCover, "y", 0);

        // Tab never leaves the cover for the home screen under it.
        for (let i = 0; i < 30; ++i) {
            keyClick(Qt.Key_Tab);
            verify(first.activeFocus || testCase.isInside(first, first.Window.activeFocusItem));
        }
        first.languageButton.activated();
        tryVerify(() => first.pickerLoader.item !== null);
        const picker = first.pickerLoader.item;
        picker.choose("german");
        // Every screen follows at once: home, settings and picker.
        compare(view.statusLine.current.text, "GETRENNT");
        compare(first.titleText, "EINSTELLUNGEN");
        tryCompare(first, "showLanguagePicker", false);

        first.doneButton.forceActiveFocus();
        keyClick(Qt.Key_Return);
        verify(!view.showSettings);
        tryCompare(view.settingsCover, "active", false);

        // The gear keeps turning; the next opening is a new screen with hidden sections.
        mouseClick(view.gear);
        compare(view.gearRotation, 180);
        tryVerify(() => view.settingsCover.item !== null);
        verify(view.settingsCover.item !== first);
        compare(view.settingsCover.item.sectionAppeared[3], false);
        settings.selectedLanguageRaw = "english";
    }
}
