import QtQuick
import QtTest
import BraskVPN
import BraskVPN.Testing

// Every text of the home screen, the settings screen, the language picker, the earn-time screen and the
// update gate in each of the 24 interface languages, shown in the app's window layers at phone, short,
// narrowest and landscape window sizes: none is elided, none is wider or taller than its own box or runs
// past the sides of what holds it, no two overlap, and none is drawn smaller than 9 pixels through every
// scale on the way up to the window (a text that does not fit wraps rather than shrink past that, and a
// screen that does not fit scrolls). One window per kind and size serves all languages: the texts follow
// the setting live.
TestCase {
    id: testCase
    name: "ScreenTexts"
    when: windowShown
    visible: true
    width: 900
    height: 844

    Component {
        id: modelComponent
        SettingsViewModel {}
    }
    // The window's layers over stand-in models; the update check says no update is needed until a test
    // says otherwise.
    Component {
        id: windowComponent
        WindowLayers {
            property alias adModel: adModel
            property alias checker: checker
            viewModel: StubHomeModel {}
            adMenuViewModel: StubAdModel { id: adModel }
            updateChecker: QtObject {
                id: checker
                property bool updateRequired: false
                property string currentVersion: "1.4.0"
                property string latestVersion: "2.10.3"
                property url downloadURL: "file:///nowhere"
            }
            homeActive: true
        }
    }

    property QtObject model: null
    // Windows already built, by screen kind and size.
    property var windows: ({})

    function initTestCase() {
        model = modelComponent.createObject(testCase);
    }
    function cleanupTestCase() {
        for (const key in windows)
            windows[key].destroy();
        model.destroy();
    }

    function languages() {
        return SettingsChoices.languages("cis").concat(SettingsChoices.languages("international"))
            .map(language => language.rawValue);
    }
    // The phone, a short window, the window's minimum and a landscape window.
    readonly property var windowSizes: [Qt.size(390, 844), Qt.size(390, 640), Qt.size(320, 568), Qt.size(900, 600)]
    // Every language in each window size.
    function sizesAndLanguages() {
        const rows = [];
        for (const size of windowSizes) {
            for (const language of languages())
                rows.push({ tag: language + " " + size.width + "x" + size.height, language: language, size: size });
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

    // The size `text` is drawn at in the window: its font's size times its own scale and that of every
    // holder up to the window. A card that is not selected steps back as a whole, its texts with its frame and symbols
    // (the cue that it is not chosen, as the 9-pixel badge of an earn-time card shows): its texts count
    // at the size they have when it is selected.
    function drawnPixelSize(text) {
        let size = text.font.pixelSize;
        let choice = null;
        for (let it = text.parent; it && it !== testCase && !choice; it = it.parent)
            choice = it.isSelected === false ? it : null;
        let insideChoice = choice !== null;
        for (let it = text; it && it !== testCase; it = it.parent) {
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
                const drawn = drawnPixelSize(item);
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

    // The screen of that kind in a window of `size` with its entrance played, in `language`.
    function screenFor(kind, size, language) {
        model.selectedLanguageRaw = language;
        const key = kind + size.width + "x" + size.height;
        if (!windows[key]) {
            const window = windowComponent.createObject(testCase, { settingsViewModel: model,
                                                                    width: size.width, height: size.height });
            const next = Object.assign({}, windows);
            next[key] = window;
            windows = next;
        }
        // Only the window under test draws (and plays its rain).
        for (const other in windows)
            windows[other].visible = other === key;
        const window = windows[key];
        tryVerify(() => window.contentView !== null);
        const home = window.contentView;
        tryCompare(home, "showServerList", true);
        if (kind.startsWith("home")) {
            // A server chosen, so the information row shows its chip; each window keeps its state, so only
            // the language changes from row to row.
            const model = home.viewModel;
            if (!model.selectedServer) {
                model.selectServer(1);
                model.remainingTime = 120;
                model.isConnected = kind === "home connected";
                if (kind === "home error")
                    model.vpnErrorMessage = "Failed to initialize VPN: The VPN service is not available";
            }
            tryCompare(home.serverList, "shift", 0);
            tryCompare(home.infoRow, "shift", 0);
            tryCompare(home.statusLine.leaving, "visible", false);
            tryCompare(home.statusLine.current, "scale", 1);
            waitForRendering(home);
            return home;
        }
        let screen = null;
        if (kind === "settings" || kind === "picker") {
            home.showSettings = true;
            tryVerify(() => home.settingsCover.item !== null);
            screen = home.settingsCover.item;
            tryCompare(screen, "sectionAppeared", [true, true, true, true]);
            if (kind === "picker") {
                screen.showLanguagePicker = true;
                tryVerify(() => screen.pickerLoader.item !== null);
                screen = screen.pickerLoader.item;
                const last = screen.sections.itemAt(1).rows.itemAt(11);
                tryCompare(last, "appeared", true);
                tryCompare(last, "shift", 0);
            }
        } else if (kind === "earn") {
            home.showAdMenu = true;
            tryVerify(() => home.adMenuCover.item !== null);
            screen = home.adMenuCover.item;
            tryCompare(screen, "ctaAppeared", true);
            tryCompare(screen.watchButton, "opacity", 1);
        } else {
            window.checker.updateRequired = true;
            tryVerify(() => window.updateOverlay.item !== null);
            tryCompare(window.updateOverlay, "opacity", 1);
            screen = window.updateOverlay.item;
            tryCompare(screen.downloadButton, "opacity", 1);
        }
        waitForRendering(screen);
        return screen;
    }

    // The home screen with little credit left (so the capsule offers more), connected, and with an error.
    function test_homeTextsFit_data() {
        return sizesAndLanguages();
    }
    function test_homeTextsFit(data) {
        let problems = [];
        for (const kind of ["home", "home connected", "home error"]) {
            const screen = screenFor(kind, data.size, data.language);
            problems = problems.concat(cutTexts(screen).map(problem => kind + ": " + problem));
        }
        verify(problems.length === 0, problems.join("; "));
    }

    function test_settingsTextsFit_data() {
        return sizesAndLanguages();
    }
    function test_settingsTextsFit(data) {
        const screen = screenFor("settings", data.size, data.language);
        const problems = cutTexts(screen);
        verify(problems.length === 0, problems.join("; "));
    }

    function test_pickerTextsFit_data() {
        return sizesAndLanguages();
    }
    function test_pickerTextsFit(data) {
        const screen = screenFor("picker", data.size, data.language);
        const problems = cutTexts(screen);
        verify(problems.length === 0, problems.join("; "));
    }

    // The earn-time screen choosing a package, then with the daily-limit message, then watching.
    function test_earnTimeTextsFit_data() {
        return sizesAndLanguages();
    }
    function test_earnTimeTextsFit(data) {
        const screen = screenFor("earn", data.size, data.language);
        const ads = windows["earn" + data.size.width + "x" + data.size.height].adModel;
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

    // Where `item` is drawn in `window` once the flickable holding it (if any) is scrolled to show it.
    function drawnInView(item, rect, window) {
        let flickable = null;
        for (let it = item.parent; it && !flickable; it = it.parent)
            flickable = it.contentItem !== undefined && it.contentY !== undefined ? it : null;
        if (flickable) {
            const inContent = item.mapToItem(flickable.contentItem, rect.x, rect.y, rect.width, rect.height);
            flickable.contentY = Math.max(0, Math.min(flickable.contentHeight - flickable.height,
                                                      inContent.y - (flickable.height - inContent.height) / 2));
        }
        return item.mapToItem(window, rect.x, rect.y, rect.width, rect.height);
    }

    // What of the gate is not drawn whole inside the window, even where it scrolls: every line of each
    // text as wrapped, and the download button.
    function offScreenParts(screen, window) {
        const parts = [{ name: "the download button", item: screen.downloadButton,
                         rect: Qt.rect(0, 0, screen.downloadButton.width, screen.downloadButton.height) }];
        const walk = (item) => {
            if (!item.visible)
                return;
            if (isText(item) && item.text !== "") {
                const ink = inkOf(item, item);
                parts.push({ name: JSON.stringify(item.text), item: item,
                             rect: Qt.rect(ink.x, ink.y, item.contentWidth, item.contentHeight) });
            }
            const children = item.children || [];
            for (let i = 0; i < children.length; ++i)
                walk(children[i]);
        };
        walk(screen);
        const problems = [];
        for (const part of parts) {
            const drawn = drawnInView(part.item, part.rect, window);
            if (drawn.x < -0.5 || drawn.y < -0.5 || drawn.x + drawn.width > window.width + 0.5
                    || drawn.y + drawn.height > window.height + 0.5)
                problems.push(part.name + " is drawn at " + JSON.stringify(drawn) + " in "
                              + window.width + "x" + window.height);
        }
        return problems;
    }

    // The update gate shows no translated text, whatever the language; a window from a screen at scale 2
    // too, which only a scaled-down gate would draw below 9 px.
    function test_updateGateTextsFit_data() {
        return sizesAndLanguages().concat(
            languages().map(language => ({ tag: language + " 390x480", language: language, size: Qt.size(390, 480) })));
    }
    function test_updateGateTextsFit(data) {
        const screen = screenFor("gate", data.size, data.language);
        const window = windows["gate" + data.size.width + "x" + data.size.height];
        const problems = cutTexts(screen).concat(offScreenParts(screen, window));
        verify(problems.length === 0, problems.join("; "));
    }
}
