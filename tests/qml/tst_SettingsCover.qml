import QtQuick
import QtTest
import BraskVPN
import BraskVPN.Testing

// The settings screen as the home screen presents it: the gear opens a new screen each time (also while
// the last one still slides away), a language picked there shows on the home screen at once.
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

    function openHome() {
        const settings = createTemporaryObject(settingsComponent, testCase);
        settings.selectedLanguageRaw = "english";
        const view = createTemporaryObject(viewComponent, testCase, {
            viewModel: createTemporaryObject(homeModelComponent, testCase),
            settingsViewModel: settings
        });
        tryCompare(view, "showHeader", true);
        return view;
    }

    // Opened again while the last screen slides away (after its close button, or a drag that leaves it
    // more than 150 points down), the cover is a new screen: in place, from hidden sections.
    function test_reopenedWhileSlidingAwayIsANewScreen_data() {
        return [
            { tag: "after the close button", how: "close" },
            { tag: "after a drag", how: "drag" }
        ];
    }
    function test_reopenedWhileSlidingAwayIsANewScreen(data) {
        const view = openHome();
        mouseClick(view.gear);
        tryCompare(view.settingsCover, "presented", 1);
        const first = view.settingsCover.item;
        tryCompare(first, "sectionAppeared", [true, true, true, true]);
        if (data.how === "close") {
            mouseClick(first.closeButton);
        } else {
            mousePress(view, 200, 400);
            for (let dy = 20; dy <= 200; dy += 20)
                mouseMove(view, 200, 400 + dy);
            mouseRelease(view, 200, 600);
            compare(first.dragOffset, 200);
        }
        verify(!view.showSettings);
        verify(view.settingsCover.presented > 0.5, "already gone: " + view.settingsCover.presented);
        // The screen sliding away takes no tap: the gear beneath gets it.
        mouseClick(view.gear);
        verify(view.showSettings);
        const second = view.settingsCover.item;
        verify(second !== first, "the old screen came back");
        compare(second.dragOffset, 0);
        compare(second.sectionAppeared, [false, false, false, false]);
        tryCompare(view.settingsCover, "presented", 1);
        tryCompare(second, "sectionAppeared", [true, true, true, true]);

        // The language sheet likewise.
        second.languageButton.activated();
        tryCompare(second.pickerLoader, "presented", 1);
        const sheet = second.pickerLoader.item;
        tryVerify(() => Object.keys(sheet.rowAppeared).length === 24);
        mouseClick(sheet.closeButton);
        verify(second.pickerLoader.presented > 0.5);
        second.languageButton.activated();
        verify(second.pickerLoader.item !== sheet, "the old sheet came back");
        compare(second.pickerLoader.item.rowAppeared, {});

        // Closed for good, nothing of either stays built.
        keyClick(Qt.Key_Escape);
        keyClick(Qt.Key_Escape);
        verify(!view.showSettings);
        tryCompare(view.settingsCover, "active", false);
    }
}
