import QtQuick
import QtTest
import BraskVPN
import BraskVPN.Testing

// The covers as the home screen presents them: the gear opens a new settings screen each time (also while
// the last one still slides away), a language picked there shows on the home screen at once, and every
// cover is a dialog that takes the focus and gives it back to its opener however it closes.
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
        id: adModelComponent
        StubAdModel {}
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

    // The names of the dialogs that report the focused state to assistive technology.
    function focusedDialogs(view) {
        return TestSupport.accessibleTree(view).filter(node => node.role === Accessible.Dialog && node.focused)
                                              .map(node => node.name);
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

    // Closes the open cover `screen` the given way; a drag goes through the home screen's coordinates.
    function closeCover(view, screen, how) {
        if (how === "close button") {
            mouseClick(screen.closeButton);
        } else if (how === "escape") {
            keyClick(Qt.Key_Escape);
        } else if (how === "drag") {
            // From near the top: the picker opens scrolled to the current language, and a drag over a
            // scrolled list only scrolls it.
            mousePress(view, 200, 60);
            for (let dy = 20; dy <= 200; dy += 20)
                mouseMove(view, 200, 60 + dy);
            mouseRelease(view, 200, 260);
        } else if (how === "done") {
            mouseClick(screen.doneButton);
        } else if (how === "language picked") {
            const row = screen.sections.itemAt(1).rows.itemAt(1);
            tryCompare(row, "appeared", true);
            row.forceActiveFocus();
            keyClick(Qt.Key_Space);
        } else if (how === "reward tap") {
            screen.adMenuViewModel.showSuccess = true;
            tryCompare(screen.rewardOverlay, "opacity", 1);
            mouseClick(screen.rewardOverlay);
        } else if (how === "2 s after a run") {
            mouseClick(screen.watchButton);
            screen.adMenuViewModel.isWatchingAds = true;
            screen.adMenuViewModel.finishRun(true);
        }
    }

    function test_everyCoverIsADialogThatGivesTheFocusBack_data() {
        return [
            { tag: "settings, close button", cover: "settings", how: "close button" },
            { tag: "settings, done", cover: "settings", how: "done" },
            { tag: "settings, escape", cover: "settings", how: "escape" },
            { tag: "settings, drag", cover: "settings", how: "drag" },
            { tag: "picker, close button", cover: "picker", how: "close button" },
            { tag: "picker, escape", cover: "picker", how: "escape" },
            { tag: "picker, drag", cover: "picker", how: "drag" },
            { tag: "picker, language picked", cover: "picker", how: "language picked" },
            { tag: "earn, close button", cover: "earn", opener: "power", how: "close button" },
            { tag: "earn, escape", cover: "earn", opener: "power", how: "escape" },
            { tag: "earn, drag", cover: "earn", opener: "power", how: "drag" },
            { tag: "earn, reward tap", cover: "earn", opener: "power", how: "reward tap" },
            { tag: "earn, 2 s after a run", cover: "earn", opener: "power", how: "2 s after a run" },
            { tag: "earn from the capsule, 2 s after a run", cover: "earn", opener: "capsule", how: "2 s after a run" },
            { tag: "earn from the capsule, gone meanwhile", cover: "earn", opener: "capsule", how: "escape",
              creditAfter: 3600 }
        ];
    }
    function test_everyCoverIsADialogThatGivesTheFocusBack(data) {
        const settings = createTemporaryObject(settingsComponent, testCase);
        settings.selectedLanguageRaw = "english";
        const home = createTemporaryObject(homeModelComponent, testCase,
                                           { remainingTime: data.opener === "power" ? 0 : 100 });
        const view = createTemporaryObject(viewComponent, testCase, {
            viewModel: home,
            settingsViewModel: settings,
            adMenuViewModel: createTemporaryObject(adModelComponent, testCase)
        });
        tryCompare(view, "showServerList", true);

        // Opened from the keyboard, as a screen-reader user would.
        let opener, screen, name;
        if (data.cover === "earn") {
            opener = data.opener === "power" ? view.powerButton : view.timeDisplay.watchMoreButton;
            tryCompare(opener, "opacity", 1);
            opener.forceActiveFocus();
            keyClick(Qt.Key_Space);
            screen = view.adMenuCover.item;
            name = "EARN VPN TIME";
            tryCompare(screen, "ctaAppeared", true);
        } else {
            view.gear.forceActiveFocus();
            keyClick(Qt.Key_Return);
            screen = view.settingsCover.item;
            opener = view.gear;
            name = "SETTINGS";
            if (data.cover === "picker") {
                tryCompare(view.settingsCover, "presented", 1);
                screen.languageButton.forceActiveFocus();
                keyClick(Qt.Key_Return);
                opener = screen.languageButton;
                screen = screen.pickerLoader.item;
                name = "SELECT LANGUAGE";
            }
        }
        verify(screen, "no cover opened");
        // The topmost cover is the one dialog that reads as focused (the settings screen under the
        // picker no longer does).
        compare(focusedDialogs(view), [name]);
        verify(screen.activeFocus, "the cover did not take the focus");
        const cover = screen.parent;
        tryCompare(cover, "presented", 1);

        if (data.creditAfter)
            home.remainingTime = data.creditAfter;
        closeCover(view, screen, data.how);
        tryCompare(cover, "shown", false, 4000);
        const expected = data.creditAfter ? view.powerButton : opener;
        tryVerify(() => expected.activeFocus, 1000, "the focus did not go back to " + expected);
        // And it stays there once the cover is gone.
        tryCompare(cover, "active", false);
        verify(expected.activeFocus);
        // The settings screen under the picker has it again (named in the language picked, if any).
        compare(focusedDialogs(view), data.cover === "picker" ? [view.settingsCover.item.titleText] : []);
    }
}
