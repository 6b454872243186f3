import QtQuick
import QtTest
import BraskVPN
import BraskVPN.Testing

// The settings screen on the real settings model: what each control stores, what reaches the shared
// defaults (read back by a second process), the haptics, fallbacks, translations, drag and keyboard.
TestCase {
    id: testCase
    name: "SettingsView"
    when: windowShown
    visible: true
    width: 390
    height: 844

    Component {
        id: modelComponent
        SettingsViewModel {}
    }
    Component {
        id: viewComponent
        SettingsView {
            property int dismissals: 0
            width: 390
            height: 844
            onDismiss: dismissals += 1
        }
    }

    property QtObject model: null

    function init() {
        model = createTemporaryObject(modelComponent, testCase);
        model.selectedLanguageRaw = "english";
        model.autoConnect = false;
        model.killSwitch = false;
        model.bypassRussianSites = true;
        model.selectedDNSRaw = "cloudflare";
        model.syncToSharedDefaults();
        TestSupport.clearFeedback();
    }

    function makeView() {
        const view = createTemporaryObject(viewComponent, testCase, { settingsViewModel: model });
        verify(view);
        view.forceActiveFocus();
        tryCompare(view, "sectionAppeared", [true, true, true, true]);
        return view;
    }

    function selectedCards(view) {
        const selected = [];
        for (let i = 0; i < view.dnsCards.count; ++i) {
            if (view.dnsCards.itemAt(i).isSelected)
                selected.push(view.dnsCards.itemAt(i).provider.rawValue);
        }
        return selected;
    }

    function test_switchStoresAndMirrors_data() {
        return [
            { tag: "auto-connect (mirror unchanged)", index: 0, setting: "autoConnect", mirror: { selectedDNS: "cloudflare", bypassRussianSites: true, killSwitch: false } },
            { tag: "kill switch", index: 1, setting: "killSwitch", mirror: { selectedDNS: "cloudflare", bypassRussianSites: true, killSwitch: true } },
            { tag: "direct routing", index: 2, setting: "bypassRussianSites", mirror: { selectedDNS: "cloudflare", bypassRussianSites: false, killSwitch: false } }
        ];
    }
    function test_switchStoresAndMirrors(data) {
        const view = makeView();
        const row = view.toggles.itemAt(data.index);
        const before = model[data.setting];
        mouseClick(row);
        compare(model[data.setting], !before);
        compare(row.isOn, !before);
        // One tick per flip, from a generator made for it.
        compare(TestSupport.feedbackEvents(), ["create impact.light", "impact.light"]);
        const mirror = TestSupport.readSharedMirror();
        compare(mirror.selectedDNS, data.mirror.selectedDNS);
        compare(mirror.bypassRussianSites, data.mirror.bypassRussianSites);
        compare(mirror.killSwitch, data.mirror.killSwitch);
        compare(mirror.autoConnect, null);
        compare(mirror.selectedLanguage, null);
        // Flipping back follows the model, not a broken binding.
        mouseClick(row);
        compare(model[data.setting], before);
        compare(row.isOn, before);
    }

    function test_dnsCardStoresAndMirrors_data() {
        return [
            { tag: "google", index: 1, raw: "google" },
            { tag: "quad9", index: 2, raw: "quad9" },
            { tag: "adguard", index: 3, raw: "adguard" },
            { tag: "already selected cloudflare", index: 0, raw: "cloudflare" }
        ];
    }
    function test_dnsCardStoresAndMirrors(data) {
        const view = makeView();
        mouseClick(view.dnsCards.itemAt(data.index));
        compare(model.selectedDNSRaw, data.raw);
        compare(selectedCards(view), [data.raw]);
        compare(TestSupport.feedbackEvents(), ["create impact.medium", "impact.medium"]);
        compare(TestSupport.readSharedMirror().selectedDNS, data.raw);
    }

    function test_unknownStoredValuesShowDefaultsAndStayStored() {
        model.selectedDNSRaw = "opendns";
        model.selectedLanguageRaw = "latin";
        const view = makeView();
        compare(selectedCards(view), ["cloudflare"]);
        compare(view.titleText, "SETTINGS");
        compare(view.currentLanguage.rawValue, "english");
        compare(model.selectedDNSRaw, "opendns");
        compare(model.selectedLanguageRaw, "latin");
        mouseClick(view.dnsCards.itemAt(3));
        compare(model.selectedDNSRaw, "adguard");
    }

    function test_textsFollowTheLanguage_data() {
        return [
            { tag: "german", language: "german", title: "EINSTELLUNGEN", killSwitch: "Kill Switch", autoConnect: "Auto-Verbindung", done: "FERTIG", name: "Deutsch" },
            { tag: "japanese", language: "japanese", title: "設定", killSwitch: "Kill Switch", autoConnect: "自動接続", done: "完了", name: "日本語" },
            { tag: "unknown", language: "", title: "SETTINGS", killSwitch: "Kill Switch", autoConnect: "Auto-Connect", done: "DONE", name: "English" }
        ];
    }
    function test_textsFollowTheLanguage(data) {
        model.selectedLanguageRaw = data.language;
        const view = makeView();
        compare(view.titleText, data.title);
        compare(view.toggles.itemAt(0).title, data.autoConnect);
        compare(view.toggles.itemAt(1).title, data.killSwitch);
        compare(view.doneButton.Accessible.name, data.done);
        compare(view.currentLanguage.nativeName, data.name);
    }

    function test_versionAndPrivacyRow() {
        const view = makeView();
        compare(view.versionText, AboutInfo.versionText);
        // The test deployment names a loopback web host.
        verify(view.privacyRow.visible);
        verify(String(view.privacyRow.address).startsWith("https://127."));
        verify(String(view.privacyRow.address).endsWith(":9443/privacy/"));
    }

    // A drag anywhere on the screen, the scroll view included.
    function test_dragToDismiss_data() {
        return [
            { tag: "150 on the header springs back", y: 30, to: 150, dismissals: 0 },
            { tag: "151 on the header closes", y: 30, to: 151, dismissals: 1 },
            { tag: "150 on the list springs back", y: 300, to: 150, dismissals: 0 },
            { tag: "151 on the list closes", y: 300, to: 151, dismissals: 1 },
            { tag: "upwards never moves", y: 300, to: -200, dismissals: 0 }
        ];
    }
    function test_dragToDismiss(data) {
        const view = makeView();
        mousePress(view, 200, data.y);
        for (const dy of [20, 60, data.to])
            mouseMove(view, 200, data.y + dy);
        if (data.to > 0)
            compare(view.dragOffset, data.to);
        else
            compare(view.dragOffset, 60);
        mouseRelease(view, 200, data.y + data.to);
        compare(view.dismissals, data.dismissals);
        if (data.dismissals === 0)
            tryCompare(view, "dragOffset", 0);
    }

    // The list keeps its own scrolling: an upward drag scrolls it and leaves the screen in place.
    function test_listStillScrolls() {
        const view = makeView();
        mousePress(view, 200, 700);
        for (let dy = 20; dy <= 300; dy += 20)
            mouseMove(view, 200, 700 - dy);
        mouseRelease(view, 200, 400);
        verify(view.scroller.contentY > 100, view.scroller.contentY);
        compare(view.dragOffset, 0);
        compare(view.dismissals, 0);
    }

    function test_entranceReplaysAtEveryOpening() {
        const first = createTemporaryObject(viewComponent, testCase, { settingsViewModel: model });
        compare(first.sectionAppeared, [false, false, false, false]);
        tryCompare(first, "sectionAppeared", [true, true, true, true]);
        first.destroy();
        const second = createTemporaryObject(viewComponent, testCase, { settingsViewModel: model });
        compare(second.sectionAppeared, [false, false, false, false]);
        tryCompare(second, "sectionAppeared", [true, true, true, true]);
    }

    // The DNS section comes in 0.16 s after opening: until then its cards take neither a tap nor the
    // keyboard focus, so nothing invisible is chosen.
    function test_hiddenSectionTakesNoInput_data() {
        return [
            { tag: "tap", index: 1, raw: "google", act: (card) => mouseClick(card) },
            { tag: "keyboard", index: 2, raw: "quad9", act: (card) => { card.forceActiveFocus(); keyClick(Qt.Key_Return); } }
        ];
    }
    function test_hiddenSectionTakesNoInput(data) {
        const view = createTemporaryObject(viewComponent, testCase, { settingsViewModel: model });
        view.forceActiveFocus();
        const card = view.dnsCards.itemAt(data.index);
        verify(!view.sectionAppeared[2]);
        data.act(card);
        verify(!card.activeFocus);
        compare(model.selectedDNSRaw, "cloudflare");
        compare(TestSupport.feedbackEvents(), []);
        tryVerify(() => view.sectionAppeared[2]);
        data.act(card);
        compare(model.selectedDNSRaw, data.raw);
    }

    function test_keyboard() {
        const view = makeView();
        verify(view.activeFocus);
        const order = [view.closeButton, view.doneButton, view.languageButton, view.toggles.itemAt(0), view.toggles.itemAt(1),
                       view.toggles.itemAt(2), view.dnsCards.itemAt(0), view.dnsCards.itemAt(1),
                       view.dnsCards.itemAt(2), view.dnsCards.itemAt(3), view.privacyRow];
        for (const item of order) {
            keyClick(Qt.Key_Tab);
            verify(item.activeFocus, item);
        }
        // Focus below the fold scrolls into view.
        verify(view.scroller.contentY > 0);
        // Tab stays on the screen: past the last control it wraps, and back.
        keyClick(Qt.Key_Tab);
        verify(view.closeButton.activeFocus);
        keyClick(Qt.Key_Backtab);
        verify(view.privacyRow.activeFocus);
        view.toggles.itemAt(1).forceActiveFocus();
        keyClick(Qt.Key_Space);
        verify(model.killSwitch);
        view.dnsCards.itemAt(2).forceActiveFocus();
        keyClick(Qt.Key_Return);
        compare(model.selectedDNSRaw, "quad9");
        view.languageButton.forceActiveFocus();
        keyClick(Qt.Key_Return);
        verify(view.showLanguagePicker);
        tryVerify(() => view.pickerLoader.item && view.pickerLoader.item.activeFocus);
        // Escape closes the picker first, then the screen.
        keyClick(Qt.Key_Escape);
        verify(!view.showLanguagePicker);
        compare(view.dismissals, 0);
        verify(view.languageButton.activeFocus);
        keyClick(Qt.Key_Escape);
        compare(view.dismissals, 1);
    }

    // Closed from the keyboard before the current language's row has come in, the picker leaves the focus
    // on the language row when that row comes in while the sheet slides away.
    function test_pickerClosedEarlyKeepsTheFocusBack() {
        const view = makeView();
        view.languageButton.forceActiveFocus();
        keyClick(Qt.Key_Return);
        const picker = view.pickerLoader.item;
        verify(picker && picker.activeFocus);
        keyClick(Qt.Key_Escape);
        verify(view.languageButton.activeFocus);
        tryVerify(() => !view.pickerLoader.item || picker.rowAppeared["english"] === true);
        verify(view.languageButton.activeFocus, "the focus is on " + view.Window.activeFocusItem);
    }

    // Wheel turns past either end of the picker's list stay on the picker: the settings list under it
    // does not move. Closed, the picker hands the focus back to the language row, in view.
    function test_wheelStaysOnThePicker_data() {
        return [
            { tag: "past the end", listY: 0, delta: -120 },
            { tag: "past the top", listY: 200, delta: 120 }
        ];
    }
    function test_wheelStaysOnThePicker(data) {
        const view = makeView();
        mouseClick(view.languageButton);
        tryVerify(() => view.pickerLoader.item !== null && view.pickerLoader.presented === 1);
        view.scroller.contentY = data.listY;
        const list = view.pickerLoader.item.scroller;
        for (let i = 0; i < 60; ++i)
            mouseWheel(list, list.width / 2, list.height / 2, 0, data.delta);
        tryVerify(() => data.delta < 0 ? list.atYEnd : list.atYBeginning);
        for (let i = 0; i < 10; ++i)
            mouseWheel(list, list.width / 2, list.height / 2, 0, data.delta);
        // A wheel turn flicks: wait for both lists to come to rest.
        tryVerify(() => !list.moving && !view.scroller.moving);
        compare(view.scroller.contentY, data.listY);
        mouseClick(view.pickerLoader.item.closeButton);
        tryVerify(() => view.pickerLoader.item === null);
        verify(view.languageButton.activeFocus);
        const top = view.languageButton.mapToItem(view.scroller, 0, 0).y;
        verify(top >= 0 && top + view.languageButton.height <= view.scroller.height, top);
        // From the top of the list the title stays shown.
        if (data.listY === 0)
            compare(view.scroller.contentY, 0);
    }

    // While the picker is up, a slow downward drag on it is the picker's alone: over its list, scrolled
    // to the current language, the list scrolls back and nothing closes; from its top, the picker follows
    // the drag and closes. The settings screen under it never moves.
    function test_dragOnThePicker_data() {
        return [
            { tag: "160 over the scrolled list", from: "list", distance: 160 },
            { tag: "250 over the scrolled list", from: "list", distance: 250 },
            { tag: "160 from the picker's top", from: "top", distance: 160 },
            { tag: "250 from the picker's top", from: "top", distance: 250 }
        ];
    }
    function test_dragOnThePicker(data) {
        model.selectedLanguageRaw = "indonesian";
        const view = makeView();
        mouseClick(view.languageButton);
        tryVerify(() => view.pickerLoader.item !== null && view.pickerLoader.presented === 1);
        const picker = view.pickerLoader.item;
        tryVerify(() => Object.keys(picker.rowAppeared).length === 24);
        const list = picker.scroller;
        const listTop = list.contentY;
        verify(listTop > data.distance, "the picker did not open scrolled down: " + listTop);

        const x = 200;
        const y = data.from === "list" ? list.mapToItem(view, 0, list.height / 3).y
                                       : picker.closeButton.mapToItem(view, 0, picker.closeButton.height / 2).y;
        let settingsMoved = 0;
        mousePress(view, x, y);
        for (let dy = 10; dy <= data.distance; dy += 10) {
            mouseMove(view, x, y + dy);
            settingsMoved = Math.max(settingsMoved, view.dragOffset);
        }
        if (data.from === "list") {
            compare(picker.dragOffset, 0);
            verify(listTop - list.contentY > data.distance - 40,
                   "the list did not follow the drag: " + listTop + " -> " + list.contentY);
        } else {
            compare(picker.dragOffset, data.distance);
            compare(list.contentY, listTop);
        }
        mouseRelease(view, x, y + data.distance);
        tryVerify(() => !list.moving);

        compare(settingsMoved, 0);
        compare(view.dragOffset, 0);
        compare(view.dismissals, 0);
        compare(view.showLanguagePicker, data.from === "list");
        if (data.from === "list")
            compare(picker.dragOffset, 0);
        compare(view.scroller.contentY, 0);
    }

    // Opened from the keyboard, the picker hands the focus to the current language.
    function test_pickerFromTheKeyboardFocusesTheCurrentLanguage() {
        model.selectedLanguageRaw = "german";
        const view = makeView();
        view.languageButton.forceActiveFocus();
        keyClick(Qt.Key_Return);
        tryVerify(() => view.pickerLoader.item !== null);
        const picker = view.pickerLoader.item;
        const german = picker.sections.itemAt(1).rows.itemAt(1);
        compare(german.language.rawValue, "german");
        tryVerify(() => german.activeFocus, 5000, "the current row has the focus");
        const french = picker.sections.itemAt(1).rows.itemAt(2);
        tryCompare(french, "appeared", true);
        keyClick(Qt.Key_Down);
        verify(french.activeFocus);
        compare(model.selectedLanguageRaw, "german");
    }

    function test_accessibility() {
        const view = makeView();
        model.killSwitch = true;
        const row = view.toggles.itemAt(1);
        compare(row.Accessible.role, Accessible.CheckBox);
        compare(row.Accessible.name, "Kill Switch");
        verify(row.Accessible.checked);
        const card = view.dnsCards.itemAt(0);
        compare(card.Accessible.role, Accessible.RadioButton);
        verify(card.Accessible.selected);
        verify(!view.dnsCards.itemAt(1).Accessible.selected);
        compare(view.privacyRow.Accessible.role, Accessible.Link);
    }
}
