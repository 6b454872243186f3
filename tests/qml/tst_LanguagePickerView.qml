import QtQuick
import QtTest
import BraskVPN
import BraskVPN.Testing

// The language picker on the real settings model: its two sections, the staggered entrance, one
// checkmark, and a tap that stores, mirrors, switches every text at once and closes 0.3 s later.
TestCase {
    id: testCase
    name: "LanguagePickerView"
    when: windowShown
    visible: true
    width: 390
    height: 844

    Component {
        id: modelComponent
        SettingsViewModel {}
    }
    Component {
        id: pickerComponent
        LanguagePickerView {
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
        model.selectedDNSRaw = "cloudflare";
        model.killSwitch = false;
        model.bypassRussianSites = true;
        TestSupport.clearFeedback();
    }

    function makePicker() {
        const picker = createTemporaryObject(pickerComponent, testCase, { settingsViewModel: model });
        verify(picker);
        return picker;
    }

    // Every row of both sections, top to bottom.
    function rows(picker) {
        const all = [];
        for (let s = 0; s < picker.sections.count; ++s) {
            const section = picker.sections.itemAt(s).rows;
            for (let i = 0; i < section.count; ++i)
                all.push(section.itemAt(i));
        }
        return all;
    }
    function row(picker, raw) {
        return rows(picker).find(r => r.language.rawValue === raw);
    }
    // Scrolls the row into view and clicks it.
    function tap(picker, raw) {
        const r = row(picker, raw);
        tryCompare(r, "appeared", true);
        const top = r.mapToItem(picker.scroller.contentItem, 0, 0).y;
        picker.scroller.contentY = Math.min(top, picker.scroller.contentHeight - picker.scroller.height);
        mouseClick(r);
    }
    function checked(picker) {
        return rows(picker).filter(r => r.checkmark.shown).map(r => r.language.rawValue);
    }

    function test_sectionsAndStagger() {
        const picker = makePicker();
        const all = rows(picker);
        compare(all.length, 24);
        compare(picker.sections.itemAt(0).title, "CIS");
        compare(picker.sections.itemAt(1).title, "INTERNATIONAL");
        compare(all[0].language.rawValue, "russian");
        compare(all[12].language.rawValue, "english");
        compare(all[23].language.rawValue, "indonesian");
        compare(row(picker, "russian").entranceDelay, 0);
        compare(row(picker, "moldovan").entranceDelay, 330);
        compare(row(picker, "english").entranceDelay, 360);
        compare(row(picker, "indonesian").entranceDelay, 690);
        // Every row starts hidden and shifted, then comes in.
        verify(!row(picker, "indonesian").appeared);
        tryCompare(row(picker, "indonesian"), "appeared", true);
        tryCompare(row(picker, "indonesian"), "opacity", 1);
    }

    function test_fonts_data() {
        return [
            { tag: "hindi", raw: "hindi", rounded: true },
            { tag: "chinese", raw: "chinese", rounded: true },
            { tag: "arabic", raw: "arabic", rounded: true },
            { tag: "armenian", raw: "armenian", rounded: false },
            { tag: "georgian", raw: "georgian", rounded: false },
            { tag: "german", raw: "german", rounded: false }
        ];
    }
    function test_fonts(data) {
        const picker = makePicker();
        const name = row(picker, data.raw).nameText;
        compare(name.font.family === Texts.dotMatrix(16).family, !data.rounded);
        compare(name.font.bold, data.rounded);
        // Every name starts at the leading edge, right-to-left scripts too.
        compare(name.effectiveHorizontalAlignment, Text.AlignLeft);
    }

    function test_tapStoresSwitchesAndCloses_data() {
        return [
            { tag: "german", raw: "german", title: "SPRACHE AUSWÄHLEN", cis: "GUS" },
            { tag: "arabic", raw: "arabic", title: "اختر اللغة", cis: "رابطة الدول" },
            { tag: "the selected one again", raw: "english", title: "SELECT LANGUAGE", cis: "CIS" }
        ];
    }
    function test_tapStoresSwitchesAndCloses(data) {
        const picker = makePicker();
        compare(checked(picker), ["english"]);
        TestSupport.clearFeedback();
        tap(picker, data.raw);
        compare(model.selectedLanguageRaw, data.raw);
        compare(TestSupport.feedbackEvents(), ["create impact.light", "impact.light"]);
        // Already switched while the sheet is still open.
        compare(picker.titleText, data.title);
        compare(picker.sections.itemAt(0).title, data.cis);
        compare(checked(picker), [data.raw]);
        compare(picker.dismissals, 0);
        verify(picker.closeTimer.running);
        compare(picker.closeTimer.interval, 300);
        tryCompare(picker, "dismissals", 1);
        // The mirror ran (the tunnel's keys are unchanged, but written).
        compare(TestSupport.readSharedMirror().selectedDNS, "cloudflare");
    }

    function test_unknownLanguageShowsEnglish() {
        model.selectedLanguageRaw = "klingon";
        const picker = makePicker();
        compare(picker.titleText, "SELECT LANGUAGE");
        compare(checked(picker), ["english"]);
        compare(model.selectedLanguageRaw, "klingon");
        tap(picker, "kazakh");
        compare(model.selectedLanguageRaw, "kazakh");
        compare(checked(picker), ["kazakh"]);
    }

    // The last row comes in 0.69 s after opening: until then it takes neither a tap nor the focus.
    function test_hiddenRowTakesNoInput_data() {
        return [
            { tag: "tap", act: (r) => mouseClick(r) },
            { tag: "keyboard", act: (r) => { r.forceActiveFocus(); keyClick(Qt.Key_Space); } }
        ];
    }
    function test_hiddenRowTakesNoInput(data) {
        const picker = makePicker();
        picker.forceActiveFocus();
        const r = row(picker, "indonesian");
        // At the end of the list, once it is laid out.
        waitForRendering(picker);
        picker.scroller.contentY = picker.scroller.contentHeight - picker.scroller.height;
        verify(!r.appeared);
        data.act(r);
        verify(!r.activeFocus);
        compare(model.selectedLanguageRaw, "english");
        compare(TestSupport.feedbackEvents(), []);
        verify(!picker.closeTimer.running);
        tryCompare(r, "appeared", true);
        data.act(r);
        compare(model.selectedLanguageRaw, "indonesian");
    }

    // Whether the whole row shows between the top and the bottom of the list.
    function inView(picker, r) {
        const top = r.mapToItem(picker.scroller, 0, 0).y;
        return top >= -0.5 && top + r.height <= picker.scroller.height + 0.5;
    }

    // The current language is in view at opening, wherever it is in the list; opened from the keyboard,
    // its row takes the focus once it has come in.
    function test_opensAtTheCurrentLanguage_data() {
        return [
            { tag: "last row", raw: "indonesian", keyboard: false },
            { tag: "last row, keyboard", raw: "indonesian", keyboard: true },
            { tag: "middle, keyboard", raw: "english", keyboard: true },
            { tag: "first row", raw: "russian", keyboard: false },
            { tag: "names nothing, keyboard", raw: "klingon", current: "english", keyboard: true }
        ];
    }
    function test_opensAtTheCurrentLanguage(data) {
        model.selectedLanguageRaw = data.raw;
        const picker = createTemporaryObject(pickerComponent, testCase,
                                             { settingsViewModel: model, focusCurrentRow: data.keyboard });
        picker.forceActiveFocus();
        const current = row(picker, data.current || data.raw);
        tryVerify(() => inView(picker, current), 5000, "the current row is in view");
        tryCompare(current, "appeared", true);
        if (data.keyboard)
            tryVerify(() => current.activeFocus, 5000, "the current row has the focus");
        else
            verify(!current.activeFocus);
        // Only looked at, nothing chosen.
        compare(model.selectedLanguageRaw, data.raw);
        compare(TestSupport.feedbackEvents(), []);
    }

    // Up and Down move the focus from row to row, across the sections, and choose nothing.
    function test_arrowsMoveTheFocus() {
        const picker = makePicker();
        picker.forceActiveFocus();
        tryCompare(row(picker, "indonesian"), "appeared", true);
        // From outside the rows: to the current language.
        picker.closeButton.forceActiveFocus();
        keyClick(Qt.Key_Down);
        verify(row(picker, "english").activeFocus);
        keyClick(Qt.Key_Up);
        verify(row(picker, "moldovan").activeFocus);
        keyClick(Qt.Key_Down);
        keyClick(Qt.Key_Down);
        verify(row(picker, "german").activeFocus);
        for (let i = 0; i < 12; ++i)
            keyClick(Qt.Key_Down);
        // It stops at the last row, which has scrolled into view.
        verify(row(picker, "indonesian").activeFocus);
        verify(inView(picker, row(picker, "indonesian")));
        for (let i = 0; i < 30; ++i)
            keyClick(Qt.Key_Up);
        verify(row(picker, "russian").activeFocus);
        verify(inView(picker, row(picker, "russian")));
        compare(model.selectedLanguageRaw, "english");
        compare(TestSupport.feedbackEvents(), []);
        verify(!picker.closeTimer.running);
        // Space on the row in focus chooses it.
        keyClick(Qt.Key_Down);
        keyClick(Qt.Key_Space);
        compare(model.selectedLanguageRaw, "ukrainian");
    }

    function test_closeButtonClosesAtOnceWithoutHaptic() {
        const picker = makePicker();
        mouseClick(picker.closeButton);
        compare(picker.dismissals, 1);
        compare(TestSupport.feedbackEvents(), []);
        compare(model.selectedLanguageRaw, "english");
    }

    function test_keyboardAndAccessibility() {
        const picker = makePicker();
        picker.forceActiveFocus();
        tryCompare(row(picker, "russian"), "appeared", true);
        keyClick(Qt.Key_Tab);
        verify(picker.closeButton.activeFocus);
        keyClick(Qt.Key_Tab);
        verify(row(picker, "russian").activeFocus);
        compare(row(picker, "russian").Accessible.name, "Русский");
        verify(row(picker, "english").Accessible.selected);
        verify(!row(picker, "russian").Accessible.selected);
        // Focus far down the list scrolls it into view.
        tryCompare(row(picker, "indonesian"), "appeared", true);
        row(picker, "indonesian").forceActiveFocus();
        verify(picker.scroller.contentY > 0);
        keyClick(Qt.Key_Space);
        compare(model.selectedLanguageRaw, "indonesian");
        tryCompare(picker, "dismissals", 1);
    }
}
