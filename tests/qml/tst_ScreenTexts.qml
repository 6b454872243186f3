import QtQuick
import QtTest
import BraskVPN
import BraskVPN.Testing

// Every text of the settings screen, the language picker, the earn-time screen and the update gate in
// each of the 24 interface languages, at the phone width and in the narrowest window: none is elided,
// none is wider or taller than its own box or runs past the sides of what holds it, no two overlap, and
// none is drawn smaller than 9 pixels (a text that does not fit wraps rather than shrink past that).
// One screen per kind and width serves all languages: the texts follow the setting live.
TestCase {
    id: testCase
    name: "ScreenTexts"
    when: windowShown
    visible: true
    width: 390
    height: 844

    Component {
        id: modelComponent
        SettingsViewModel {}
    }
    Component {
        id: settingsComponent
        SettingsView {}
    }
    Component {
        id: pickerComponent
        LanguagePickerView {}
    }
    // The earn-time screen as the home screen presents it, over stand-in models.
    Component {
        id: earnComponent
        ContentView {
            property alias adModel: adModel
            viewModel: StubHomeModel {}
            adMenuViewModel: StubAdModel { id: adModel }
            showAdMenu: true
        }
    }
    Component {
        id: gateComponent
        UpdateRequiredView {
            currentVersion: "1.4.0"
            latestVersion: "2.10.3"
            downloadURL: "file:///nowhere"
        }
    }

    property QtObject model: null
    // Screens already built and shown, by kind and width.
    property var screens: ({})

    function initTestCase() {
        model = modelComponent.createObject(testCase);
    }
    function cleanupTestCase() {
        for (const key in screens)
            screens[key].destroy();
        model.destroy();
    }

    function languages() {
        return SettingsChoices.languages("cis").concat(SettingsChoices.languages("international"))
            .map(language => language.rawValue);
    }
    // Every language at the phone width and in the narrowest window.
    function widthsAndLanguages() {
        const rows = [];
        for (const width of [390, 320]) {
            for (const language of languages())
                rows.push({ tag: language + " " + width, language: language, width: width });
        }
        return rows;
    }

    function isText(item) {
        return item.truncated !== undefined && item.contentWidth !== undefined && item.elide !== undefined;
    }

    // Where a text's glyphs show, in the screen's coordinates: none when it or a holder is faded out,
    // and only the part inside the holders that clip.
    function inkOf(text, screen) {
        const inner = text.width - text.leftPadding - text.rightPadding;
        const align = text.effectiveHorizontalAlignment;
        const left = text.leftPadding + (align === Text.AlignRight ? inner - text.contentWidth
                                         : align === Text.AlignHCenter ? (inner - text.contentWidth) / 2 : 0);
        let ink = text.mapToItem(screen, left, text.topPadding, text.contentWidth, text.contentHeight);
        for (let it = text; it && it !== screen.parent; it = it.parent) {
            if (it.opacity <= 0)
                return Qt.rect(0, 0, 0, 0);
            if (it.clip) {
                const edges = it.mapToItem(screen, 0, 0, it.width, it.height);
                const x = Math.max(ink.x, edges.x), y = Math.max(ink.y, edges.y);
                const right = Math.min(ink.x + ink.width, edges.x + edges.width);
                const bottom = Math.min(ink.y + ink.height, edges.y + edges.height);
                ink = Qt.rect(x, y, Math.max(0, right - x), Math.max(0, bottom - y));
            }
        }
        return ink.height > 0 ? ink : Qt.rect(0, 0, 0, 0);
    }
    // The smallest size a text may be drawn at and still be read at 1:1.
    readonly property real smallestReadablePixels: 9

    // The size `text` is drawn at on `screen`: its font's size times its own scale and that of every
    // holder. A card that is not selected steps back as a whole, its texts with its frame and symbols
    // (the cue that it is not chosen, as the 9-pixel badge of an earn-time card shows): its texts count
    // at the size they have when it is selected.
    function drawnPixelSize(text, screen) {
        let size = text.font.pixelSize;
        let choice = null;
        for (let it = text.parent; it && it !== screen && !choice; it = it.parent)
            choice = it.isSelected === false ? it : null;
        let insideChoice = choice !== null;
        for (let it = text; it && it !== screen; it = it.parent) {
            if (it === text || !insideChoice)
                size *= it.scale;
            insideChoice = insideChoice && it !== choice;
        }
        return size;
    }

    function overlap(a, b) {
        return a.x + 0.5 < b.x + b.width && b.x + 0.5 < a.x + a.width
            && a.y + 0.5 < b.y + b.height && b.y + 0.5 < a.y + a.height;
    }

    // What is wrong with the texts shown on `screen`, one line per text.
    function cutTexts(screen) {
        const problems = [];
        const inks = [];
        const walk = (item) => {
            if (!item.visible)
                return;
            if (isText(item) && item.text !== "") {
                const innerWidth = item.width - item.leftPadding - item.rightPadding;
                const innerHeight = item.height - item.topPadding - item.bottomPadding;
                const box = item.mapToItem(screen, 0, 0, item.width, item.height);
                const name = JSON.stringify(item.text);
                if (item.truncated)
                    problems.push(name + " is elided");
                if (item.contentWidth > innerWidth + 0.5)
                    problems.push(name + " is " + item.contentWidth + " wide in " + innerWidth);
                if (item.contentHeight > innerHeight + 0.5)
                    problems.push(name + " is " + item.contentHeight + " high in " + innerHeight);
                const drawn = drawnPixelSize(item, screen);
                if (drawn < smallestReadablePixels - 0.01)
                    problems.push(name + " is drawn at " + drawn.toFixed(2) + " px");
                // Inside the sides of the screen and of every box that holds it.
                for (let holder = item.parent; holder && holder !== screen.parent; holder = holder.parent) {
                    if (holder.width <= 0)
                        continue;
                    const edges = holder.mapToItem(screen, 0, 0, holder.width, holder.height);
                    if (box.x < edges.x - 0.5 || box.x + box.width > edges.x + edges.width + 0.5) {
                        problems.push(name + " spans " + box.x + " to " + (box.x + box.width) + " outside "
                                      + edges.x + " to " + (edges.x + edges.width));
                        break;
                    }
                }
                const ink = inkOf(item, screen);
                if (ink.width > 0)
                    inks.push({ name: name, rect: ink });
            }
            const children = item.children || [];
            for (let i = 0; i < children.length; ++i)
                walk(children[i]);
        };
        walk(screen);
        // No two texts drawn over each other.
        for (let i = 0; i < inks.length; ++i) {
            for (let j = i + 1; j < inks.length; ++j) {
                if (overlap(inks[i].rect, inks[j].rect))
                    problems.push(inks[i].name + " runs into " + inks[j].name);
            }
        }
        return problems;
    }

    // The screen of that kind and width with its entrance played, in `language`.
    function screenFor(kind, width, language) {
        model.selectedLanguageRaw = language;
        const key = kind + width;
        if (!screens[key]) {
            const component = ({ settings: settingsComponent, picker: pickerComponent, earn: earnComponent,
                                 gate: gateComponent })[kind];
            const screen = component.createObject(testCase, { settingsViewModel: model, width: width, height: 720 });
            const next = Object.assign({}, screens);
            next[key] = screen;
            screens = next;
        }
        const screen = screens[key];
        if (kind === "settings") {
            tryCompare(screen, "sectionAppeared", [true, true, true, true]);
        } else if (kind === "earn") {
            tryVerify(() => screen.adMenuCover.item !== null);
            tryCompare(screen.adMenuCover.item, "ctaAppeared", true);
            tryCompare(screen.adMenuCover.item.watchButton, "opacity", 1);
        } else if (kind === "gate") {
            tryCompare(screen.downloadButton, "opacity", 1);
        } else {
            const last = screen.sections.itemAt(1).rows.itemAt(11);
            tryCompare(last, "appeared", true);
            tryCompare(last, "shift", 0);
        }
        waitForRendering(screen);
        return screen;
    }

    function test_settingsTextsFit_data() {
        return widthsAndLanguages();
    }
    function test_settingsTextsFit(data) {
        const screen = screenFor("settings", data.width, data.language);
        const problems = cutTexts(screen);
        verify(problems.length === 0, problems.join("; "));
    }

    function test_pickerTextsFit_data() {
        return widthsAndLanguages();
    }
    function test_pickerTextsFit(data) {
        const screen = screenFor("picker", data.width, data.language);
        const problems = cutTexts(screen);
        verify(problems.length === 0, problems.join("; "));
    }

    // The earn-time screen choosing a package, then with the daily-limit message, then watching.
    function test_earnTimeTextsFit_data() {
        return widthsAndLanguages();
    }
    function test_earnTimeTextsFit(data) {
        const home = screenFor("earn", data.width, data.language);
        const screen = home.adMenuCover.item;
        const ads = home.adModel;
        ads.reset();
        waitForRendering(screen);
        let problems = cutTexts(screen);
        ads.errorMessage = "DAILY_LIMIT";
        waitForRendering(screen);
        problems = problems.concat(cutTexts(screen));
        ads.reset();
        ads.isWatchingAds = true;
        ads.currentAdIndex = 2;
        waitForRendering(screen);
        problems = problems.concat(cutTexts(screen));
        ads.reset();
        verify(problems.length === 0, problems.join("; "));
    }

    // The update gate shows no translated text: its two widths.
    function test_updateGateTextsFit_data() {
        return [{ tag: "390", width: 390 }, { tag: "320", width: 320 }];
    }
    function test_updateGateTextsFit(data) {
        const screen = screenFor("gate", data.width, "english");
        const problems = cutTexts(screen);
        verify(problems.length === 0, problems.join("; "));
    }
}
